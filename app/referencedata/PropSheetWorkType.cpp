/*
 * Builds the activity-type sheet on the base sheet registered under "DlgModWorkType". Both pages
 * get m_pList, the list as the base sheet holds it, not the constructor's list argument.
 */
#include "app/referencedata/PropSheetWorkType.h"

CPropSheetWorkType::CPropSheetWorkType(CQelTypeListLean* list, int mode, CQelDevSettings* settings, UINT captionId,
                                   CWnd* parent, UINT startPage)
    : CQelTypePropSheet(list, mode, settings, captionId, parent, startPage, u"DlgModWorkType"),
      m_namePage(mode, settings),
      m_miscPage(mode, settings) {
  m_namePage.SetList(m_pList);
  m_miscPage.SetList(m_pList);
  AddPage(&m_namePage);
  AddPage(&m_miscPage);
  LoadDefaultTab();
}

CPropSheetWorkType::~CPropSheetWorkType() = default;
