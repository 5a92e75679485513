#pragma once
// The page "Nom" of the reference-item sheets whose kind has one name (activity type,
// project): the name, filled and written for one item only (disabled for several), and the
// comment shared by every edited item, written only once the user changed it when the items'
// comments differ.

#include "app/QelDevPropBase.h"

class CQelDevSettings;
class CQelTypeListLean;

class CQelTypeNamePage : public CQelDevPropBase {
 public:
  struct Ids {
    UINT page;
    int headerStatic;
    int nameEdit;
    int commentEdit;
    UINT titleModify;
    UINT titleCreate;
  };

  // The tab caption is 65067 "Nom". The page asks nothing of the settings.
  CQelTypeNamePage(const Ids& ids, int mode, CQelDevSettings* settings);

  void SetList(CQelTypeListLean* list) { m_pList = list; }
  // TRUE while the items' comments differ and the user has not changed the comment.
  bool IsCommentMixed() const { return m_bMixedComment; }

  BOOL OnInitDialog() override;
  // The trimmed name to the one item; the comment to every item unless it is still mixed.
  BOOL OnApply() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  Ids m_ids;
  CQelTypeListLean* m_pList = nullptr;
  CWnd m_headerStatic;
  bool m_bMixedComment = false;
};
