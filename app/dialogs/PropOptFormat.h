#pragma once
// The options page "Format": a sample of the date, duration and time formats, each with a
// button that opens its format dialog. A format is stored as soon as its dialog ends with OK,
// and the samples are drawn again.

#include "app/QelDevPropBase.h"

class CQelDevSettings;

class CPropOptFormat : public CQelDevPropBase {
 public:
  static constexpr UINT IDD = 149;

  CPropOptFormat();  // template and tab caption only
  explicit CPropOptFormat(CQelDevSettings* settings);

 protected:
  BOOL OnInitDialog() override;

 private:
  void OnDateFormat();
  void OnDurationFormat();
  void OnTimeFormat();
  void ShowSamples();

  CQelDevSettings* m_pSettings = nullptr;
};
