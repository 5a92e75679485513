#pragma once
// The time format dialog: "Standard" (the system's time format, code 1) or a format of the
// user's own built from four check boxes (seconds, 12-hour clock, AM/PM marker, leading
// zero), with an example that follows every click. It writes nothing: after IDOK the caller
// reads the code with GetFormat and stores it.
//
// A custom code is 8 (24-hour clock), 16 (12-hour clock) or 32 (12-hour clock with the
// marker), plus 4 for seconds and 64 for the leading zero. Until the first click the dialog
// hands back the code it was given, bits it cannot show included.

#include "app/QelDevDlgBase.h"

class CQelDevSettings;

class CDlgTimeFormat : public CQelDevDlgBase {
 public:
  static constexpr UINT IDD = 147;

  CDlgTimeFormat(DWORD timeCode, CQelDevSettings* settings, CWnd* parent);

  DWORD GetFormat() const { return m_format; }

 protected:
  BOOL OnInitDialog() override;

 private:
  void OnControlClicked(UINT nID);
  // The code the controls show.
  DWORD CodeFromControls() const;
  // The check boxes serve the custom format only; the AM/PM marker needs the 12-hour clock.
  void ApplyEnabling();
  void ShowExample();

  DWORD m_format;
};
