#pragma once
// A person (reference kind 3): first name in the name, last name in the second text. Short
// legacy ids take the prefix "PE".

#include "QelCommon/QelTypeLean.h"

class CPersonLean : public CQelTypeLean {
 public:
  explicit CPersonLean(bool makeNew);
  // Of this kind, about to take the values of a stored record (CQelTypeLean::ForStoredValues).
  explicit CPersonLean(ForStoredValues tag);

  CQelTypeLean* Clone() const override;
  // The first name, then one space and the last name when there is one.
  void GetDisplayName(CStringLean& out) const override;

  CStringLean GetFirstName() const { return GetName(); }
  void SetFirstName(const CStringLean& firstName) { SetName(firstName); }
  CStringLean GetLastName() const { return GetSecondText(); }
  void SetLastName(const CStringLean& lastName) { SetSecondText(lastName); }
};
