/*
 * Sets up activity types, which are made billable by default, and decides which of them are built
 * in or may be deleted by comparing their ids.
 */
#include "QelCommon/WorkTypeLean.h"

CWorkTypeLean::CWorkTypeLean(bool makeNew) : CQelTypeLean(makeNew) {
  SetKind(kKindWorkType);
  // The flag is set only when the base left it clear; SetModified(false) afterwards keeps this
  // default from marking the new object as changed.
  if (!IsBillable()) {
    SetFlag(kFlagBillable, true);
  }
  SetModified(false);
}

CWorkTypeLean::CWorkTypeLean(ForStoredValues tag) : CQelTypeLean(tag) {
  // Billable or not, as the stored flag string says.
  SetKind(kKindWorkType);
}

CQelTypeLean* CWorkTypeLean::Clone() const {
  return FinishClone(new CWorkTypeLean(false));
}

void CWorkTypeLean::GetDisplayName(CStringLean& out) const {
  out = GetName();
}

bool CWorkTypeLean::IsPredefined() const {
  const CStringLean id = GetId();
  return id == kTypeIdWT58 || id == kTypeIdWT59 || id == kTypeIdWT60 || id == kTypeIdWT61;
}

bool CWorkTypeLean::CanDelete() const {
  const CStringLean id = GetId();
  return !IsPredefined() && id != kTypeIdWT0 && id != kTypeIdWT40 && id != kTypeIdWT57;
}
