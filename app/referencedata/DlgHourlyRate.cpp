/*
 * Edits one or more hourly rates held in a type list: the name for a single item, and the comment,
 * amount, unit and visibility for all items together. In modify mode it works on its own copy of
 * the list, which DetachList can hand over. In create mode it writes into the caller's list. A
 * field whose items differ starts as mixed and is not written on OK unless the user changes its
 * control.
 */
#include "app/referencedata/DlgHourlyRate.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "QelCommon/HourlyRateLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "app/dialogs/DialogTemplate.h"
#include "app/referencedata/HourlyRateTexts.h"
#include "app/referencedata/MultiItemFields.h"
#include "ui_DlgHourlyRate.h"

namespace {

constexpr UINT kTitleModify = 129;  // "Modifier taux horaire"
constexpr UINT kTitleCreate = 130;  // "Ajouter taux horaire"
constexpr UINT kNameEmpty = 65122;  // "Le nom de doit pas être vide."

// An item that is not an hourly rate is shown with the amount 0.
CStringLean AmountOf(const CQelTypeLean& item) {
  const auto* rate = dynamic_cast<const CHourlyRateLean*>(&item);
  return FormatRateAmount(rate != nullptr ? rate->GetRate() : 0);
}

CStringLean UnitOf(const CQelTypeLean& item) {
  const auto* rate = dynamic_cast<const CHourlyRateLean*>(&item);
  // An item that is not an hourly rate shows an empty unit.
  return rate != nullptr ? rate->GetUnit() : CStringLean();
}

// Clears the flag whenever the user changes the control.
void ClearOnChange(QWidget* control, bool& flag) {
  if (auto* line = qobject_cast<QLineEdit*>(control)) {
    // The lambda holds a reference to the flag, so the flag must live as long as the control; here
    // the flags are dialog members.
    QObject::connect(line, &QLineEdit::textChanged, line, [&flag] { flag = false; });
  } else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
    QObject::connect(text, &QPlainTextEdit::textChanged, text, [&flag] { flag = false; });
  } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
    QObject::connect(box, &QCheckBox::clicked, box, [&flag] { flag = false; });
  }
}

}  // namespace

CDlgHourlyRate::CDlgHourlyRate(CQelTypeListLean* list, BOOL modify, CQelDevSettings* settings, CWnd* parent)
    : CQelDevDlgBase(IDD, nullptr, settings, parent), m_pList(list), m_bModify(modify) {
  qel::RegisterDialogTemplate<Ui::DlgHourlyRate>(IDD);
  // Modify works on a copy, so the caller's items stay as they were unless it takes the result; a
  // null list leaves m_pList null.
  if (m_bModify && list != nullptr) {
    m_ownedList = std::make_unique<CQelTypeListLean>(*list);
    m_pList = m_ownedList.get();
  }
  m_strHeaderTitle.LoadString(m_bModify ? kTitleModify : kTitleCreate);
}

CDlgHourlyRate::~CDlgHourlyRate() = default;

CQelTypeListLean* CDlgHourlyRate::DetachList(bool take) {
  // With take set and a copy present, ownership passes to the caller; otherwise the list in use is
  // returned and ownership does not change.
  if (take && m_ownedList != nullptr) {
    return m_ownedList.release();
  }
  return m_pList;
}

BOOL CDlgHourlyRate::OnInitDialog() {
  CQelDevDlgBase::OnInitDialog();
  SetHeaderStatic(GetDlgItem(kHeaderStatic));
  const int count = m_pList != nullptr ? m_pList->GetCount() : 0;
  // The name can be edited only for exactly one item; zero or several items disable the edit.
  if (count == 1) {
    CStringLean name;
    m_pList->GetAt(0)->GetDisplayName(name);
    SetDlgItemText(kNameEdit, name.GetBuffer());
  } else if (CWnd* edit = GetDlgItem(kNameEdit)) {
    edit->EnableWindow(FALSE);
  }
  // The hooks are connected before the texts are placed, so placing the texts clears the flags,
  // and the assignments below set them again.
  for (auto [id, flag] : {std::pair{kCommentEdit, &m_bMixedComment}, std::pair{kRateEdit, &m_bMixedRate},
                          std::pair{kUnitEdit, &m_bMixedUnit}, std::pair{kVisibleCheck, &m_bMixedVisible}}) {
    ClearOnChange(GetDlgItemWidget(id), *flag);
  }
  // Each flag is stored after its text is placed, so that placing the text does not clear it.
  m_bMixedComment =
      CMultiItemFields::ShowSharedComment(qobject_cast<QPlainTextEdit*>(GetDlgItemWidget(kCommentEdit)), m_pList);
  m_bMixedRate = CMultiItemFields::ShowSharedText(this, kRateEdit, m_pList, AmountOf);
  m_bMixedUnit = CMultiItemFields::ShowSharedText(this, kUnitEdit, m_pList, UnitOf);
  CMultiItemFields::ShowSharedFlag(this, kVisibleCheck, m_pList,
                                   [](const CQelTypeLean& item) { return item.IsVisible(); });
  // Check state 2, the indeterminate state, marks the items' visibility as differing.
  m_bMixedVisible = IsDlgButtonChecked(kVisibleCheck) == 2;
  return TRUE;
}

UINT CDlgHourlyRate::WriteFields() {
  UINT error = 0;
  const int count = m_pList != nullptr ? m_pList->GetCount() : 0;
  if (count == 1) {
    const CStringLean name = CMultiItemFields::TrimmedText(this, kNameEdit);
    // A name that is blank after trimming keeps the old name; only modify mode treats this as an
    // error, and creation accepts it.
    if (name.GetLength() > 0) {
      m_pList->GetAt(0)->SetName(name);
    } else if (m_bModify) {
      error = kNameEmpty;
    }
  }
  if (!m_bMixedComment) {
    CMultiItemFields::ApplySharedComment(qobject_cast<QPlainTextEdit*>(GetDlgItemWidget(kCommentEdit)), m_pList);
  }
  CString rateText;
  GetDlgItemText(kRateEdit, rateText);
  CString unitText;
  GetDlgItemText(kUnitEdit, unitText);
  // The fields are written even when the name was refused, and a rate warning replaces an earlier
  // error, so the last nonzero code is returned.
  for (int index = 0; index < count; ++index) {
    auto* rate = dynamic_cast<CHourlyRateLean*>(m_pList->GetAt(index));
    if (rate == nullptr) {
      continue;
    }
    // Every rate receives the same typed amount, so with several rates each can raise the same
    // warning.
    if (const UINT warning = m_bMixedRate ? 0 : StoreRateAmount(rateText, *rate); warning != 0) {
      error = warning;
    }
    if (!m_bMixedUnit) {
      rate->SetUnit(CStringLean(unitText.GetString()));
    }
  }
  if (!m_bMixedVisible) {
    CMultiItemFields::ApplySharedFlag(this, kVisibleCheck, m_pList,
                                      [](CQelTypeLean& item, bool visible) { item.SetVisible(visible); });
  }
  return error;
}

void CDlgHourlyRate::OnOK() {
  const UINT error = WriteFields();
  if (error == 0) {
    CQelDevDlgBase::OnOK();
  } else if (!RetryAfterWarning(this, error)) {
    EndDialog(IDCANCEL);
  }
}
