#pragma once
// An activity type (reference kind 1): its name, and whether activities of the type are
// billable (flag position 4) and done alone (position 5). Short legacy ids take the prefix "WT".

#include "QelCommon/QelTypeLean.h"

class CWorkTypeLean : public CQelTypeLean {
 public:
  static constexpr int kFlagBillable = 4;
  static constexpr int kFlagSolo = 5;

  // A new activity type is billable and not modified.
  explicit CWorkTypeLean(bool makeNew);
  // Of this kind, about to take the values of a stored record (CQelTypeLean::ForStoredValues).
  explicit CWorkTypeLean(ForStoredValues tag);

  CQelTypeLean* Clone() const override;
  // The name.
  void GetDisplayName(CStringLean& out) const override;

  bool IsBillable() const { return IsFlagSet(kFlagBillable); }
  void SetBillable(bool billable) { SetFlag(kFlagBillable, billable); }
  // Activities of a solo type are done alone (the collaboration type "CT0").
  bool IsSolo() const { return IsFlagSet(kFlagSolo); }
  // The built-in types "WT58" to "WT61", never offered for picking or managing.
  bool IsPredefined() const;
  // False for the built-in types and for "WT0", "WT40" and "WT57".
  bool CanDelete() const;
};
