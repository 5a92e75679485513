#pragma once
// The page "Nom" of the project sheet: the name (one project only) and the comment shared by
// all edited projects.

#include "app/referencedata/QelTypeNamePage.h"

class CPropProjectName : public CQelTypeNamePage {
 public:
  static constexpr UINT IDD = 151;
  static constexpr int kHeaderStatic = 1065;
  static constexpr int kNameEdit = 1063;
  static constexpr int kCommentEdit = 1064;

  CPropProjectName(int mode, CQelDevSettings* settings);
};
