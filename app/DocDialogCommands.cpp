/*
 * Runs the document-level dialogs: the activity sheet, the favorites picker and manager, the
 * new-day chooser, diagnostics and options. Each dialog works on the document's lists, databases
 * and settings, and afterwards the document is told what changed. An edited or new activity goes
 * through ModifyJob or AddJob, a changed day through LoadDay, and changed settings through view
 * hints. The document's m_favoritesStale flag is shared state: diagnostics set it when the
 * favorites change, and it is cleared once they are read again before a favorites dialog opens.
 */
#include "app/DocDialogCommands.h"

#include <memory>

#include "QelCommon/Job.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/JobTexts.h"
#include "QelDevCommon/DocJobDatabase.h"
#include "app/QelDevDoc.h"
#include "app/QelDevMainWnd.h"
#include "app/QelDevSettings.h"
#include "app/commands/FavoriteCommands.h"
#include "app/dialogs/DlgNewDay.h"
#include "app/dialogs/DlgSelFavAct.h"
#include "app/dialogs/PropSheetDiag.h"
#include "app/dialogs/PropSheetJob.h"
#include "app/dialogs/PropSheetOptions.h"
#include "framework/WindowClass.h"

namespace {

constexpr UINT kIdsDiagnosticsCaption = 65019;
constexpr UINT kIdsEditActivityCaption = 65126;  // "Modifier une activité"
constexpr UINT kIdsOptionsCaption = 65052;

// The settings the options sheet may change that the windows show.
struct ShownSettings {
  explicit ShownSettings(const CQelDevSettings& settings)
      : dateFormat(settings.GetDateFormat()),
        timeFormat(settings.GetTimeFormat()),
        durationFormat(settings.GetDurationFormat()),
        autoOptimizeColumnWidths(settings.GetAutoOptimizeColumnWidths()),
        adjustMode(settings.GetAdjustMode()),
        useLargeIcons(settings.GetUseLargeIcons()) {
    settings.GetFlagName(flagName1, 0);
    settings.GetFlagName(flagName2, 1);
  }

  DWORD dateFormat;
  DWORD timeFormat;
  DWORD durationFormat;
  CString flagName1;
  CString flagName2;
  BOOL autoOptimizeColumnWidths;
  int adjustMode;
  BOOL useLargeIcons;
};

}  // namespace

CDocDialogCommands::CDocDialogCommands(CQelDevDoc& document) : m_document(document) {}

BOOL CDocDialogCommands::EditActivity(int index, CWnd* parent) {
  CJobListLean* dayList = m_document.GetJobList();
  const CJobLean* job = dayList->GetAt(index);
  if (job == nullptr) {
    return FALSE;
  }
  CQelDevSettings* settings = m_document.GetSettings();
  // The sheet gets the copy, not the listed activity, so a cancelled sheet leaves the list
  // untouched; IsModified then tells whether anything changed.
  auto copy = std::make_unique<CJob>(*job, false);  // same id, not modified
  CPropSheetJob sheet(&m_document, FALSE, copy.get(), dayList, index, settings, kIdsEditActivityCaption, parent, 0);
  if (sheet.DoModal() != IDOK || !copy->IsModified()) {
    return FALSE;
  }
  const BOOL adjust = settings->GetAdjustMode() != CQelDevSettings::kAdjustNone;
  return m_document.ModifyJob(copy.release(), TRUE, TRUE, TRUE, adjust);
}

void CDocDialogCommands::EditNewActivity(int index) {
  if (m_document.GetSettings()->GetAutoEditActivity()) {
    // Index -1 means the last activity of the day list; for example, a list of 4 edits index 3.
    // Nothing opens unless auto-editing is on.
    EditActivity(index == -1 ? m_document.GetJobList()->GetCount() - 1 : index,
                 CWnd::FromHandle(m_document.GetMainWindow()));
  }
}

void CDocDialogCommands::ReadFavoritesIfStale() {
  // The favorites are read from their database only when marked stale, so repeated dialogs reuse
  // the list.
  if (m_document.m_favoritesStale) {
    qel::ReadFavorites(*m_document.GetFavoritesList(), *m_document.GetFavoritesDatabase());
    m_document.m_favoritesStale = FALSE;
  }
}

