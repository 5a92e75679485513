/*
 * Builds the diagnostics sheet from its three member pages, each given the settings, and adds them
 * in the order of their tabs.
 */
#include "app/dialogs/PropSheetDiag.h"

CPropSheetDiag::CPropSheetDiag(CQelDevSettings* settings, CJobDatabase* activities, CJobDatabase* favourites,
                               UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CQelDevPropSheet(nIDCaption, pParentWnd, iSelectPage),
      m_pSettings(settings),
      m_pageDatabase(settings, activities, favourites),
      m_pageExtensions(settings),
      m_pageLogging(settings) {
  AddPage(&m_pageDatabase);
  AddPage(&m_pageExtensions);
  AddPage(&m_pageLogging);
}
