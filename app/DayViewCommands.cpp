/*
 * Carries out the day view's row commands on copies of activities and hands each copy to the
 * document's AddJob, ModifyJob or SplitActivity, releasing the pointer into the call; deletion
 * passes the row's activity to DeleteActivity. The view supplies the document, the selection, the
 * rows and the settings. A copy made with false keeps the row's id and stands for the same
 * activity, while a copy made with true becomes a new activity under a new id. The update handlers
 * decide enabling from the list's selection and the shown day, and set the flag commands' texts
 * and checks.
 */
#include "app/DayViewCommands.h"

#include <algorithm>

#include "QelCommon/DateTimeLean.h"
#include "QelCommon/Job.h"
#include "QelCommon/JobLean.h"
#include "app/QelDevDoc.h"
#include "app/QelDevSettings.h"
#include "app/QelDevView.h"
#include "framework/core/CmdUI.h"
#include "wince/CrtTime.h"

namespace {

// The work type of a new activity, and the one a resumed activity follows in mode 1 ("WT40"
// without its prefix, as activities store short ids).
constexpr WCHAR kNewActivityWorkTypeId[] = u"0";
constexpr WCHAR kResumeBreakWorkTypeId[] = u"40";

FILETIME NowUtc() {
  FILETIME now{};
  GetNowAsFileTime(now, false, false);
  return now;
}

FILETIME TodayLocal() {
  FILETIME today{};
  GetNowAsFileTime(today, true, true);
  return today;
}

// The start as a local calendar time in seconds (the day list holds CJob records).
__time64_t LocalStartSeconds(const CJobLean& job) {
  // A full CJob answers at once; a lean record is first copied into a temporary CJob under the
  // same id.
  if (const auto* full = dynamic_cast<const CJob*>(&job)) {
    return full->GetStartTime();
  }
  return CJob(job, false).GetStartTime();
}

}  // namespace

CDayViewCommands::CDayViewCommands(CQelDevView& view) : m_view(view) {}

std::unique_ptr<CJob> CDayViewCommands::CopyOfRow(int row) const {
  const CJobLean* job = m_view.RowJob(row);
  return job != nullptr ? std::make_unique<CJob>(*job, false) : nullptr;
}

// --- Commands ---

void CDayViewCommands::OnInsertActivity() {
  CQelDevDoc* document = m_view.GetDocument();
  const int row = m_view.GetSelectedRow();
  if (document == nullptr || row < 0) {
    return;
  }
  // The new activity starts now, has the new-activity type and is inserted at the selected row's
  // index. After success it is selected, and the document opens its sheet when auto-editing is on.
  auto job = std::make_unique<CJob>(true);
  job->SetWorkTypeId(CStringLean(kNewActivityWorkTypeId));
  job->SetStart(NowUtc());
  if (document->AddJob(job.release(), row, TRUE, TRUE, TRUE, TRUE)) {
    m_view.SelectRow(row);
    document->EditNewActivity(row);
  }
}

void CDayViewCommands::OnSplitActivity() {
  CQelDevDoc* document = m_view.GetDocument();
  const int row = m_view.GetSelectedRow();
  const CJobLean* selected = m_view.RowJob(row);
  // A running activity has no end to split, so the command does nothing, as its update handler
  // shows.
  if (document == nullptr || selected == nullptr || selected->IsRunning()) {
    return;
  }
  auto job = std::make_unique<CJob>(true);
  job->SetWorkTypeId(CStringLean(kNewActivityWorkTypeId));
  if (document->SplitActivity(job.release(), row, TRUE)) {
    // The new part lands right after the split one, hence row + 1 for both selection and editing.
    m_view.SelectRow(row + 1);
    document->EditNewActivity(row + 1);
  }
}

void CDayViewCommands::OnResumeActivity() {
  CQelDevDoc* document = m_view.GetDocument();
  if (document == nullptr || !document->CanAddJob()) {
    return;
  }
  const int rowCount = m_view.RowCount();
  int row = m_view.GetSelectedRow();
  if (row < 0) {
    // With no selection the second-to-last row is taken. For example, 5 rows give row 3, which is
    // resumed as a copy, while a single row gives row 0, the last. With no rows RowJob gives null
    // and nothing happens.
    row = rowCount >= 2 ? rowCount - 2 : 0;
  }
  if (m_view.RowJob(row) == nullptr) {
    return;
  }
  // Only the last row of today is continued according to the adjust mode; any other row, or a row
  // of another day, is copied as a new activity.
  if (row != rowCount - 1 || document->IsNotToday()) {
    ResumeRow(row);
  } else {
    ResumeLastRowOfToday(row);
  }
}

