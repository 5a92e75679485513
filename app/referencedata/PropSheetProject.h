#pragma once
// The modal property sheet of one or several projects: the pages "Nom", "Divers" and "Coûts".
// In create mode it edits the caller's list (the one new project); in modify mode a copy,
// handed over by DetachList(true) after IDOK. The last tab is stored under
// SOFTWARE\Quellorax\QelDev\DlgModProj, the projects dialog's own key.

#include "app/referencedata/PropProjectBilling.h"
#include "app/referencedata/PropProjectMisc.h"
#include "app/referencedata/PropProjectName.h"
#include "app/referencedata/QelTypePropSheet.h"

class CPropSheetProject : public CQelTypePropSheet {
 public:
  // costCenters: the cost centres the "Coûts" page offers; not owned, may be null.
  CPropSheetProject(CQelTypeListLean* list, int mode, CQelDevSettings* settings,
                    const CPropProjectBilling::CostCenters* costCenters, UINT captionId, CWnd* parent,
                    UINT startPage);
  ~CPropSheetProject() override;

  CPropProjectName& GetNamePage() { return m_namePage; }
  CPropProjectMisc& GetMiscPage() { return m_miscPage; }
  CPropProjectBilling& GetBillingPage() { return m_billingPage; }

 private:
  CPropProjectName m_namePage;
  CPropProjectMisc m_miscPage;
  CPropProjectBilling m_billingPage;
};
