#pragma once
// The diagnostics sheet: the pages "Base de données", "Extensions" and "Journalisation".
// Everything the pages do takes effect at once; OK and Cancel write nothing further. The caller
// compares the record counts of the activity databases afterwards.

#include "app/dialogs/PropDiagDatabase.h"
#include "app/dialogs/PropDiagExtensions.h"
#include "app/dialogs/PropDiagLogging.h"
#include "app/dialogs/QelDevPropSheet.h"

class CJobDatabase;
class CQelDevSettings;

class CPropSheetDiag : public CQelDevPropSheet {
 public:
  CPropSheetDiag(CQelDevSettings* settings, CJobDatabase* activities, CJobDatabase* favourites, UINT nIDCaption,
                 CWnd* pParentWnd, UINT iSelectPage);

 private:
  CQelDevSettings* m_pSettings;
  CPropDiagDatabase m_pageDatabase;
  CPropDiagExtensions m_pageExtensions;
  CPropDiagLogging m_pageLogging;
};
