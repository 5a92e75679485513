/*
 * A project is the common reference record with the project kind. Its parent id lives in the extra
 * text. The root's display name, second text and comment are read through FindRoot. The inherited
 * hourly-rate id is taken from the third text of the nearest ancestor that has one.
 */
#include "QelCommon/ProjectLean.h"

#include <algorithm>
#include <vector>

#include "QelCommon/QelTypeListLean.h"

CProjectLean::CProjectLean(bool makeNew) : CQelTypeLean(makeNew) {
  SetKind(kKindProject);
}

CProjectLean::CProjectLean(ForStoredValues tag) : CQelTypeLean(tag) {
  SetKind(kKindProject);
}

CQelTypeLean* CProjectLean::Clone() const {
  return FinishClone(new CProjectLean(false));
}

void CProjectLean::GetParentId(CStringLean& out) const {
  CQelTypeLean::GetExtraText(out);
}

void CProjectLean::SetParentId(const CStringLean& parentId) {
  CQelTypeLean::SetExtraText(parentId);
}

void CProjectLean::GetDisplayName(CStringLean& out) const {
  out = GetName();
}

void CProjectLean::GetRootDisplayName(CStringLean& out, const CQelTypeListLean* list) const {
  // With no root found, the result is an empty text.
  const CQelTypeLean* root = FindRoot(list, true);
  if (root) {
    root->GetDisplayName(out);
  } else {
    out = CStringLean(u"");
  }
}

void CProjectLean::GetRootCostCenter(CStringLean& out, const CQelTypeListLean* list) const {
  const CQelTypeLean* root = FindRoot(list, true);
  out = root ? root->GetSecondText() : CStringLean(u"");
}

void CProjectLean::GetRootComment(CStringLean& out, const CQelTypeListLean* list, bool truncate,
                                  bool newlinesToSpaces) const {
  const CQelTypeLean* root = FindRoot(list, true);
  if (root) {
    root->GetComment(out, truncate, newlinesToSpaces);
  } else {
    out = CStringLean(u"");
  }
}

void CProjectLean::GetInheritedHourlyRateId(CStringLean& out,
                                            const CQelTypeListLean* list) const {
  // The project's own third text is never read; only its ancestors' are.
  out = CStringLean(u"");
  CStringLean currentId;
  GetParentId(currentId);
  // Parent ids written by other programs may form cycles.
  std::vector<const CQelTypeLean*> visited{this};
  // The walk stops at the first ancestor with a non-empty third text: project P, parent A (empty),
  // grandparent B ("R1") gives "R1". A missing parent or a repeated ancestor returns an empty
  // text.
  while (list && out.GetLength() == 0 && currentId.GetLength() > 0) {
    const CQelTypeLean* ancestor = list->FindById(currentId);
    // The visited list starts with the project itself, so a chain leading back to it also ends the
    // walk.
    if (!ancestor || std::find(visited.begin(), visited.end(), ancestor) != visited.end()) {
      return;
    }
    visited.push_back(ancestor);
    out = ancestor->GetThirdText();
    ancestor->GetParentId(currentId);
  }
}
