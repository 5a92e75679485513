#pragma once
// The page "Conditions 2" of the exception sheet: the activity type the exception is limited to
// (chosen among the visible types that are not built in) and a condition on each of the two
// activity flags ("Non": the flag must be clear, "Oui": it must be set). Never reports an error.

#include "QelCommon/StringLean.h"
#include "app/referencedata/PropHourlyRateExceptionPage.h"

class CPropHourlyRateExceptionConditions2 : public CPropHourlyRateExceptionPage {
 public:
  static constexpr UINT IDD = 167;
  static constexpr int kHeaderStatic = 1117;
  static constexpr int kWorkTypeCheck = 1112;
  static constexpr int kFlagsCheck = 1113;
  static constexpr int kWorkTypeList = 1114;
  static constexpr int kFlag1Static = 1115;
  static constexpr int kFlag2Static = 1116;
  static constexpr int kFlag1List = 1099;
  static constexpr int kFlag2List = 1100;

  CPropHourlyRateExceptionConditions2(int mode, CQelDevSettings* settings);

  BOOL OnInitDialog() override;

 protected:
  UINT ApplyValues() override;

 private:
  // The activity-type entries: the empty one, then the offered types sorted by name, each
  // carrying the type's id. Selects the entry of the id.
  void FillWorkTypes(const CStringLean& selectedId);
  void FillFlagLists();
  void OnWorkTypeClicked();
  void OnFlagsClicked();
  void OnWorkTypeChosen();
  void OnFlagChosen(int listId);
  void UpdateEnabledControls();
  int ListIndex(int listId) const;
  int ListCount(int listId) const;
  void SelectListIndex(int listId, int index);

  bool m_bWorkTypeChanged = false;
  bool m_bFlag1Changed = false;
  bool m_bFlag2Changed = false;
};