// A copy under a new id, started now and appended to today (loaded first).
void CDayViewCommands::ResumeRow(int row) {
  CQelDevDoc* document = m_view.GetDocument();
  // The copy is taken before LoadDay, which can replace the shown rows. Index -1 appends it to
  // today's list, so the last row is then selected.
  auto copy = std::make_unique<CJob>(*m_view.RowJob(row), true);
  copy->SetStart(NowUtc());
  document->LoadDay(TodayLocal());
  if (document->AddJob(copy.release(), -1, TRUE, TRUE, TRUE, TRUE)) {
    m_view.SelectRow(m_view.RowCount() - 1);
  }
}

void CDayViewCommands::ResumeLastRowOfToday(int row) {
  CQelDevDoc* document = m_view.GetDocument();
  const CJobLean* last = m_view.RowJob(row);
  // A last activity that is still running is already going on, so resuming it does nothing.
  if (last->IsRunning()) {
    return;
  }
  switch (m_view.GetSettings()->GetAdjustMode()) {
    case CQelDevSettings::kAdjustPrevious: {
      // The same activity runs again.
      std::unique_ptr<CJob> copy = CopyOfRow(row);
      copy->ClearEnd();
      document->ModifyJob(copy.release(), TRUE, TRUE, TRUE, TRUE);
      break;
    }
    case CQelDevSettings::kAdjustNext: {
      // The pause between the end and now becomes an activity of its own, then the copy follows.
      auto copy = std::make_unique<CJob>(*last, true);
      CJob pause(true);
      pause.SetWorkTypeId(CStringLean(kResumeBreakWorkTypeId));
      // The pause is added first so that the copy lands after it; only the copy's AddJob decides
      // the selection.
      document->AddJob(&pause, -1, FALSE, TRUE, TRUE, TRUE);
      if (document->AddJob(copy.release(), -1, TRUE, TRUE, TRUE, TRUE)) {
        m_view.SelectRow(m_view.RowCount() - 1);
      }
      break;
    }
    case CQelDevSettings::kAdjustNone:
      if (document->AddJob(new CJob(*last, true), -1, TRUE, TRUE, TRUE, TRUE)) {
        m_view.SelectRow(m_view.RowCount() - 1);
      }
      break;
    default:
      break;
  }
}

void CDayViewCommands::OnDeleteActivity() {
  CQelDevDoc* document = m_view.GetDocument();
  const CJobLean* job = m_view.RowJob(m_view.GetSelectedRow());
  if (document != nullptr && job != nullptr) {
    document->DeleteActivity(job, TRUE, TRUE, -1);
  }
}

void CDayViewCommands::OnCopyActivity() {
  if (std::unique_ptr<CJob> copy = CopyOfRow(m_view.GetSelectedRow())) {
    CopyJobToBuffer(*copy);
  }
}

void CDayViewCommands::OnPasteActivity() {
  CQelDevDoc* document = m_view.GetDocument();
  if (document == nullptr || !document->CanAddJob() || !IsJobBufferFilled()) {
    return;
  }
  std::unique_ptr<CJob> job = PasteJobFromBuffer();
  if (job == nullptr) {
    return;
  }
  // The pasted activity starts now and is appended, whatever start the buffer held.
  job->SetStart(NowUtc());
  document->AddJob(job.release(), -1, TRUE, TRUE, TRUE, TRUE);
}

void CDayViewCommands::OnReplaceActivity() {
  CQelDevDoc* document = m_view.GetDocument();
  const CJobLean* selected = m_view.RowJob(m_view.GetSelectedRow());
  if (document == nullptr || selected == nullptr || !IsJobBufferFilled()) {
    return;
  }
  std::unique_ptr<CJob> job = PasteJobFromBuffer();
  if (job == nullptr) {
    return;
  }
  // It stands for the selected activity with the buffer's other values.
  job->SetStart(selected->GetStart());
  job->SetEnd(selected->GetEnd());
  job->SetLocalDayAsFileTime(selected->GetLocalDay());
  job->SetId(selected->GetId().GetBuffer());
  // The neighbours follow unless the adjust mode is none, the same rule as for the property
  // sheet's edits.
  const BOOL adjust = m_view.GetSettings()->GetAdjustMode() != CQelDevSettings::kAdjustNone;
  document->ModifyJob(job.release(), TRUE, TRUE, TRUE, adjust);
}

