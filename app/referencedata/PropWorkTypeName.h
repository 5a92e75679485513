#pragma once
// The page "Nom" of the activity-type sheet: the name (one item only) and the comment shared
// by all edited items.

#include "app/referencedata/QelTypeNamePage.h"

class CPropWorkTypeName : public CQelTypeNamePage {
 public:
  static constexpr UINT IDD = 153;
  static constexpr int kHeaderStatic = 1070;
  static constexpr int kNameEdit = 1068;
  static constexpr int kCommentEdit = 1069;

  CPropWorkTypeName(int mode, CQelDevSettings* settings);
};
