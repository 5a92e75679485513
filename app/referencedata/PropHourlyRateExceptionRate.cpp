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
constexpr UINT kRateInvalid = 150;   // "Le taux ne doit pas être négatif."

}  // namespace

CPropHourlyRateExceptionRate::CPropHourlyRateExceptionRate(int mode, CQelDevSettings* settings)
    : CPropHourlyRateExceptionPage(IDD, kTabCaption, kTitleCreate, kTitleModify, kHeaderStatic, mode, settings) {
  qel::RegisterDialogTemplate<Ui::PropHourlyRateExceptionRate>(IDD);
}

BOOL CPropHourlyRateExceptionRate::OnInitDialog() {
  CPropHourlyRateExceptionPage::OnInitDialog();
  if (const CHourlyRateExceptionLean* exception = FirstException()) {
    SetDlgItemText(kRateEdit, FormatRateAmount(exception->GetRate()).GetBuffer());
    if (const CHourlyRateLean* rate = exception->GetOwner()) {
      SetDlgItemText(kUnitStatic, rate->GetUnit().GetBuffer());
    }
    SetDlgItemText(kCommentEdit, exception->GetComment().GetBuffer());
  }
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
    double amount = 0;
    if (m_bRateChanged && !(ReadRateAmount(rateText, amount) && exception->SetRate(amount))) {
      error = kRateInvalid;
    }
    if (m_bCommentChanged) {
      exception->SetComment(CStringLean(comment.GetString()));
    }
  }
  return error;
}
