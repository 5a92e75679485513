#pragma once
// The modal property sheet of one or several activity types: the pages "Nom" and "Divers". In create
// mode it edits the caller's list (the one new item); in modify mode a copy, handed over by
// DetachList(true) after IDOK. The last tab is stored under SOFTWARE\Quellorax\QelDev\DlgModWorkType.

#include "app/referencedata/PropWorkTypeMisc.h"
#include "app/referencedata/PropWorkTypeName.h"
#include "app/referencedata/QelTypePropSheet.h"

class CPropSheetWorkType : public CQelTypePropSheet {
 public:
  CPropSheetWorkType(CQelTypeListLean* list, int mode, CQelDevSettings* settings, UINT captionId, CWnd* parent,
                   UINT startPage);
  ~CPropSheetWorkType() override;

  CPropWorkTypeName& GetNamePage() { return m_namePage; }
  CPropWorkTypeMisc& GetMiscPage() { return m_miscPage; }

 private:
  CPropWorkTypeName m_namePage;
  CPropWorkTypeMisc m_miscPage;
};
