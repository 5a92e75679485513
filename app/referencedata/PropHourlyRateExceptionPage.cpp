/*
 * Shared plumbing for the pages of the exception sheet. The constructor picks the header title by
 * mode. OnApply runs the subclass's ApplyValues and turns a nonzero message id into the
 * Retry/Cancel box. The index helpers check every list access, so a missing list, an index out of
 * range or an item of another type gives zero or null instead of a bad access.
 */
#include "app/referencedata/PropHourlyRateExceptionPage.h"

#include "QelCommon/HourlyRateExceptionLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "app/referencedata/HourlyRateTexts.h"
#include "app/referencedata/PropSheetHourlyRateException.h"

CPropHourlyRateExceptionPage::CPropHourlyRateExceptionPage(UINT templateId, UINT captionId, UINT titleCreateId,
                                                           UINT titleModifyId, int headerStaticId, int mode,
                                                           CQelDevSettings* settings)
    : CQelDevPropBase(templateId, captionId), m_pSettings(settings), m_headerStaticId(headerStaticId) {
  // Any mode other than modify gets the create title.
  m_strHeaderTitle.LoadString(mode == CQelTypePropSheet::kModeModify ? titleModifyId : titleCreateId);
}

BOOL CPropHourlyRateExceptionPage::OnInitDialog() {
  CQelDevPropBase::OnInitDialog();
  SetHeaderStatic(GetDlgItem(m_headerStaticId));
  return TRUE;
}

BOOL CPropHourlyRateExceptionPage::OnApply() {
  const UINT error = ApplyValues();
  if (error == 0) {
    return TRUE;
  }
  // A false answer from RetryAfterWarning ends the sheet through CancelAfterError. Without a sheet
  // pointer nothing closes, and the page only refuses the apply.
  if (!RetryAfterWarning(this, error) && m_pSheet != nullptr) {
    m_pSheet->CancelAfterError();
  }
  // Either way no later page applies: the sheet stays open on this page, or it has closed.
  return FALSE;
}

int CPropHourlyRateExceptionPage::ExceptionCount() const { return m_pList != nullptr ? m_pList->GetCount() : 0; }

CHourlyRateExceptionLean* CPropHourlyRateExceptionPage::ExceptionAt(int index) const {
  // The dynamic_cast gives null for an item that is not an exception, so callers skip it just as
  // they skip an index out of range.
  return index >= 0 && index < ExceptionCount() ? dynamic_cast<CHourlyRateExceptionLean*>(m_pList->GetAt(index))
                                                 : nullptr;
}

CHourlyRateExceptionLean* CPropHourlyRateExceptionPage::FirstException() const { return ExceptionAt(0); }
