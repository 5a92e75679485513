/*
 * Opens the day view's dialogs for the view and updates the view afterwards; the activity sheet
 * itself runs through the document's EditActivity.
 */
#include "app/DayViewDialogCommands.h"

#include "app/QelDevDoc.h"
#include "app/QelDevView.h"
#include "app/dialogs/DlgChooseColumns.h"
#include "app/referencedata/DlgModHourlyRate.h"
#include "app/referencedata/DlgModPerson.h"
#include "app/referencedata/DlgModProj.h"
#include "app/referencedata/DlgModWorkType.h"

CDayViewDialogCommands::CDayViewDialogCommands(CQelDevView& view) : m_view(view) {}

void CDayViewDialogCommands::OnProperties() {
  CQelDevDoc* document = m_view.GetDocument();
  const int row = m_view.GetSelectedRow();
  // Nothing opens without a document or without an activity at the selection.
  if (document != nullptr && m_view.RowJob(row) != nullptr) {
    document->EditActivity(row, &m_view);
  }
}

void CDayViewDialogCommands::OnChooseColumns() {
  CDlgChooseColumns chooser(&m_view.GetColumns(), m_view.GetSettings(), &m_view);
  // The columns are rebuilt only when the chooser closes with OK.
  if (chooser.DoModal() == IDOK) {
    m_view.RebuildColumns();
  }
}

void CDayViewDialogCommands::OnManageWorkTypes() {
  if (CQelDevDoc* document = m_view.GetDocument()) {
    CDlgModWorkType(document, m_view.GetSettings(), 0, nullptr, &m_view).DoModal();
    // The rows are refreshed whatever the dialog returned, since its changes may alter what the
    // rows show.
    m_view.RefreshRows();
  }
}

void CDayViewDialogCommands::OnManageProjects() {
  if (CQelDevDoc* document = m_view.GetDocument()) {
    CDlgModProj(document, m_view.GetSettings(), 0, nullptr, &m_view).DoModal();
    m_view.RefreshRows();
  }
}

void CDayViewDialogCommands::OnManagePersons() {
  if (CQelDevDoc* document = m_view.GetDocument()) {
    CDlgModPerson(document, m_view.GetSettings(), 0, nullptr, &m_view).DoModal();
    m_view.RefreshRows();
  }
}

void CDayViewDialogCommands::OnManageHourlyRates() {
  if (CQelDevDoc* document = m_view.GetDocument()) {
    CDlgModHourlyRate(document, m_view.GetSettings(), &m_view).DoModal();
    m_view.RefreshRows();
  }
}

BOOL CDayViewDialogCommands::OnListNotify(const NMHDR& header) {
  if (header.idFrom != static_cast<UINT_PTR>(CQelDevView::kIdList) || header.code != NM_DBLCLK) {
    return FALSE;
  }
  // A double tap off any row (index -1) opens nothing but still counts as handled; any other
  // notification returns FALSE.
  if (reinterpret_cast<const NMLISTVIEW&>(header).iItem >= 0) {
    OnProperties();
  }
  return TRUE;
}
