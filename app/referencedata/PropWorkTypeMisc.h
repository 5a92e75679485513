#pragma once
// The page "Divers" of the activity-type sheet: the billable and visible flags of every
// edited item; a flag on which the items differ shows indeterminate and writes nothing.

#include "app/QelDevPropBase.h"

class CQelDevSettings;
class CQelTypeListLean;

class CPropWorkTypeMisc : public CQelDevPropBase {
 public:
  static constexpr UINT IDD = 154;
  static constexpr int kHeaderStatic = 1073;
  static constexpr int kBillableCheck = 1072;
  static constexpr int kVisibleCheck = 1071;

  CPropWorkTypeMisc(int mode, CQelDevSettings* settings);

  void SetList(CQelTypeListLean* list) { m_pList = list; }

  BOOL OnInitDialog() override;
  BOOL OnApply() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  int m_nMode;
  CQelDevSettings* m_pSettings;
  CQelTypeListLean* m_pList = nullptr;
  CWnd m_headerStatic;
};
