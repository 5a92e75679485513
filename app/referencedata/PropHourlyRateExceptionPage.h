#pragma once
// The base of the three pages of the hourly-rate exception sheet: each reads the first exception
// of the sheet's list and, when the sheet is closed with OK, writes its fields into every
// exception of the list. Invalid input gets a box with Retry (the sheet stays open on the page
// for a correction; what was already written stays and is written again at the next OK) and
// Cancel (the sheet closes at once with result 2, no later page is applied, and the caller
// throws everything away).

#include "app/QelDevPropBase.h"

class CHourlyRateExceptionLean;
class CPropSheetHourlyRateException;
class CQelDevSettings;
class CQelTypeListLean;

class CPropHourlyRateExceptionPage : public CQelDevPropBase {
 public:
  // titleCreateId / titleModifyId: the header title in each mode.
  CPropHourlyRateExceptionPage(UINT templateId, UINT captionId, UINT titleCreateId, UINT titleModifyId,
                               int headerStaticId, int mode, CQelDevSettings* settings);

  void SetList(CQelTypeListLean* list) { m_pList = list; }
  void SetSheet(CPropSheetHourlyRateException* sheet) { m_pSheet = sheet; }

  BOOL OnInitDialog() override;
  BOOL OnApply() override;

 protected:
  // Writes the page's fields into every exception; the string id of the message about invalid
  // input, 0 when all is well.
  virtual UINT ApplyValues() = 0;

  // The first exception of the list, or null.
  CHourlyRateExceptionLean* FirstException() const;
  int ExceptionCount() const;
  CHourlyRateExceptionLean* ExceptionAt(int index) const;

  CQelDevSettings* m_pSettings;
  CQelTypeListLean* m_pList = nullptr;

 private:
  CPropSheetHourlyRateException* m_pSheet = nullptr;
  int m_headerStaticId;
};
