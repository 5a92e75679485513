#include "app/DayViewDialogCommands.h"

#include <memory>

#include "QelCommon/Job.h"
#include "app/QelDevDoc.h"
#include "app/QelDevSettings.h"
#include "app/QelDevView.h"
#include "app/dialogs/DlgChooseColumns.h"
#include "app/dialogs/PropSheetJob.h"
#include "app/referencedata/DlgModPerson.h"
#include "app/referencedata/DlgModWorkType.h"

CDayViewDialogCommands::CDayViewDialogCommands(CQelDevView& view) : m_view(view) {}

void CDayViewDialogCommands::OnProperties() {
  CQelDevDoc* document = m_view.GetDocument();
  const int row = m_view.GetSelectedRow();
  const CJobLean* job = m_view.RowJob(row);
  if (document == nullptr || job == nullptr) {
    return;
  }
  CQelDevSettings* settings = m_view.GetSettings();
  auto copy = std::make_unique<CJob>(*job, false);
  CPropSheetJob sheet(document, FALSE, copy.get(), document->GetJobList(), row, settings, kIdsEditActivity, &m_view,
                      0);
  if (sheet.DoModal() == IDOK && copy->IsModified()) {
    const BOOL adjust = settings->GetAdjustMode() != CQelDevSettings::kAdjustNone;
    document->ModifyJob(copy.release(), TRUE, TRUE, TRUE, adjust);
  }
}

void CDayViewDialogCommands::OnChooseColumns() {
  CDlgChooseColumns chooser(&m_view.GetColumns(), m_view.GetSettings(), &m_view);
  if (chooser.DoModal() == IDOK) {
    m_view.RebuildColumns();
  }
}

void CDayViewDialogCommands::OnManageWorkTypes() {
  if (CQelDevDoc* document = m_view.GetDocument()) {
    CDlgModWorkType(document, m_view.GetSettings(), 0, nullptr, &m_view).DoModal();
  }
}

void CDayViewDialogCommands::OnManagePersons() {
  if (CQelDevDoc* document = m_view.GetDocument()) {
    CDlgModPerson(document, m_view.GetSettings(), 0, nullptr, &m_view).DoModal();
  }
}

BOOL CDayViewDialogCommands::OnListNotify(const NMHDR& header) {
  if (header.idFrom != static_cast<UINT_PTR>(CQelDevView::kIdList) || header.code != NM_DBLCLK) {
    return FALSE;
  }
  if (reinterpret_cast<const NMLISTVIEW&>(header).iItem >= 0) {
    OnProperties();
  }
  return TRUE;
}
