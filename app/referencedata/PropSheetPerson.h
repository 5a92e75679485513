#pragma once
// The modal property sheet of one or several persons: the pages "Nom" and "Divers". In create
// mode it edits the caller's list (the one new item); in modify mode a copy, handed over by
// DetachList(true) after IDOK. The last tab is stored under SOFTWARE\Quellorax\QelDev\DlgModPerson.

#include "app/referencedata/PropPersonMisc.h"
#include "app/referencedata/PropPersonName.h"
#include "app/referencedata/QelTypePropSheet.h"

class CPropSheetPerson : public CQelTypePropSheet {
 public:
  CPropSheetPerson(CQelTypeListLean* list, int mode, CQelDevSettings* settings, UINT captionId, CWnd* parent,
                   UINT startPage);
  ~CPropSheetPerson() override;

  CPropPersonName& GetNamePage() { return m_namePage; }
  CPropPersonMisc& GetMiscPage() { return m_miscPage; }

 private:
  CPropPersonName m_namePage;
  CPropPersonMisc m_miscPage;
};
