/*
 * The "Divers" page of the activity-type sheet. On init, each check box shows one flag read across
 * every item of m_pList through ShowSharedFlag. On apply, ApplySharedFlag writes the box back
 * through a setter. The visible flag uses the item's own accessors; the billable flag goes through
 * helpers that act only on CWorkTypeLean items. SetList must come before the dialog opens, since
 * both handlers read m_pList.
 */
#include "app/referencedata/PropWorkTypeMisc.h"

#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/WorkTypeLean.h"
#include "app/dialogs/DialogTemplate.h"
#include "app/referencedata/QelTypePropSheet.h"
#include "framework/DataExchange.h"
#include "ui_PropWorkTypeMisc.h"

namespace {

constexpr UINT kTabCaption = 65071;   // "Divers"
constexpr UINT kTitleModify = 65098;  // "Modifier type d'activité : divers"
constexpr UINT kTitleCreate = 65099;  // "Ajouter type d'activité : divers"

// An item that is not a CWorkTypeLean counts as not billable.
bool IsBillable(const CQelTypeLean& item) {
  const auto* type = dynamic_cast<const CWorkTypeLean*>(&item);
  return type != nullptr && type->IsBillable();
}

// Items of any other type are left unchanged.
void SetBillable(CQelTypeLean& item, bool billable) {
  if (auto* type = dynamic_cast<CWorkTypeLean*>(&item)) {
    type->SetBillable(billable);
  }
}

}  // namespace

CPropWorkTypeMisc::CPropWorkTypeMisc(int mode, CQelDevSettings* settings)
    : CQelDevPropBase(IDD, kTabCaption), m_nMode(mode), m_pSettings(settings) {
  qel::RegisterDialogTemplate<Ui::PropWorkTypeMisc>(IDD);
  // kModeModify picks the modify title; any other mode picks the create title.
  m_strHeaderTitle.LoadString(m_nMode == CQelTypePropSheet::kModeModify ? kTitleModify : kTitleCreate);
}

void CPropWorkTypeMisc::DoDataExchange(CDataExchange* pDX) {
  CQelDevPropBase::DoDataExchange(pDX);
  DDX_Control(pDX, kHeaderStatic, m_headerStatic);
}

BOOL CPropWorkTypeMisc::OnInitDialog() {
  CQelDevPropBase::OnInitDialog();
  SetHeaderStatic(&m_headerStatic);
  CQelTypePropSheet::ShowSharedFlag(this, kVisibleCheck, m_pList,
                                    [](const CQelTypeLean& item) { return item.IsVisible(); });
  CQelTypePropSheet::ShowSharedFlag(this, kBillableCheck, m_pList, IsBillable);
  return TRUE;
}

BOOL CPropWorkTypeMisc::OnApply() {
  CQelTypePropSheet::ApplySharedFlag(this, kVisibleCheck, m_pList,
                                     [](CQelTypeLean& item, bool on) { item.SetVisible(on); });
  CQelTypePropSheet::ApplySharedFlag(this, kBillableCheck, m_pList, SetBillable);
  // Always returns TRUE, so this page never refuses the apply.
  return TRUE;
}
