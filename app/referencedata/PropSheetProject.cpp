/*
 * Builds the project sheet. All three pages share the sheet's list, and the billing page also gets
 * the cost centres to offer. The pages are added in tab order, and only then is the stored tab
 * restored under the "DlgModProj" key.
 */
#include "app/referencedata/PropSheetProject.h"

CPropSheetProject::CPropSheetProject(CQelTypeListLean* list, int mode, CQelDevSettings* settings,
                                     const CPropProjectBilling::CostCenters* costCenters, UINT captionId, CWnd* parent,
                                     UINT startPage)
    : CQelTypePropSheet(list, mode, settings, captionId, parent, startPage, u"DlgModProj"),
      m_namePage(mode, settings),
      m_miscPage(mode, settings),
      m_billingPage(mode, settings) {
  m_namePage.SetList(m_pList);
  m_miscPage.SetList(m_pList);
  m_billingPage.SetList(m_pList);
  // Only the pointer is passed on. The caller's set must outlive the sheet, because the billing
  // page reads it when its dialog is initialised.
  m_billingPage.SetTypeList(costCenters);
  AddPage(&m_namePage);
  AddPage(&m_miscPage);
  AddPage(&m_billingPage);
  LoadDefaultTab();
}

CPropSheetProject::~CPropSheetProject() = default;
