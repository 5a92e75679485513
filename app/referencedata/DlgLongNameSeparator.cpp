/*
 * Lets the user pick the long-name separator with three radio buttons and an edit. OnInitDialog
 * checks the button that matches the separator it was given and puts any other text into the edit.
 * OnOK reads the checked button back into m_separator before the dialog closes.
 */
#include "app/referencedata/DlgLongNameSeparator.h"

#include <QApplication>
#include <QLineEdit>

#include "app/dialogs/DialogTemplate.h"
#include "ui_DlgLongNameSeparator.h"

namespace {

constexpr UINT kHeaderTitle = 65152;  // "Séparateur pour les noms longs"
constexpr WCHAR kPoint[] = u".";
constexpr WCHAR kSlash[] = u"/";

}  // namespace

CDlgLongNameSeparator::CDlgLongNameSeparator(const CStringLean& separator, CQelDevSettings* settings, CWnd* parent)
    : CQelDevDlgBase(IDD, nullptr, settings, parent), m_separator(separator) {
  qel::RegisterDialogTemplate<Ui::DlgLongNameSeparator>(IDD);
  m_strHeaderTitle.LoadString(kHeaderTitle);
}

BOOL CDlgLongNameSeparator::OnInitDialog() {
  CQelDevDlgBase::OnInitDialog();
  SetHeaderStatic(GetDlgItem(kHeaderStatic));
  // The lookup yields null when the control is not a line edit, and the length cap and the focus
  // hook are then skipped.
  auto* edit = qobject_cast<QLineEdit*>(GetDlgItemWidget(kOtherEdit));
  if (edit != nullptr) {
    edit->setMaxLength(kOtherMaxLength);
    // The edit taking the focus chooses "Autre :".
    QObject::connect(qApp, &QApplication::focusChanged, edit, [this, edit](QWidget*, QWidget* now) {
      if (now == edit) {
        CheckDlgButton(kOtherRadio, 1);
      }
    });
  }
  // Only an exact "." or "/" selects its own button; anything else, e.g. "::", goes into the edit
  // under "Autre :".
  if (m_separator == kPoint) {
    CheckDlgButton(kPointRadio, 1);
  } else if (m_separator == kSlash) {
    CheckDlgButton(kSlashRadio, 1);
  } else {
    CheckDlgButton(kOtherRadio, 1);
    SetDlgItemText(kOtherEdit, m_separator.GetBuffer());
  }
  return TRUE;
}

void CDlgLongNameSeparator::OnOK() {
  if (IsDlgButtonChecked(kPointRadio)) {
    m_separator = CStringLean(kPoint);
  } else if (IsDlgButtonChecked(kSlashRadio)) {
    m_separator = CStringLean(kSlash);
  } else {
    CString text;
    GetDlgItemText(kOtherEdit, text);
    // An empty edit falls back to the point, so the separator never ends up empty.
    m_separator = text.IsEmpty() ? CStringLean(kPoint) : CStringLean(text.GetString());
  }
  CQelDevDlgBase::OnOK();
}
