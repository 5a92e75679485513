/*
 * Builds the three predefined reference items in memory, each with its id and the name loaded from
 * its string resource, sets the pause as not billable and the solo flag on the collaboration type,
 * then writes all three into the given database and reports whether every write succeeded.
 */
#include "app/PredefinedReferenceItems.h"

#include <memory>

#include "QelCommon/CollaborationTypeLean.h"
#include "QelCommon/QelTypeIds.h"
#include "QelCommon/WorkTypeLean.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "wince/Resources.h"

namespace {

constexpr UINT kIdsNewActivityType = 180;  // "Non classée"
constexpr UINT kIdsPauseType = 181;        // "Pause"
constexpr UINT kIdsAloneType = 182;        // "Seul"

// The item's name comes from the string resource of the given id, converted into the model's text
// type.
template <class Item>
std::unique_ptr<Item> MakeItem(LPCWSTR id, UINT nameId) {
  auto item = std::make_unique<Item>(true);
  item->SetId(CStringLean(id));
  item->SetName(CStringLean(qel::LoadStringResource(nameId).c_str()));
  return item;
}

}  // namespace

bool PredefinedReferenceItems::Store(CQelTypeDatabase& database) {
  std::unique_ptr<CWorkTypeLean> newActivity = MakeItem<CWorkTypeLean>(kTypeIdWT0, kIdsNewActivityType);
  std::unique_ptr<CWorkTypeLean> pause = MakeItem<CWorkTypeLean>(kTypeIdWT40, kIdsPauseType);
  pause->SetBillable(false);
  std::unique_ptr<CCollaborationTypeLean> alone = MakeItem<CCollaborationTypeLean>(kTypeIdCT0, kIdsAloneType);
  alone->SetFlag(CCollaborationTypeLean::kFlagSolo, true);
  bool stored = true;
  for (const CQelTypeLean* item : {static_cast<const CQelTypeLean*>(newActivity.get()),
                                   static_cast<const CQelTypeLean*>(pause.get()),
                                   static_cast<const CQelTypeLean*>(alone.get())}) {
    // The call comes before "&& stored", so a failed write does not skip the items after it; one
    // write returning 0 makes the whole result false.
    stored = database.AddQelType(item, true) != 0 && stored;
  }
  return stored;
}
