#pragma once
// The duration format dialog: three check boxes (seconds, rounding to the quarter, unit
// names) and an example that follows every click. It writes nothing: after IDOK the caller
// reads the flags with GetFlags and stores them.
//
// A click builds the flags afresh: 582 (hours and minutes, cut to whole units), plus 8 for
// seconds, 32 for unit names and 592 for the quarter rounding. The last is an arithmetic
// sum that carries into other bits: 582 + 592 = 1174 is hours and minutes in quarters of an
// hour, written as decimals. Until the first click the dialog hands back the flags it was
// given, bits it cannot show included.

#include "app/QelDevDlgBase.h"

class CQelDevSettings;

class CDlgDurationFormat : public CQelDevDlgBase {
 public:
  static constexpr UINT IDD = 148;

  CDlgDurationFormat(DWORD durationFlags, CQelDevSettings* settings, CWnd* parent);

  DWORD GetFlags() const { return m_flags; }

 protected:
  BOOL OnInitDialog() override;

 private:
  void OnBoxClicked(UINT nID);
  void ShowExample();

  DWORD m_flags;
};
