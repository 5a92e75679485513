#pragma once
// The page "Nom" of the activity-type sheet: the name (one item only) and the comment shared
// by all edited items.

#include "app/QelDevPropBase.h"

class CQelDevSettings;
class CQelTypeListLean;

class CPropWorkTypeName : public CQelDevPropBase {
 public:
  static constexpr UINT IDD = 153;
  static constexpr int kHeaderStatic = 1070;
  static constexpr int kNameEdit = 1068;
  static constexpr int kCommentEdit = 1069;

  CPropWorkTypeName(int mode, CQelDevSettings* settings);

  void SetList(CQelTypeListLean* list) { m_pList = list; }
  // TRUE while the items' comments differ and the user has not changed the comment.
  bool IsCommentMixed() const { return m_bMixedComment; }

  BOOL OnInitDialog() override;
  // The trimmed name to the one item; the comment to every item unless it is still mixed.
  BOOL OnApply() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  int m_nMode;
  CQelDevSettings* m_pSettings;
  CQelTypeListLean* m_pList = nullptr;
  CWnd m_headerStatic;
  bool m_bMixedComment = false;
};
