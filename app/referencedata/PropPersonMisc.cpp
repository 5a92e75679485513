#include "app/referencedata/PropPersonMisc.h"

#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "app/dialogs/DialogTemplate.h"
#include "app/referencedata/QelTypePropSheet.h"
#include "framework/DataExchange.h"
#include "ui_PropPersonMisc.h"

namespace {

constexpr UINT kTabCaption = 65071;   // "Divers"
constexpr UINT kTitleModify = 65105;  // "Modifier personne : divers"
constexpr UINT kTitleCreate = 65106;  // "Ajouter personne : divers"

}  // namespace

CPropPersonMisc::CPropPersonMisc(int mode, CQelDevSettings* settings)
    : CQelDevPropBase(IDD, kTabCaption), m_nMode(mode), m_pSettings(settings) {
  qel::RegisterDialogTemplate<Ui::PropPersonMisc>(IDD);
  m_strHeaderTitle.LoadString(m_nMode == CQelTypePropSheet::kModeModify ? kTitleModify : kTitleCreate);
}

void CPropPersonMisc::DoDataExchange(CDataExchange* pDX) {
  CQelDevPropBase::DoDataExchange(pDX);
  DDX_Control(pDX, kHeaderStatic, m_headerStatic);
}

BOOL CPropPersonMisc::OnInitDialog() {
  CQelDevPropBase::OnInitDialog();
  SetHeaderStatic(&m_headerStatic);
  CQelTypePropSheet::ShowSharedFlag(this, kVisibleCheck, m_pList,
                                    [](const CQelTypeLean& item) { return item.IsVisible(); });
  return TRUE;
}

BOOL CPropPersonMisc::OnApply() {
  CQelTypePropSheet::ApplySharedFlag(this, kVisibleCheck, m_pList,
                                     [](CQelTypeLean& item, bool on) { item.SetVisible(on); });
  return TRUE;
}
