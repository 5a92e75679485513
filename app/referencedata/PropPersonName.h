#pragma once
// The page "Nom" of the person sheet: first and last name (one person only) and the comment
// shared by all edited persons.

#include "app/QelDevPropBase.h"

class CQelDevSettings;
class CQelTypeListLean;

class CPropPersonName : public CQelDevPropBase {
 public:
  static constexpr UINT IDD = 155;
  static constexpr int kHeaderStatic = 1076;
  static constexpr int kFirstNameEdit = 1074;
  static constexpr int kLastNameEdit = 1066;
  static constexpr int kCommentEdit = 1075;

  CPropPersonName(int mode, CQelDevSettings* settings);

  void SetList(CQelTypeListLean* list) { m_pList = list; }
  // TRUE while the persons' comments differ and the user has not changed the comment.
  bool IsCommentMixed() const { return m_bMixedComment; }

  BOOL OnInitDialog() override;
  // The trimmed names to the one person; the comment to every person unless still mixed.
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
