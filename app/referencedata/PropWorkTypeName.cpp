#include "app/referencedata/PropWorkTypeName.h"

#include <QPlainTextEdit>

#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "app/dialogs/DialogTemplate.h"
#include "app/referencedata/QelTypePropSheet.h"
#include "framework/DataExchange.h"
#include "ui_PropWorkTypeName.h"

namespace {

constexpr UINT kTabCaption = 65067;     // "Nom"
constexpr UINT kTitleModify = 65096;    // "Modifier type d'activité : nom"
constexpr UINT kTitleCreate = 65097;    // "Ajouter type d'activité : nom"

}  // namespace

CPropWorkTypeName::CPropWorkTypeName(int mode, CQelDevSettings* settings)
    : CQelDevPropBase(IDD, kTabCaption), m_nMode(mode), m_pSettings(settings) {
  qel::RegisterDialogTemplate<Ui::PropWorkTypeName>(IDD);
  m_strHeaderTitle.LoadString(m_nMode == CQelTypePropSheet::kModeModify ? kTitleModify : kTitleCreate);
}

void CPropWorkTypeName::DoDataExchange(CDataExchange* pDX) {
  CQelDevPropBase::DoDataExchange(pDX);
  DDX_Control(pDX, kHeaderStatic, m_headerStatic);
}

BOOL CPropWorkTypeName::OnInitDialog() {
  CQelDevPropBase::OnInitDialog();
  SetHeaderStatic(&m_headerStatic);
  const int count = m_pList != nullptr ? m_pList->GetCount() : 0;
  if (count == 1) {
    CStringLean name;
    m_pList->GetAt(0)->GetDisplayName(name);
    SetDlgItemText(kNameEdit, name.GetBuffer());
  } else if (CWnd* edit = GetDlgItem(kNameEdit); edit != nullptr && count > 1) {
    edit->EnableWindow(FALSE);
  }
  auto* comment = qobject_cast<QPlainTextEdit*>(GetDlgItemWidget(kCommentEdit));
  if (comment != nullptr) {
    QObject::connect(comment, &QPlainTextEdit::textChanged, comment, [this] { m_bMixedComment = false; });
  }
  // Set after the text is placed, so that placing it does not clear it.
  m_bMixedComment = CQelTypePropSheet::ShowSharedComment(comment, m_pList);
  return TRUE;
}

BOOL CPropWorkTypeName::OnApply() {
  const CStringLean name = CQelTypePropSheet::TrimmedText(this, kNameEdit);
  if (m_pList != nullptr && m_pList->GetCount() == 1) {
    m_pList->GetAt(0)->SetName(name);
  }
  if (!m_bMixedComment) {
    CQelTypePropSheet::ApplySharedComment(qobject_cast<QPlainTextEdit*>(GetDlgItemWidget(kCommentEdit)), m_pList);
  }
  return TRUE;
}
