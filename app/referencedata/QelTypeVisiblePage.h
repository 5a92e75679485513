#pragma once
// The page "Divers" of the reference-item sheets whose only flag there is "Visible" (person,
// project): the item's own visible flag, whatever its parents say; when the edited items
// differ the box shows indeterminate and writes nothing.

#include "app/QelDevPropBase.h"

class CQelDevSettings;
class CQelTypeListLean;

class CQelTypeVisiblePage : public CQelDevPropBase {
 public:
  struct Ids {
    UINT page;
    int headerStatic;
    int visibleCheck;
    UINT titleModify;
    UINT titleCreate;
  };

  // The tab caption is 65071 "Divers". The page asks nothing of the settings.
  CQelTypeVisiblePage(const Ids& ids, int mode, CQelDevSettings* settings);

  void SetList(CQelTypeListLean* list) { m_pList = list; }

  BOOL OnInitDialog() override;
  BOOL OnApply() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  Ids m_ids;
  CQelTypeListLean* m_pList = nullptr;
  CWnd m_headerStatic;
};
