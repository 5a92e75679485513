#pragma once
// The page "Divers" of the project sheet: the own visible flag of every edited project (hidden
// parents aside); when the projects differ it shows indeterminate and writes nothing.

#include "app/referencedata/QelTypeVisiblePage.h"

class CPropProjectMisc : public CQelTypeVisiblePage {
 public:
  static constexpr UINT IDD = 152;
  static constexpr int kHeaderStatic = 152;
  static constexpr int kVisibleCheck = 1065;

  CPropProjectMisc(int mode, CQelDevSettings* settings);
};
