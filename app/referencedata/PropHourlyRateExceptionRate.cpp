/*
 * The "Taux" page fills its two edits and the unit label from the first exception. It then watches
 * the edits, so that only a field the user typed in is written back. ApplyValues reads both texts
 * once and writes them into every exception of the list. It returns the last warning met, while
 * still writing the comment into every exception.
 */
#include "app/referencedata/PropHourlyRateExceptionRate.h"

#include <QLineEdit>

#include "QelCommon/HourlyRateExceptionLean.h"
#include "QelCommon/HourlyRateLean.h"
#include "app/dialogs/DialogTemplate.h"
#include "app/referencedata/HourlyRateTexts.h"
#include "ui_PropHourlyRateExceptionRate.h"

namespace {

constexpr UINT kTabCaption = 131;    // "Taux"
constexpr UINT kTitleCreate = 137;   // "Ajouter exception : taux"
constexpr UINT kTitleModify = 134;   // "Modifier exception : taux"

}  // namespace

CPropHourlyRateExceptionRate::CPropHourlyRateExceptionRate(int mode, CQelDevSettings* settings)
    : CPropHourlyRateExceptionPage(IDD, kTabCaption, kTitleCreate, kTitleModify, kHeaderStatic, mode, settings) {
  qel::RegisterDialogTemplate<Ui::PropHourlyRateExceptionRate>(IDD);
}

BOOL CPropHourlyRateExceptionRate::OnInitDialog() {
  CPropHourlyRateExceptionPage::OnInitDialog();
  if (const CHourlyRateExceptionLean* exception = FirstException()) {
    SetDlgItemText(kRateEdit, FormatRateAmount(exception->GetRate()).GetBuffer());
    // An exception without an owning rate shows no unit, and the unit label keeps its template
    // text.
    if (const CHourlyRateLean* rate = exception->GetOwner()) {
      SetDlgItemText(kUnitStatic, rate->GetUnit().GetBuffer());
    }
    SetDlgItemText(kCommentEdit, exception->GetComment().GetBuffer());
  }
  // The texts are placed before the handlers are connected, and the flags are cleared after that.
  // A page that is opened and left alone therefore writes nothing at OK.
  if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItemWidget(kRateEdit))) {
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this] { m_bRateChanged = true; });
  }
  if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItemWidget(kCommentEdit))) {
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this] { m_bCommentChanged = true; });
  }
  m_bRateChanged = false;
  m_bCommentChanged = false;
  return TRUE;
}

UINT CPropHourlyRateExceptionRate::ApplyValues() {
  CString rateText;
  GetDlgItemText(kRateEdit, rateText);
  CString comment;
  GetDlgItemText(kCommentEdit, comment);
  UINT error = 0;
  for (int index = 0; index < ExceptionCount(); ++index) {
    CHourlyRateExceptionLean* exception = ExceptionAt(index);
    if (exception == nullptr) {
      continue;
    }
    // A warning does not stop the loop. The remaining exceptions still get the amount tried and
    // the comment written. With three exceptions and a negative amount, all three return 150, and
    // the page reports 150 once.
    if (const UINT warning = m_bRateChanged ? StoreRateAmount(rateText, *exception) : 0; warning != 0) {
      error = warning;
    }
    if (m_bCommentChanged) {
      exception->SetComment(CStringLean(comment.GetString()));
    }
  }
  return error;
}
