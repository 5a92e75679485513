#pragma once
// The date format dialog: one radio button per date style (long date, short date, day and
// month, month and day) and an example that follows the choice. It writes nothing: after
// IDOK the caller reads the chosen style with GetFormat and stores it.

#include "app/QelDevDlgBase.h"

class CQelDevSettings;

class CDlgDateFormat : public CQelDevDlgBase {
 public:
  static constexpr UINT IDD = 146;

  CDlgDateFormat(DWORD dateStyle, CQelDevSettings* settings, CWnd* parent);

  // The style the dialog was given until a radio button is clicked, then the clicked one.
  DWORD GetFormat() const { return m_format; }

 protected:
  BOOL OnInitDialog() override;

 private:
  void OnStyleClicked(UINT nID);
  void ShowExample();

  DWORD m_format;
};
