#pragma once
// A collaboration type (reference kind 4): its name, and whether it means working alone (flag
// position 5; choosing such a type empties an activity's persons). Short legacy ids take the
// prefix "CT".

#include "QelCommon/QelTypeLean.h"

class CCollaborationTypeLean : public CQelTypeLean {
 public:
  static constexpr int kFlagSolo = 5;

  explicit CCollaborationTypeLean(bool makeNew);
  // Of this kind, about to take the values of a stored record (CQelTypeLean::ForStoredValues).
  explicit CCollaborationTypeLean(ForStoredValues tag);

  CQelTypeLean* Clone() const override;
  // The name.
  void GetDisplayName(CStringLean& out) const override;

  bool IsSolo() const { return IsFlagSet(kFlagSolo); }
};
