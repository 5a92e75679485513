/*
 * Shows and writes the name and comment of the items a sheet edits. OnInitDialog fills the name
 * field from the one item, or disables it for several, and shows the comment they share. It wires
 * the comment box so that any edit clears m_bMixedComment. OnApply then writes the name only to a
 * single item, and writes the comment unless it is still mixed.
 */
#include "app/referencedata/QelTypeNamePage.h"

#include <QPlainTextEdit>

#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "app/referencedata/MultiItemFields.h"
#include "app/referencedata/QelTypePropSheet.h"
#include "framework/DataExchange.h"

namespace {

constexpr UINT kTabCaption = 65067;  // "Nom"

}  // namespace

CQelTypeNamePage::CQelTypeNamePage(const Ids& ids, int mode, CQelDevSettings* /*settings*/)
    : CQelDevPropBase(ids.page, kTabCaption), m_ids(ids) {
  // Only kModeModify loads titleModify; any other mode value loads titleCreate.
  m_strHeaderTitle.LoadString(mode == CQelTypePropSheet::kModeModify ? ids.titleModify : ids.titleCreate);
}

void CQelTypeNamePage::DoDataExchange(CDataExchange* pDX) {
  CQelDevPropBase::DoDataExchange(pDX);
  DDX_Control(pDX, m_ids.headerStatic, m_headerStatic);
}

BOOL CQelTypeNamePage::OnInitDialog() {
  CQelDevPropBase::OnInitDialog();
  SetHeaderStatic(&m_headerStatic);
  // A null list counts as zero items, which leaves the name field empty and enabled.
  const int count = m_pList != nullptr ? m_pList->GetCount() : 0;
  if (count == 1) {
    CStringLean name;
    m_pList->GetAt(0)->GetDisplayName(name);
    SetDlgItemText(m_ids.nameEdit, name.GetBuffer());
  } else if (CWnd* edit = GetDlgItem(m_ids.nameEdit); edit != nullptr && count > 1) {
    edit->EnableWindow(FALSE);
  }
  auto* comment = qobject_cast<QPlainTextEdit*>(GetDlgItemWidget(m_ids.commentEdit));
  if (comment != nullptr) {
    QObject::connect(comment, &QPlainTextEdit::textChanged, comment, [this] { m_bMixedComment = false; });
  }
  // Set after the text is placed, so that placing it does not clear it.
  m_bMixedComment = CMultiItemFields::ShowSharedComment(comment, m_pList);
  return TRUE;
}

BOOL CQelTypeNamePage::OnApply() {
  const CStringLean name = CMultiItemFields::TrimmedText(this, m_ids.nameEdit);
  if (m_pList != nullptr && m_pList->GetCount() == 1) {
    m_pList->GetAt(0)->SetName(name);
  }
  // While the comment is mixed, the items keep their own differing comments.
  if (!m_bMixedComment) {
    CMultiItemFields::ApplySharedComment(qobject_cast<QPlainTextEdit*>(GetDlgItemWidget(m_ids.commentEdit)), m_pList);
  }
  return TRUE;
}
