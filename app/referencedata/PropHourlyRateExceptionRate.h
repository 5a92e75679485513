#pragma once
// The page "Taux" of the exception sheet: the exception's amount, shown with the unit of its
// rate, and its comment on one line (the rate stores its exceptions as line-separated fields).
// Only what the user changed is written.

#include "app/referencedata/PropHourlyRateExceptionPage.h"

class CPropHourlyRateExceptionRate : public CPropHourlyRateExceptionPage {
 public:
  static constexpr UINT IDD = 165;
  static constexpr int kHeaderStatic = 1119;
  static constexpr int kRateEdit = 1107;
  static constexpr int kCommentEdit = 1108;
  static constexpr int kUnitStatic = 1109;

  CPropHourlyRateExceptionRate(int mode, CQelDevSettings* settings);

  BOOL OnInitDialog() override;

 protected:
  // A changed amount that is negative, not finite or too large to store: 150.
  UINT ApplyValues() override;

 private:
  bool m_bRateChanged = false;
  bool m_bCommentChanged = false;
};
