/*
 * Both constructors set the kind to collaboration type. Clone hands an instance built with makeNew
 * false to FinishClone, and the display name is the plain name.
 */
#include "QelCommon/CollaborationTypeLean.h"

CCollaborationTypeLean::CCollaborationTypeLean(bool makeNew) : CQelTypeLean(makeNew) {
  SetKind(kKindCollaborationType);
}

CCollaborationTypeLean::CCollaborationTypeLean(ForStoredValues tag) : CQelTypeLean(tag) {
  SetKind(kKindCollaborationType);
}

CQelTypeLean* CCollaborationTypeLean::Clone() const {
  return FinishClone(new CCollaborationTypeLean(false));
}

void CCollaborationTypeLean::GetDisplayName(CStringLean& out) const {
  out = GetName();
}