void CDayViewCommands::OnUpdateEndTime() {
  CQelDevDoc* document = m_view.GetDocument();
  std::unique_ptr<CJob> copy = CopyOfRow(m_view.GetSelectedRow());
  const CJobLean* first = m_view.RowJob(0);
  if (document == nullptr || copy == nullptr || first == nullptr) {
    return;
  }
  const __time64_t firstStart = LocalStartSeconds(*first);
  // A running activity is measured from its start, a finished one from its end. On the same day as
  // now, the later of the two wins: an end of 17:00 becomes 18:30 at 18:30 but stays 17:00 at
  // 16:00. On the next day, the end is now only if the first row started on the candidate's day.
  // Two or more days apart, the candidate stays.
  const __time64_t candidate = copy->IsRunning() ? copy->GetStartTime() : copy->GetEndTime();
  const __time64_t now = _time64(nullptr);
  __time64_t end = candidate;
  if (IsSameDay(candidate, now)) {
    end = std::max(candidate, now);
  } else if (IsNextDay(candidate, now)) {
    // Past midnight: the activity ends now only when the day itself began on the candidate's day.
    end = IsSameDay(firstStart, candidate) ? now : candidate;
  }
  copy->SetEndTime(end);
  // The last FALSE leaves the neighbours unadjusted, whatever the adjust mode.
  document->ModifyJob(copy.release(), TRUE, TRUE, TRUE, FALSE);
}

void CDayViewCommands::OnToggleFlag(UINT nID) {
  CQelDevDoc* document = m_view.GetDocument();
  std::unique_ptr<CJob> copy = CopyOfRow(m_view.GetSelectedRow());
  if (document == nullptr || copy == nullptr) {
    return;
  }
  // kIdFlag1 selects flag 0, and any other id selects flag 1.
  const int index = nID == CQelDevView::kIdFlag1 ? 0 : 1;
  copy->SetFlag(index, !copy->GetFlag(index));
  document->ModifyJob(copy.release(), TRUE, TRUE, TRUE, TRUE);
}

void CDayViewCommands::OnAdjustMode(UINT nID) {
  // The mode is the command id's offset from kIdAdjustPrevious, so the mode commands' ids must
  // stay consecutive and in mode order.
  m_view.GetSettings()->SetAdjustMode(static_cast<int>(nID - CQelDevView::kIdAdjustPrevious));
  m_view.UpdateAdjustModeButtons();
}

void CDayViewCommands::OnFitColumnWidths() { m_view.FitWidthsIfPossible(); }

// --- Update handlers ---

void CDayViewCommands::OnUpdateInsertActivity(CCmdUI* pCmdUI) { OnUpdateOneRowSelected(pCmdUI); }

void CDayViewCommands::OnUpdateOneRowSelected(CCmdUI* pCmdUI) {
  const CQelDevListCtrl& list = m_view.GetListCtrl();
  // The selected count is asked only once the list's window exists; before that the command stays
  // disabled.
  pCmdUI->Enable(list.GetSafeHwnd() != nullptr && list.GetSelectedCount() == 1);
}

void CDayViewCommands::OnUpdateRowSelected(CCmdUI* pCmdUI) { pCmdUI->Enable(m_view.GetSelectedRow() >= 0); }

void CDayViewCommands::OnUpdateSplitActivity(CCmdUI* pCmdUI) {
  const CJobLean* job = m_view.RowJob(m_view.GetSelectedRow());
  pCmdUI->Enable(job != nullptr && !job->IsRunning());
}

void CDayViewCommands::OnUpdateResumeActivity(CCmdUI* pCmdUI) {
  const CQelDevListCtrl& list = m_view.GetListCtrl();
  const UINT selected = list.GetSafeHwnd() != nullptr ? list.GetSelectedCount() : 0;
  CQelDevDoc* document = m_view.GetDocument();
  const bool showsToday = document != nullptr && IsSameDayFileTime(document->GetLocalDay(), TodayLocal());
  // The command is enabled with one selected row, or with none when today is shown and has rows,
  // in which case OnResumeActivity picks the row itself.
  pCmdUI->Enable(selected == 1 || (selected == 0 && m_view.RowCount() > 0 && showsToday));
}

void CDayViewCommands::OnUpdatePasteActivity(CCmdUI* pCmdUI) { pCmdUI->Enable(IsJobBufferFilled()); }

void CDayViewCommands::OnUpdateReplaceActivity(CCmdUI* pCmdUI) {
  pCmdUI->Enable(IsJobBufferFilled() && m_view.GetSelectedRow() >= 0);
}

void CDayViewCommands::OnUpdateUpdateEndTime(CCmdUI* pCmdUI) {
  const int row = m_view.GetSelectedRow();
  // Only the last row can take a new end.
  pCmdUI->Enable(row >= 0 && row == m_view.RowCount() - 1);
}

void CDayViewCommands::OnUpdateFlag(CCmdUI* pCmdUI) {
  const int index = pCmdUI->m_nID == CQelDevView::kIdFlag1 ? 0 : 1;
  CString name;
  m_view.GetSettings()->GetFlagName(name, index);
  // The text is read from the settings at each update, so the command shows the current flag name.
  pCmdUI->SetText(name);
  OnUpdateOneRowSelected(pCmdUI);
  const CJobLean* job = m_view.RowJob(m_view.GetSelectedRow());
  pCmdUI->SetCheck(job != nullptr && job->GetFlag(index) ? 1 : 0);
}
