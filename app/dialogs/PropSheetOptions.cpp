/*
 * Creates the four options pages on one settings object and adds them in tab order: format,
 * activities, flags, view.
 */
#include "app/dialogs/PropSheetOptions.h"

CPropSheetOptions::CPropSheetOptions(CQelDevSettings* settings, UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CQelDevPropSheet(nIDCaption, pParentWnd, iSelectPage),
      m_pSettings(settings),
      m_pageFormat(settings),
      m_pageActivities(settings),
      m_pageFlags(settings),
      m_pageView(settings) {
  AddPage(&m_pageFormat);
  AddPage(&m_pageActivities);
  AddPage(&m_pageFlags);
  AddPage(&m_pageView);
}