void CDocDialogCommands::OnNewFavoriteActivity() {
  if (!m_document.CanAddJob()) {
    return;
  }
  ReadFavoritesIfStale();
  CQelDevSettings* settings = m_document.GetSettings();
  CDlgSelFavAct dialog(&m_document, CDlgSelFavAct::kModePick, m_document.GetFavoritesList(),
                       m_document.GetFavoritesDatabase(), settings, nullptr);
  const CJobLean* favorite = dialog.DoModal() == IDOK ? dialog.GetChosenFavorite() : nullptr;
  if (favorite == nullptr) {
    return;
  }
  // Its times are the create command's to decide.
  auto job = std::make_unique<CJob>(*favorite, true);
  // A favorite without a title takes its display title.
  if (job->GetTitle().IsEmpty() || job->GetTitle().IsNull()) {
    job->SetTitle(GetDisplayTitle(*favorite).GetBuffer());
  }
  const CStringLean currentProject = dialog.GetCurrentProjectId();
  const CStringLean ownProject = job->GetProjectId();
  // The dialog's current project replaces the favorite's own only when both are set; a favorite
  // without a project stays without one.
  if (!currentProject.IsEmpty() && !ownProject.IsEmpty() && !ownProject.IsNull()) {
    job->SetProjectId(currentProject);
  }
  CStringLean separator;
  settings->GetLongNameSeparator(separator);
  ExpandJobTexts(*job, static_cast<int>(settings->GetDateFormat()), separator, settings->GetWorkTypes(),
                 settings->GetProjects());
  // Index -1 appends the activity, and EditNewActivity(-1) then opens the sheet on that last
  // activity.
  if (m_document.AddJob(job.release(), -1, TRUE, TRUE, TRUE, TRUE)) {
    m_document.UpdateAllViews(nullptr, CQelDevDoc::kHintNewActivityAppended);
    EditNewActivity(-1);
  }
}

void CDocDialogCommands::OnManageFavorites() {
  ReadFavoritesIfStale();
  CDlgSelFavAct dialog(&m_document, CDlgSelFavAct::kModeManage, m_document.GetFavoritesList(),
                       m_document.GetFavoritesDatabase(), m_document.GetSettings(), nullptr);
  dialog.DoModal();
}

void CDocDialogCommands::OnNewDay() {
  const HWND mainWindow = m_document.GetMainWindow();
  CDlgNewDay dialog(m_document.GetSettings(), CWnd::FromHandle(mainWindow));
  if (dialog.DoModal() == IDOK) {
    const FILETIME day = dialog.GetChosenDay();
    // A zero day from the dialog loads nothing.
    if (day.dwLowDateTime != 0 || day.dwHighDateTime != 0) {
      m_document.LoadDay(day);
    }
  }
  // The main window comes to the front whatever the dialog's result.
  if (mainWindow != nullptr) {
    SetForegroundWindow(mainWindow);
  }
}

void CDocDialogCommands::OnDiagnostics() {
  CDocJobDatabase* activities = m_document.GetJobDatabase();
  CDocJobDatabase* favorites = m_document.GetFavoritesDatabase();
  // Only the record counts are compared: a changed activity count reloads the shown day, and a
  // changed favorites count marks the favorites for rereading.
  const int activityCount = activities->GetRecordCount();
  const int favoriteCount = favorites->GetRecordCount();
  CPropSheetDiag sheet(m_document.GetSettings(), activities, favorites, kIdsDiagnosticsCaption, nullptr, 0);
  sheet.DoModal();
  if (activities->GetRecordCount() != activityCount) {
    m_document.LoadDay(m_document.GetLocalDay());
  }
  if (favorites->GetRecordCount() != favoriteCount) {
    m_document.m_favoritesStale = TRUE;
  }
}

void CDocDialogCommands::OnOptions() {
  CQelDevSettings* settings = m_document.GetSettings();
  const ShownSettings before(*settings);
  CPropSheetOptions sheet(settings, kIdsOptionsCaption, nullptr, 0);
  sheet.DoModal();
  // Compared whatever way the sheet closed: its pages store most choices the moment they are
  // made, and Cancel does not take them back.
  const ShownSettings after(*settings);
  if (after.dateFormat != before.dateFormat || after.timeFormat != before.timeFormat ||
      after.durationFormat != before.durationFormat) {
    m_document.UpdateAllViews(nullptr, CQelDevDoc::kHintFormatsChanged);
  }
  // A new date format sends both the format hint and a refresh of the day views.
  if (after.dateFormat != before.dateFormat) {
    m_document.RefreshDayViews();  // the day's header shows the date
  }
  if (after.flagName1 != before.flagName1 || after.flagName2 != before.flagName2) {
    m_document.UpdateAllViews(nullptr, CQelDevDoc::kHintFlagNamesChanged);
  }
  // Only a switch to automatic widths sends a hint; switching it off leaves the widths as they
  // are.
  if (after.autoOptimizeColumnWidths && !before.autoOptimizeColumnWidths) {
    m_document.UpdateAllViews(nullptr, CQelDevDoc::kHintOptimizeColumns);
  }
  if (after.adjustMode != before.adjustMode) {
    m_document.UpdateAllViews(nullptr, CQelDevDoc::kHintAdjustModeChanged);
  }
  if (after.useLargeIcons != before.useLargeIcons) {
    // The toolbar is rebuilt only when the main window is a CQelDevMainWnd.
    if (auto* frame = dynamic_cast<CQelDevMainWnd*>(CWnd::FromHandle(m_document.GetMainWindow()))) {
      frame->RebuildToolbar(TRUE);
    }
  }
}
