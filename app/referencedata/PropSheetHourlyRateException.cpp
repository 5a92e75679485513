/*
 * Builds the exception sheet from its three pages. Each page is given the sheet's list and a
 * pointer back to the sheet before it is added, so a page can end the sheet through
 * CancelAfterError. The result starts at applied and becomes cancelled only through that call.
 */
#include "app/referencedata/PropSheetHourlyRateException.h"

CPropSheetHourlyRateException::CPropSheetHourlyRateException(CQelTypeListLean* list, int mode,
                                                             CQelDevSettings* settings, UINT captionId, CWnd* parent,
                                                             UINT startPage)
    : CQelTypePropSheet(list, mode, settings, captionId, parent, startPage, kKeyName),
      m_ratePage(mode, settings),
      m_conditions1Page(mode, settings),
      m_conditions2Page(mode, settings) {
  // Each page is given the list and the sheet before AddPage. The order of this list also sets the
  // order of the tabs.
  for (CPropHourlyRateExceptionPage* page :
       {static_cast<CPropHourlyRateExceptionPage*>(&m_ratePage), static_cast<CPropHourlyRateExceptionPage*>(&m_conditions1Page),
        static_cast<CPropHourlyRateExceptionPage*>(&m_conditions2Page)}) {
    page->SetList(m_pList);
    page->SetSheet(this);
    AddPage(page);
  }
  // The stored tab is restored only after all pages are added, so any index it names exists.
  LoadDefaultTab();
}

CPropSheetHourlyRateException::~CPropSheetHourlyRateException() = default;

INT_PTR CPropSheetHourlyRateException::DoModal() {
  // The result is reset at each run, so a result of 2 from an earlier run does not carry over into
  // this one.
  m_nResult = kResultApplied;
  return CQelTypePropSheet::DoModal();
}

void CPropSheetHourlyRateException::CancelAfterError() {
  m_nResult = kResultCancelled;
  EndDialog(IDCANCEL);
}
