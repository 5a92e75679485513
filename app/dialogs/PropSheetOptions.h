#pragma once
// The options sheet: the pages "Format", "Activités", "Indicateurs" and "Affichage". The pages
// store what the user changes in the settings at once (the flag names when the sheet is closed
// with OK); the sheet tells nobody: the caller compares the settings afterwards.

#include "app/dialogs/PropOptActivities.h"
#include "app/dialogs/PropOptFlags.h"
#include "app/dialogs/PropOptFormat.h"
#include "app/dialogs/PropOptView.h"
#include "app/dialogs/QelDevPropSheet.h"

class CQelDevSettings;

class CPropSheetOptions : public CQelDevPropSheet {
 public:
  CPropSheetOptions(CQelDevSettings* settings, UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage);

 private:
  CQelDevSettings* m_pSettings;
  CPropOptFormat m_pageFormat;
  CPropOptActivities m_pageActivities;
  CPropOptFlags m_pageFlags;
  CPropOptView m_pageView;
};
