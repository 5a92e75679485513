#pragma once
// The modal property sheet of an hourly-rate exception: the pages "Taux", "Conditions 1" and
// "Conditions 2". In create mode it edits the caller's list (the one new exception); in modify
// mode a copy, handed over by DetachList(true). The last tab is stored under
// SOFTWARE\Quellorax\QelDev\DlgModHourlyRate, the key of the hourly-rate management dialog, and
// used again in modify mode only.
//
// Besides the way it ended the sheet has a result: 1, or 2 once a page's message about invalid
// input was answered with Cancel (the sheet then closes at once with IDCANCEL). The caller takes
// the exceptions only after IDOK with result 1.

#include "app/referencedata/PropHourlyRateExceptionConditions1.h"
#include "app/referencedata/PropHourlyRateExceptionConditions2.h"
#include "app/referencedata/PropHourlyRateExceptionRate.h"
#include "app/referencedata/QelTypePropSheet.h"

class CPropSheetHourlyRateException : public CQelTypePropSheet {
 public:
  // The key of the sheet and of the management dialog, below SOFTWARE\Quellorax\QelDev.
  static constexpr WCHAR kKeyName[] = u"DlgModHourlyRate";
  static constexpr int kResultApplied = 1;
  static constexpr int kResultCancelled = 2;

  CPropSheetHourlyRateException(CQelTypeListLean* list, int mode, CQelDevSettings* settings, UINT captionId,
                                CWnd* parent, UINT startPage);
  ~CPropSheetHourlyRateException() override;

  // Every run starts with result 1.
  INT_PTR DoModal() override;
  int GetResult() const { return m_nResult; }
  void SetResult(int result) { m_nResult = result; }
  // A page's message about invalid input was answered with Cancel: result 2, and the sheet ends
  // with IDCANCEL at once.
  void CancelAfterError();

  CPropHourlyRateExceptionRate& GetRatePage() { return m_ratePage; }
  CPropHourlyRateExceptionConditions1& GetConditions1Page() { return m_conditions1Page; }
  CPropHourlyRateExceptionConditions2& GetConditions2Page() { return m_conditions2Page; }

 private:
  CPropHourlyRateExceptionRate m_ratePage;
  CPropHourlyRateExceptionConditions1 m_conditions1Page;
  CPropHourlyRateExceptionConditions2 m_conditions2Page;
  int m_nResult = kResultApplied;
};
