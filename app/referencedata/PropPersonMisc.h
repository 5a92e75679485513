#pragma once
// The page "Divers" of the person sheet: the visible flag of every edited person; when the
// persons differ it shows indeterminate and writes nothing.

#include "app/referencedata/QelTypeVisiblePage.h"

class CPropPersonMisc : public CQelTypeVisiblePage {
 public:
  static constexpr UINT IDD = 156;
  static constexpr int kHeaderStatic = 1078;
  static constexpr int kVisibleCheck = 1077;

  CPropPersonMisc(int mode, CQelDevSettings* settings);
};
