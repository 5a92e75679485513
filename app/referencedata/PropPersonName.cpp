/*
 * The person "Nom" page fills the name edits only when exactly one person is edited, and disables
 * them when several are. In every case it shows the comment through the sheet's shared-comment
 * helper. m_bMixedComment links OnInitDialog, the comment's change handler and OnApply: while it
 * is set, OnApply leaves every person's comment untouched. Names are written only to a single
 * person, trimmed.
 */
#include "app/referencedata/PropPersonName.h"

#include <QPlainTextEdit>

#include "QelCommon/PersonLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "app/dialogs/DialogTemplate.h"
#include "app/referencedata/QelTypePropSheet.h"
#include "framework/DataExchange.h"
#include "ui_PropPersonName.h"

namespace {

constexpr UINT kTabCaption = 65067;   // "Nom"
constexpr UINT kTitleModify = 65103;  // "Modifier personne : nom"
constexpr UINT kTitleCreate = 65104;  // "Ajouter personne : nom"

}  // namespace

CPropPersonName::CPropPersonName(int mode, CQelDevSettings* settings)
    : CQelDevPropBase(IDD, kTabCaption), m_nMode(mode), m_pSettings(settings) {
  qel::RegisterDialogTemplate<Ui::PropPersonName>(IDD);
  m_strHeaderTitle.LoadString(m_nMode == CQelTypePropSheet::kModeModify ? kTitleModify : kTitleCreate);
}

void CPropPersonName::DoDataExchange(CDataExchange* pDX) {
  CQelDevPropBase::DoDataExchange(pDX);
  DDX_Control(pDX, kHeaderStatic, m_headerStatic);
}

BOOL CPropPersonName::OnInitDialog() {
  CQelDevPropBase::OnInitDialog();
  SetHeaderStatic(&m_headerStatic);
  const int count = m_pList != nullptr ? m_pList->GetCount() : 0;
  // An empty or missing list, or a lone item that is not a person, leaves the name edits empty and
  // enabled. Only a count above one disables them.
  const auto* person = count == 1 ? dynamic_cast<const CPersonLean*>(m_pList->GetAt(0)) : nullptr;
  if (person != nullptr) {
    SetDlgItemText(kFirstNameEdit, person->GetFirstName().GetBuffer());
    SetDlgItemText(kLastNameEdit, person->GetLastName().GetBuffer());
  } else if (count > 1) {
    for (int id : {kFirstNameEdit, kLastNameEdit}) {
      if (CWnd* edit = GetDlgItem(id)) {
        edit->EnableWindow(FALSE);
      }
    }
  }
  auto* comment = qobject_cast<QPlainTextEdit*>(GetDlgItemWidget(kCommentEdit));
  if (comment != nullptr) {
    // Any edit of the comment after this point, whether typing or pasting, clears the mixed flag,
    // so the typed text is then written to every person.
    QObject::connect(comment, &QPlainTextEdit::textChanged, comment, [this] { m_bMixedComment = false; });
  }
  // Set after the text is placed, so that placing it does not clear it.
  m_bMixedComment = CQelTypePropSheet::ShowSharedComment(comment, m_pList);
  return TRUE;
}

BOOL CPropPersonName::OnApply() {
  const CStringLean firstName = CQelTypePropSheet::TrimmedText(this, kFirstNameEdit);
  const CStringLean lastName = CQelTypePropSheet::TrimmedText(this, kLastNameEdit);
  // The names are read even when several persons are edited, but the count check keeps them from
  // being written to any of them.
  if (m_pList != nullptr && m_pList->GetCount() == 1) {
    if (auto* person = dynamic_cast<CPersonLean*>(m_pList->GetAt(0))) {
      person->SetFirstName(firstName);
      person->SetLastName(lastName);
    }
  }
  if (!m_bMixedComment) {
    CQelTypePropSheet::ApplySharedComment(qobject_cast<QPlainTextEdit*>(GetDlgItemWidget(kCommentEdit)), m_pList);
  }
  return TRUE;
}
