/*
 * A person keeps the common reference record, tagged with the person kind in each constructor.
 */
#include "QelCommon/PersonLean.h"

CPersonLean::CPersonLean(bool makeNew) : CQelTypeLean(makeNew) {
  SetKind(kKindPerson);
}

CPersonLean::CPersonLean(ForStoredValues tag) : CQelTypeLean(tag) {
  SetKind(kKindPerson);
}

CQelTypeLean* CPersonLean::Clone() const {
  return FinishClone(new CPersonLean(false));
}

void CPersonLean::GetDisplayName(CStringLean& out) const {
  out = GetFirstName();
  const CStringLean lastName = GetLastName();
  if (lastName.GetLength() > 0) {
    // Without a last name the result is the first name alone, with no trailing space.
    out = out + CStringLean(u" ") + lastName;
  }
}
