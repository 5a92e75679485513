/*
 * Shows one day's jobs as rows of an owner-drawn report list, with a page header strip above it
 * and a total line below it. The view adds itself as an observer of the document's job list in
 * OnInitialUpdate, and each notification mirrors the change into the rows and recomputes the
 * total. A separate ReferenceObserver watches four reference lists from the settings and refills
 * the rows that depend on a changed item. Row commands and dialog commands are forwarded to two
 * helper objects, which are registered in the constructor. A timer refreshes the running total,
 * and document hints arriving through OnUpdate turn redraw off and on, refit columns, restart the
 * timer or rebuild columns; RunOnceSoon defers work and merges repeated requests made within one
 * turn of the event loop.
 */
#include "app/QelDevView.h"

#include <QFont>
#include <QFontMetrics>
#include <QMetaObject>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <mutex>
#include <optional>

#include "QelCommon/DateTimeLean.h"
#include "QelCommon/JobLean.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/QelTypeIds.h"
#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "app/DayRowTexts.h"
#include "app/DayViewCommands.h"
#include "app/DayViewDialogCommands.h"
#include "app/controls/ListColumn.h"
#include "app/controls/ListColumnArray.h"
#include "app/MethodTrace.h"
#include "app/QelDevDoc.h"
#include "app/QelDevMainWnd.h"
#include "app/QelDevPropBase.h"
#include "app/QelDevSettings.h"
#include "app/WriteFailureNotice.h"
#include "framework/DataExchange.h"
#include "framework/FrameWnd.h"
#include "framework/ListView.h"
#include "framework/Menu.h"
#include "framework/WindowResources.h"
#include "wince/Time.h"
#include "ui_QelDevView.h"

namespace {

// String resource loaded by UpdateTotalLabel as the total line's caption; the formatted duration
// follows after kTotalSeparator.
constexpr UINT kIdsTotal = 65044;  // "Total"
// String resource handed to TellUnreadReferenceData when ReloadTypes fails in WindowProc.
constexpr UINT kIdsReferenceDataNotReloaded = 252;  // "Les données de référence modifiées par un autre programme..."
constexpr WCHAR kTotalSeparator[] = u": ";

// The list's styles in the view's template: report, single selection, selection always shown,
// owner-drawn rows, aligned left.
constexpr DWORD kListStyle = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | LVS_ALIGNLEFT;

// The caption id is also passed to the column as its id, and FillRow asks CDayRowTexts for cell
// text by that id; shown is only the default that the layout loaded in the constructor may
// override.
struct ColumnDefinition {
  UINT captionId;
  const WCHAR* name;
  int width;
  bool shown;
};

// In the order the columns are created.
constexpr ColumnDefinition kColumns[CQelDevView::kColumnCount] = {
    {CDayRowTexts::kColStart, u"Col00", 50, true},
    {CDayRowTexts::kColEnd, u"Col01", 50, true},
    {CDayRowTexts::kColDuration, u"Col02", 100, false},
    {CDayRowTexts::kColWorkType, u"Col03", 110, false},
    {CDayRowTexts::kColProject, u"Col04", 106, false},
    {CDayRowTexts::kColCostCenter, u"Col13", 110, false},
    {CDayRowTexts::kColProjectComment, u"Col15", 110, false},
    {CDayRowTexts::kColProjectLongName, u"Col14", 110, false},
    {CDayRowTexts::kColCollaboration, u"Col05", 106, false},
    {CDayRowTexts::kColComment, u"Col06", 100, false},
    {CDayRowTexts::kColFlag1, u"Col07", 50, false},
    {CDayRowTexts::kColFlag2, u"Col08", 50, false},
    {CDayRowTexts::kColTitle, u"Col10", 110, true},
    {CDayRowTexts::kColPersons, u"Col09", 110, false},
    {CDayRowTexts::kColModified, u"Col11", 110, false},
    {CDayRowTexts::kColSourceSystem, u"Col12", 110, false},
    {CDayRowTexts::kColRootProject, u"Col16", 110, false},
    {CDayRowTexts::kColRootCostCenter, u"Col17", 110, false},
    {CDayRowTexts::kColRootComment, u"Col18", 110, false},
};

// Form 101 (res/dialogs/QelDevView.ui): the list, the total line and the hidden static that marks
// the header's place. The list gets its styles here, as a device template gave them.
void BuildDayViewTemplate(QWidget* content) {
  // setupUi builds the form's widgets on content; the loop then finds the list among them by its
  // control id.
  Ui::QelDevView().setupUi(content);
  for (QWidget* child : content->findChildren<QWidget*>()) {
    if (qel::ControlId(child) == static_cast<int>(CQelDevView::kIdList)) {
      // Only a child that is a qel::ListView gets the styles; any other child with the same id is
      // left alone.
      if (auto* list = dynamic_cast<qel::ListView*>(child)) {
        list->SetListStyle(kListStyle);
      }
    }
  }
}

void RegisterDayViewTemplate() {
  // Every view constructor calls this, but call_once registers the template only once per process.
  static std::once_flag registered;
  std::call_once(registered,
                 [] { qel::WindowResources::RegisterDialog(CQelDevView::kTemplateId, BuildDayViewTemplate); });
}

// Both times are turned into ticks, subtracted and divided by kTicksPerSecond; integer division
// drops the remainder, so 1.9 seconds counts as 1, and the result is negative if to lies before
// from.
LONGLONG SecondsBetween(const FILETIME& from, const FILETIME& to) {
  const auto difference = static_cast<LONGLONG>(qel::FileTimeToTicks(to) - qel::FileTimeToTicks(from));
  return difference / static_cast<LONGLONG>(qel::kTicksPerSecond);
}

}  // namespace

// The fourth base: the observer of the four reference lists. Its first six notifications are the
// day-list handlers (which ignore every other list); a changed item refreshes the rows using it.
class CQelDevView::ReferenceObserver : public CListLeanObserver {
 public:
  // Keeps a reference to the view that owns it; the view detaches it from the lists in its
  // destructor through ObserveReferenceLists(false).
  explicit ReferenceObserver(CQelDevView& view) : m_view(view) {}
  virtual ~ReferenceObserver() = default;

  // An item that comes (an undo of its delete, a reload) or goes: the list tells before it can
  // be looked up as it will stand, so the rows follow once the change is done; an item that
  // changed: the rows that show it follow at once. Whoever made the change.
  void OnItemInserted(void*, int, CPtrListLean*) override { m_view.RefreshRowsSoon(); }
  void OnItemReplaced(void* item, int index, CPtrListLean* list) override { m_view.OnTypeChanged(item, index, list); }
  void OnItemRemoved(void*, int, CPtrListLean*) override { m_view.RefreshRowsSoon(); }
  void OnAllRemoved(CPtrListLean*) override { m_view.RefreshRowsSoon(); }
  // Bulk-update brackets need no handling here, because RefreshRowsSoon already merges many
  // changes into one refresh.
  void OnBeginUpdate(int, CPtrListLean*) override {}
  void OnEndUpdate(int, CPtrListLean*) override {}
  void OnItemChanged(void* item, int index, CPtrListLean* list) override { m_view.OnTypeChanged(item, index, list); }

 private:
  CQelDevView& m_view;
};

// --- Construction ---

CQelDevView::CQelDevView(CQelDevSettings* settings, const CString& windowClassName)
    : CFormView(kTemplateId),
      m_columns(std::make_unique<CListColumnArray>()),
      m_settings(settings),
      m_windowClassName(windowClassName),
      m_referenceObserver(std::make_unique<ReferenceObserver>(*this)),
      m_commands(std::make_unique<CDayViewCommands>(*this)),
      m_dialogCommands(std::make_unique<CDayViewDialogCommands>(*this)) {
  // The template must be registered before the form's window is created; the flag titles are
  // applied to columns that already exist.
  RegisterDayViewTemplate();
  BuildColumns();
  UpdateFlagColumnTitles();
  // The stored layout is loaded after every column exists, so stored widths and visibility
  // override the defaults in kColumns.
  m_columns->LoadFromRegistry(kColumnsKey, false);
  RegisterCommands();
}

// Detaches both observers so that neither the day list nor the reference lists call into a
// destroyed view.
CQelDevView::~CQelDevView() {
  ObserveReferenceLists(false);
  if (CJobListLean* dayList = DayList()) {
    dayList->RemoveObserver(this);
  }
}

void CQelDevView::ObserveReferenceLists(bool observe) {
  // Because of this guard, repeated calls are harmless: the observer is added at most once, and
  // the destructor may detach it even if it was never attached.
  if (m_observingReferenceLists == observe) {
    return;
  }
  m_observingReferenceLists = observe;
  for (CQelTypeListLean* list : {m_settings->GetWorkTypes(), m_settings->GetProjects(), m_settings->GetPersons(),
                                 m_settings->GetCollaborationTypes()}) {
    // A null list is skipped; the remaining lists are still attached or detached.
    if (list == nullptr) {
      continue;
    }
    if (observe) {
      list->AddObserver(m_referenceObserver.get());
    } else {
      list->RemoveObserver(m_referenceObserver.get());
    }
  }
}

void CQelDevView::BuildColumns() {
  for (const ColumnDefinition& column : kColumns) {
    m_columns->Add(new CListColumn(column.captionId, column.name, column.width, static_cast<int>(column.captionId), column.shown));
  }
}

// The commands on the rows and those that open a dialog live in classes of their own.
void CQelDevView::RegisterCommands() {
  // The lambdas hold a reference to the object owned by m_commands, so they are valid only while
  // the view exists.
  CDayViewCommands& commands = *m_commands;
  OnCommand(kIdInsertActivity, [&commands] { commands.OnInsertActivity(); });
  OnCommand(kIdSplitActivity, [&commands] { commands.OnSplitActivity(); });
  OnCommand(kIdResumeActivity, [&commands] { commands.OnResumeActivity(); });
  OnCommand(kIdDeleteActivity, [&commands] { commands.OnDeleteActivity(); });
  OnCommand(kIdCopyActivity, [&commands] { commands.OnCopyActivity(); });
  OnCommand(kIdPasteActivity, [&commands] { commands.OnPasteActivity(); });
  OnCommand(kIdReplaceActivity, [&commands] { commands.OnReplaceActivity(); });
  OnCommand(kIdUpdateEndTime, [&commands] { commands.OnUpdateEndTime(); });
  // The range is inclusive, and the handler receives the id so it can tell which flag was chosen.
  OnCommandRange(kIdFlag1, kIdFlag2, [&commands](UINT nID) { commands.OnToggleFlag(nID); });
  // The adjust-mode ids must be consecutive: UpdateAdjustModeButtons maps each id to the mode
  // given by its offset from kIdAdjustPrevious.
  OnCommandRange(kIdAdjustPrevious, kIdAdjustNone, [&commands](UINT nID) { commands.OnAdjustMode(nID); });
  OnCommand(kIdFitColumnWidths, [&commands] { commands.OnFitColumnWidths(); });
  RegisterDialogCommands();

  OnUpdateCommandUI(kIdInsertActivity, [&commands](CCmdUI* ui) { commands.OnUpdateInsertActivity(ui); });
  OnUpdateCommandUI(kIdSplitActivity, [&commands](CCmdUI* ui) { commands.OnUpdateSplitActivity(ui); });
  OnUpdateCommandUI(kIdResumeActivity, [&commands](CCmdUI* ui) { commands.OnUpdateResumeActivity(ui); });
  // Delete and copy share one enable rule: a row must be selected.
  OnUpdateCommandUI(kIdDeleteActivity, [&commands](CCmdUI* ui) { commands.OnUpdateRowSelected(ui); });
  OnUpdateCommandUI(kIdCopyActivity, [&commands](CCmdUI* ui) { commands.OnUpdateRowSelected(ui); });
  OnUpdateCommandUI(kIdPasteActivity, [&commands](CCmdUI* ui) { commands.OnUpdatePasteActivity(ui); });
  OnUpdateCommandUI(kIdReplaceActivity, [&commands](CCmdUI* ui) { commands.OnUpdateReplaceActivity(ui); });
  OnUpdateCommandUI(kIdUpdateEndTime, [&commands](CCmdUI* ui) { commands.OnUpdateUpdateEndTime(ui); });
  OnUpdateCommandUI(kIdProperties, [&commands](CCmdUI* ui) { commands.OnUpdateOneRowSelected(ui); });
  OnUpdateCommandUIRange(kIdFlag1, kIdFlag2, [&commands](CCmdUI* ui) { commands.OnUpdateFlag(ui); });
}

void CQelDevView::RegisterDialogCommands() {
  CDayViewDialogCommands& commands = *m_dialogCommands;
  OnCommand(kIdProperties, [&commands] { commands.OnProperties(); });
  OnCommand(CDayViewDialogCommands::kIdChooseColumns, [&commands] { commands.OnChooseColumns(); });
  OnCommand(CDayViewDialogCommands::kIdManageWorkTypes, [&commands] { commands.OnManageWorkTypes(); });
  OnCommand(CDayViewDialogCommands::kIdManageProjects, [&commands] { commands.OnManageProjects(); });
  OnCommand(CDayViewDialogCommands::kIdManagePersons, [&commands] { commands.OnManagePersons(); });
  OnCommand(CDayViewDialogCommands::kIdManageHourlyRates, [&commands] { commands.OnManageHourlyRates(); });
  // Every WM_NOTIFY reaching the view goes to the dialog commands; a null lParam is ignored, and
  // the message always returns 0.
  OnMessage(WM_NOTIFY, [&commands](WPARAM, LPARAM lParam) -> LRESULT {
    if (lParam != 0) {
      commands.OnListNotify(*reinterpret_cast<const NMHDR*>(lParam));
    }
    return 0;
  });
}

// Null when the view has no document or the document is not a CQelDevDoc; every caller checks for
// this.
CQelDevDoc* CQelDevView::GetDocument() const { return dynamic_cast<CQelDevDoc*>(CView::GetDocument()); }

BOOL CQelDevView::ExecuteCommand(std::unique_ptr<CCommand> command) {
  CQelDevDoc* document = GetDocument();
  // Without a document the command is not run; it is destroyed with its unique_ptr, and FALSE is
  // returned.
  return document != nullptr ? document->ExecuteCommand(std::move(command)) : FALSE;
}

BOOL CQelDevView::PreCreateWindow(CREATESTRUCT& cs) {
  // An empty name keeps the window class the base class would choose.
  if (!m_windowClassName.IsEmpty()) {
    cs.lpszClass = m_windowClassName;
  }
  return CFormView::PreCreateWindow(cs);
}

void CQelDevView::DoDataExchange(CDataExchange* pDX) {
  CFormView::DoDataExchange(pDX);
  DDX_Control(pDX, static_cast<int>(kIdList), m_list);
  DDX_Control(pDX, static_cast<int>(kIdTotalLine), m_totalLine);
  DDX_Control(pDX, static_cast<int>(kIdHeaderPlace), m_headerPlace);
}

void CQelDevView::OnInitialUpdate() {
  CFormView::OnInitialUpdate();
  m_list.EnableOwnerDraw(TRUE);
  CQelDevListCtrl::SetRowHeightSource(m_settings);
  m_columns->FillHeader(m_list);
  RECT client{};
  GetClientRect(&client);
  RepositionControls(client.right - client.left, client.bottom - client.top);
  // m_observingDayList keeps the view from being added twice if OnInitialUpdate runs again;
  // AddOwner makes the view the owner whose colours and tap handling are defined further down.
  if (CJobListLean* dayList = DayList(); dayList != nullptr && !m_observingDayList) {
    dayList->AddObserver(this);
    m_list.AddOwner(this);
    m_observingDayList = TRUE;
  }
  // Not before: the lists are read while the windows are built, and waited for here.
  ObserveReferenceLists(true);
  // The widest texts are measured before the rows are filled, so automatic fitting has them from
  // the first fill.
  UpdateWidestTexts();
  FillList();
  // Starts at the normal rate; the slow rate is only set by the kHintDayChangeSlow hint.
  StartTimer(kTickMs);
  UpdateTotalLabel();
}

void CQelDevView::OnSize(UINT nType, int cx, int cy) {
  CFormView::OnSize(nType, cx, cy);
  RepositionControls(cx, cy);
}

void CQelDevView::OnDestroy() {
  // The timer is stopped first, so OnTimer cannot update controls that are being destroyed.
  KillTimer(kTimerId);
  m_timerId = 0;
  // The layout is saved only when the list has rows; an empty day leaves the stored layout as it
  // was.
  if (RowCount() > 0) {
    SaveColumnLayout();
  }
  // The settings go with the program; a list made after that must not ask them.
  if (CQelDevListCtrl::GetRowHeightSource() == m_settings) {
    CQelDevListCtrl::SetRowHeightSource(nullptr);
  }
  CFormView::OnDestroy();
}

// --- Rows and totals ---

CJobListLean* CQelDevView::DayList() const {
  CQelDevDoc* document = GetDocument();
  return document != nullptr ? document->GetJobList() : nullptr;
}

bool CQelDevView::IsDayList(const CPtrListLean* list) const { return list != nullptr && list == DayList(); }

CJobLean* CQelDevView::RowJob(int row) const {
  // An out-of-range row gives null, including the -1 that GetSelectedRow returns when nothing is
  // selected.
  if (row < 0 || row >= RowCount()) {
    return nullptr;
  }
  // The item data holds the job pointer that FillRow stored.
  return reinterpret_cast<CJobLean*>(m_list.GetItemData(row));
}

// Zero before the list window exists, so the loops that use it do nothing then.
int CQelDevView::RowCount() const { return m_list.GetSafeHwnd() != nullptr ? m_list.GetItemCount() : 0; }

void CQelDevView::DeleteAllRows() {
  if (m_list.GetSafeHwnd() != nullptr) {
    m_list.DeleteAllItems();
  }
}

// Rows are rebuilt in day-list order, so row index equals list index; the notification handlers
// below rely on this when they use the list's index as a row.
void CQelDevView::FillList() {
  DeleteAllRows();
  if (CJobListLean* dayList = DayList(); dayList != nullptr && m_list.GetSafeHwnd() != nullptr) {
    for (int index = 0; index < dayList->GetCount(); ++index) {
      m_list.InsertItem(index, u"");
      FillRow(index, dayList->GetAt(index));
    }
  }
  // The total is recomputed after the rows exist, because RecalcDayTotal reads the jobs through
  // the rows' item data.
  RecalcDayTotal();
  UpdateTotalLabel();
  InvalidateHeader();
  AutoFitWhenWanted();
}

void CQelDevView::InsertRow(CJobLean* job, int index, BOOL ensureVisible) {
  if (m_list.GetSafeHwnd() == nullptr) {
    return;
  }
  // An out-of-range index appends: with 5 rows, both -1 and 7 insert at row 5.
  if (index < 0 || index > RowCount()) {
    index = RowCount();
  }
  const int row = m_list.InsertItem(index, u"");
  // A failed insert returns a negative row, and the row is then left unfilled.
  if (row < 0) {
    return;
  }
  FillRow(row, job);
  if (ensureVisible) {
    m_list.EnsureVisible(row, FALSE);
  }
}

void CQelDevView::FillRow(int row, CJobLean* job) {
  if (job == nullptr || row < 0 || row >= RowCount()) {
    return;
  }
  const CDayRowTexts texts(*job, *m_settings);
  // n counts shown columns until GetShownColumn returns null, and each cell's text is chosen by
  // that column's id, so hidden columns take no cell.
  for (int n = 0;; ++n) {
    const CListColumn* column = m_columns->GetShownColumn(n);
    if (column == nullptr) {
      break;
    }
    m_list.SetItemText(row, n, texts.GetText(column->GetId()));
  }
  // RowJob, RecalcDayTotal and GetItemColors read the job back from this item data.
  m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(job));
  // Only the label is refreshed here; m_dayTotal keeps its old sum until RecalcDayTotal runs.
  UpdateTotalLabel();
}

void CQelDevView::RecalcDayTotal() {
  // Adds up the seconds of the finished jobs that CountsInTotal accepts. For example, 8:00 to 9:30
  // and 10:00 to 10:45 give 5400 + 2700 = 8100. A running job contributes only its start time.
  m_dayTotal = 0;
  m_running = FALSE;
  for (int row = 0; row < RowCount(); ++row) {
    const CJobLean* job = RowJob(row);
    if (job == nullptr || !CDayRowTexts::CountsInTotal(*job, m_settings->GetWorkTypes())) {
      continue;
    }
    // If several counted rows are running, the start of the last one is kept.
    if (job->IsRunning()) {
      m_running = TRUE;
      m_runningStart = job->GetStart();
    } else {
      m_dayTotal += SecondsBetween(job->GetStart(), job->GetEnd());
    }
  }
}

LONGLONG CQelDevView::GetShownTotal() const {
  if (!m_running) {
    return m_dayTotal;
  }
  FILETIME now{};
  GetNowAsFileTime(now, false, false);
  return m_dayTotal + SecondsBetween(m_runningStart, now);
}

void CQelDevView::UpdateTotalLabel() {
  if (m_totalLine.GetSafeHwnd() == nullptr) {
    return;
  }
  // A day that could not be read has no total: its place says so.
  if (const CQelDevDoc* document = GetDocument(); document != nullptr && document->GetDayReadError() != ERROR_SUCCESS) {
    m_totalLine.SetWindowText(WriteFailureNotice::UnreadableDayText(document->GetDayReadError()));
    return;
  }
  CString text;
  text.LoadString(kIdsTotal);
  text += kTotalSeparator;
  text += CDayRowTexts::FormatDuration(GetShownTotal(), *m_settings);
  m_totalLine.SetWindowText(text);
}

void CQelDevView::RefreshTotal() {
  RecalcDayTotal();
  UpdateTotalLabel();
  // The fit is deferred and merged, so many changes in one turn of the event loop cause one fit.
  RunOnceSoon(m_fitPending, &CQelDevView::AutoFitWhenWanted);
}

void CQelDevView::AutoFitWhenWanted() {
  // With automatic optimisation, all widths are fitted, but only when there are rows and the list
  // is ready; without it, only columns that have no width are fitted, and only when the list is
  // ready.
  if (m_settings->GetAutoOptimizeColumnWidths()) {
    FitWidthsIfPossible();
  } else if (m_listReady && m_list.GetSafeHwnd() != nullptr) {
    m_columns->FitUnsizedWidths(m_list, kFixedColumnWidth);
  }
}

void CQelDevView::FitWidthsIfPossible() {
  if (RowCount() > 0 && m_listReady) {
    m_columns->AutoFitWidths(m_list, kFixedColumnWidth);
  }
}

void CQelDevView::UpdateWidestTexts() {
  // Only these three columns get a widest text; it depends on the format settings, so
  // kHintFormatsChanged measures it again.
  for (const int id : {CDayRowTexts::kColStart, CDayRowTexts::kColEnd, CDayRowTexts::kColDuration}) {
    CListColumn* column = m_columns->FindById(id);
    if (column == nullptr) {
      continue;
    }
    CString widest;
    for (const CString& text : CDayRowTexts::WidestTexts(id, *m_settings)) {
      // Each candidate is compared by its measured width; on a tie the earlier text stays.
      if (m_list.MeasureText(text) > m_list.MeasureText(widest)) {
        widest = text;
      }
    }
    column->SetWidestText(CStringLean(widest.GetString()));
  }
}

void CQelDevView::SaveColumnLayout() {
  if (m_list.GetSafeHwnd() != nullptr) {
    m_columns->SaveToRegistry(m_list, kColumnsKey, false);
  }
}

void CQelDevView::RebuildColumns() {
  // The rows go before the header is refilled, because their cells are indexed by shown column;
  // FillList then writes them again.
  DeleteAllRows();
  if (m_list.GetSafeHwnd() != nullptr) {
    m_columns->FillHeader(m_list);
  }
  FillList();
  // Saved afterwards, so the new captions and layout are the ones stored.
  SaveColumnLayout();
}

void CQelDevView::UpdateFlagColumnTitles() {
  // Index 0 names kColFlag1 and index 1 names kColFlag2; a flag column that is not found is
  // skipped.
  for (int index = 0; index < 2; ++index) {
    CString name;
    m_settings->GetFlagName(name, index);
    if (CListColumn* column = m_columns->FindById(index == 0 ? CDayRowTexts::kColFlag1 : CDayRowTexts::kColFlag2)) {
      column->SetCaption(CStringLean(name.GetString()));
    }
  }
}

// --- Layout and painting ---

int CQelDevView::StripHeight() const {
  const QWidget* place = m_headerPlace.GetWidget();
  const QFontMetrics metrics(place != nullptr ? place->font() : QFont());
  // The height of the header strip and of the total strip: the font's line height plus 10, so a
  // 16-pixel font gives 26.
  return metrics.height() + 10;
}

CQelDevMainWnd* CQelDevView::GetMainFrame() const { return dynamic_cast<CQelDevMainWnd*>(GetParentFrame()); }

int CQelDevView::BottomBarsHeight() const {
  CQelDevMainWnd* frame = GetMainFrame();
  // Zero when the view is not inside a CQelDevMainWnd.
  return frame != nullptr ? frame->GetBottomBarStack().GetTotalHeight() : 0;
}

void CQelDevView::RepositionControls(int cx, int cy) {
  if (m_list.GetSafeHwnd() == nullptr) {
    return;
  }
  const int c = StripHeight();
  const int b = BottomBarsHeight();
  // The view's height is split into the header strip, the list, the total strip and the bottom
  // bars: with cy 400, c 26 and b 40, the list is 308 high, starts at y 26, and the total strip
  // begins at 334. The list height never goes below 0.
  const int listHeight = std::max(0, cy - 2 * c - b);
  // The x of -1 and the width of cx + 2 put the list's side borders just outside the view.
  m_list.MoveWindow(-1, c, cx + 2, listHeight);
  if (m_headerPlace.GetSafeHwnd() != nullptr) {
    // The header place is inset 6 pixels at each side and 3 at the top, and is c - 8 high.
    m_headerPlace.MoveWindow(6, 3, std::max(0, cx - 12), c - 8);
  }
  if (m_totalLine.GetSafeHwnd() != nullptr) {
    const QWidget* label = m_totalLine.GetWidget();
    // The label is at most c high and is centred in the lower strip: with c 26 and h 18 its top is
    // 26 + 308 + 4 = 338.
    const int h = std::min(c, QFontMetrics(label->font()).height() + 2);
    m_totalLine.MoveWindow(3, c + listHeight + (c - h) / 2, std::max(0, cx - 3), h);
  }
}

void CQelDevView::InvalidateHeader() {
  if (GetSafeHwnd() == nullptr) {
    return;
  }
  RECT client{};
  GetClientRect(&client);
  // Only the header strip is repainted, so a new day does not redraw the list.
  const RECT header{0, 0, client.right, StripHeight()};
  InvalidateRect(&header, TRUE);
}

void CQelDevView::OnPaint() {
  CQelDevDoc* document = GetDocument();
  QWidget* widget = GetWidget();
  if (document == nullptr || widget == nullptr || m_headerPlace.GetSafeHwnd() == nullptr) {
    return;
  }
  // The document's day is formatted with the date format from the settings.
  const CStringLean day = FormatDate(document->GetLocalDay(), true, static_cast<int>(m_settings->GetDateFormat()));
  QPainter painter(widget);
  // Made for this paint only.
  const std::optional<QFont> font = CQelDevPropBase::CreatePageHeaderFont(&painter, TRUE, FALSE);
  // When no font was made, null is passed in its place.
  CQelDevPropBase::PaintPageHeader(this, &painter, &m_headerPlace, font ? &*font : nullptr, CString(day.GetBuffer()));
}

// --- Timer ---

void CQelDevView::StartTimer(UINT intervalMs) {
  // SetTimer with the same id replaces any running timer; m_timerInterval records the active rate
  // for OnTimer.
  m_timerId = SetTimer(kTimerId, intervalMs);
  m_timerInterval = intervalMs;
}

void CQelDevView::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kTimerId) {
    // The slow rate lasts for a single tick: the first slow tick switches back to kTickMs.
    if (m_timerInterval == kSlowTickMs) {
      KillTimer(kTimerId);
      StartTimer(kTickMs);
    }
    ++m_tickCount;
    UpdateTotalLabel();
    // Day navigation is updated only on every kNavigationTicks-th tick.
    if (m_tickCount % kNavigationTicks == 0) {
      if (CQelDevDoc* document = GetDocument()) {
        document->UpdateDayNavigation();
      }
    }
  }
  // The base class gets every timer event, including ids other than kTimerId.
  CFormView::OnTimer(nIDEvent);
}

// --- Messages and hints ---

LRESULT CQelDevView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // When the activities change, the document reloads the day.
  if (message == kMsgActivitiesChanged) {
    const qel::MethodTrace trace("CQelDevView::WindowProc");
    if (CQelDevDoc* document = GetDocument()) {
      document->Reload(TRUE);
    }
    return 0;
  }
  if (message == kMsgReferenceDataChanged) {
    const qel::MethodTrace trace("CQelDevView::WindowProc");
    // If the reload fails, the user is told with the read error; the rows are refilled either way,
    // so their texts match the types now loaded.
    if (!m_settings->ReloadTypes(GetDocument())) {
      WriteFailureNotice::TellUnreadReferenceData(GetSafeHwnd(), kIdsReferenceDataNotReloaded,
                                                  m_settings->GetTypesReadError());
    }
    FillList();
    return 0;
  }
  return CFormView::WindowProc(message, wParam, lParam);
}

void CQelDevView::OnUpdate(CView* /*pSender*/, LPARAM lHint, CObject* /*pHint*/) {
  switch (lHint) {
    case CQelDevDoc::kHintSystemSettingsChanged: {
      RECT client{};
      GetClientRect(&client);
      RepositionControls(client.right - client.left, client.bottom - client.top);
      break;
    }
    case CQelDevDoc::kHintFormatsChanged:
      UpdateWidestTexts();
      FillList();
      UpdateTotalLabel();
      // Also returns the timer to the normal rate after a slow-rate hint.
      StartTimer(kTickMs);
      break;
    case CQelDevDoc::kHintDayLoaded:
      InvalidateHeader();
      break;
    case CQelDevDoc::kHintDayChangeSlow:
      StartTimer(kSlowTickMs);
      break;
    case CQelDevDoc::kHintFlagNamesChanged:
      UpdateFlagColumnTitles();
      // The titles are set first, so the rebuilt header shows the new names.
      RebuildColumns();
      break;
    case CQelDevDoc::kHintOptimizeColumns:
      if (m_settings->GetAutoOptimizeColumnWidths()) {
        FitWidthsIfPossible();
      }
      break;
    case CQelDevDoc::kHintDayChangeBegin:
      if (m_list.GetSafeHwnd() != nullptr) {
        // Redraw stays off and m_listReady stays false while the day is swapped, so no fit runs on
        // a half-filled list; the end hint turns redraw back on and fits once.
        m_list.SetRedraw(FALSE);
        m_listReady = FALSE;
      }
      break;
    case CQelDevDoc::kHintDayChangeEnd:
      if (m_list.GetSafeHwnd() != nullptr) {
        m_list.SetRedraw(TRUE);
        m_listReady = TRUE;
        AutoFitWhenWanted();
        UpdateTotalLabel();
      }
      break;
    case CQelDevDoc::kHintAdjustModeChanged:
      UpdateAdjustModeButtons();
      break;
    case CQelDevDoc::kHintNewActivityAppended:
      // Selects the last row; with no rows, SelectRow ignores -1.
      SelectRow(RowCount() - 1);
      break;
    default:
      break;
  }
}

// --- The day list's notifications ---

void CQelDevView::OnItemInserted(void* item, int index, CPtrListLean* list) {
  // Notifications about any list other than the document's day list are ignored.
  if (!IsDayList(list)) {
    return;
  }
  // Inside a bulk update a row is added without scrolling to it or refreshing the total;
  // OnEndUpdate refreshes once.
  InsertRow(static_cast<CJobLean*>(item), index, !m_bulkUpdate);
  if (!m_bulkUpdate) {
    RefreshTotal();
  }
}

void CQelDevView::OnItemReplaced(void* item, int index, CPtrListLean* list) {
  if (!IsDayList(list)) {
    return;
  }
  // The list's index is used as the row; FillRow ignores an index outside the rows.
  FillRow(index, static_cast<CJobLean*>(item));
  if (!m_bulkUpdate) {
    RefreshTotal();
  }
}

void CQelDevView::OnItemRemoved(void* /*item*/, int index, CPtrListLean* list) {
  if (!IsDayList(list)) {
    return;
  }
  if (index >= 0 && index < RowCount()) {
    m_list.DeleteItem(index);
  }
  if (!m_bulkUpdate) {
    RefreshTotal();
  }
}

void CQelDevView::OnAllRemoved(CPtrListLean* list) {
  if (IsDayList(list)) {
    DeleteAllRows();
  }
}

void CQelDevView::OnBeginUpdate(int /*hint*/, CPtrListLean* list) {
  if (IsDayList(list)) {
    m_bulkUpdate = TRUE;
  }
}

void CQelDevView::OnEndUpdate(int /*hint*/, CPtrListLean* list) {
  if (!IsDayList(list)) {
    return;
  }
  m_bulkUpdate = FALSE;
  // One total refresh covers the whole bulk update.
  RefreshTotal();
}

void CQelDevView::OnItemChanged(void* item, int index, CPtrListLean* list) {
  if (!IsDayList(list)) {
    return;
  }
  FillRow(index, static_cast<CJobLean*>(item));
  // Unlike a replace, a change refreshes the total even inside a bulk update.
  RefreshTotal();
}

void CQelDevView::OnTypeChanged(void* item, int /*index*/, CPtrListLean* list) {
  // kind stays 0 for a list that is not one of the four, and the function then returns.
  int kind = 0;
  if (list == m_settings->GetWorkTypes()) {
    kind = CQelTypeLean::kKindWorkType;
  } else if (list == m_settings->GetProjects()) {
    kind = CQelTypeLean::kKindProject;
  } else if (list == m_settings->GetPersons()) {
    kind = CQelTypeLean::kKindPerson;
  } else if (list == m_settings->GetCollaborationTypes()) {
    kind = CQelTypeLean::kKindCollaborationType;
  }
  const auto* type = static_cast<const CQelTypeLean*>(item);
  CJobListLean* dayList = DayList();
  if (kind == 0 || type == nullptr || dayList == nullptr) {
    return;
  }
  const CStringLean id = type->GetId();
  bool refilled = false;
  // Bounded by both counts, so a mismatch between list and rows never indexes past either.
  for (int index = 0; index < dayList->GetCount() && index < RowCount(); ++index) {
    CJobLean* job = dayList->GetAt(index);
    if (job != nullptr && CDayRowTexts::DependsOn(*job, kind, id, m_settings->GetProjects())) {
      FillRow(index, job);
      refilled = true;
    }
  }
  if (kind == CQelTypeLean::kKindWorkType) {
    // Whether a type is billable decides what the total counts.
    RecalcDayTotal();
    UpdateTotalLabel();
  }
  if (refilled) {
    m_list.Invalidate();  // the rows' colours follow the references too
  }
}

void CQelDevView::RefreshRowsSoon() { RunOnceSoon(m_refreshPending, &CQelDevView::RefreshRows); }

void CQelDevView::RunOnceSoon(BOOL& pending, void (CQelDevView::*work)()) {
  if (GetWidget() == nullptr || pending) {
    return;  // without a window the first fill reads the lists as they stand then
  }
  // Once for every change of one turn of the event loop (a reload brings many). The call goes
  // with the view: its window may outlive it.
  pending = TRUE;
  QMetaObject::invokeMethod(
      &m_queuedWork,
      [this, &pending, work] {
        // pending is cleared before the work runs, so a request made by the work itself is queued
        // anew.
        pending = FALSE;
        (this->*work)();
      },
      Qt::QueuedConnection);
}

void CQelDevView::RefreshRows() {
  CJobListLean* dayList = DayList();
  // Rows are refilled in place, not rebuilt, so the row count and selection are unchanged.
  for (int index = 0; dayList != nullptr && index < dayList->GetCount() && index < RowCount(); ++index) {
    FillRow(index, dayList->GetAt(index));
  }
  RecalcDayTotal();
  UpdateTotalLabel();
  m_list.Invalidate();
}

// --- The list control's owner ---

void CQelDevView::GetItemColors(int nRow, BOOL bSelected, COLORREF& crBackground, COLORREF& /*crText*/) {
  const CJobLean* job = RowJob(nRow);
  // Selected rows and rows without a job keep the colours passed in; so does a row whose texts
  // report no background.
  if (bSelected || job == nullptr) {
    return;
  }
  COLORREF background = 0;
  if (CDayRowTexts(*job, *m_settings).GetBackground(background)) {
    crBackground = background;
  }
}

void CQelDevView::OnChar(UINT /*nChar*/, UINT /*nRepCnt*/, UINT /*nFlags*/, CQelDevListCtrl* /*pListCtrl*/) {}

BOOL CQelDevView::DrawCellText(int /*nRow*/, int /*nColumn*/, QPainter* /*pDC*/, const RECT& /*rcText*/,
                               const CString& /*strText*/) {
  return FALSE;
}

void CQelDevView::OnTapAndHold(int x, int y, int /*nRow*/) {
  POINT point{x, y};
  // The tap is given in list client coordinates; TrackPopupMenu needs screen coordinates.
  m_list.ClientToScreen(&point);
  CMenu menu;
  if (!menu.LoadMenu(kContextMenuId)) {
    return;
  }
  if (CMenu* popup = menu.GetSubMenu(0)) {
    CWnd* owner = GetParentFrame();
    // The menu's commands go to the parent frame, or to the view when there is none.
    popup->TrackPopupMenu(TPM_LEFTALIGN, point.x, point.y, owner != nullptr ? owner : this);
  }
}

// --- Rows for the commands ---

int CQelDevView::GetSelectedRow() const {
  // Searching from -1 starts at the first row; the result is the first selected row, or -1.
  return m_list.GetSafeHwnd() != nullptr ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1;
}

void CQelDevView::SelectRow(int row) {
  if (row >= 0 && row < RowCount()) {
    // Clearing the selection of every row first (-1) leaves exactly one row selected and focused.
    m_list.SetItemState(-1, 0, LVIS_SELECTED);
    m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(row, FALSE);
  }
}

void CQelDevView::UpdateAdjustModeButtons() {
  CQelDevMainWnd* frame = GetMainFrame();
  if (frame == nullptr) {
    return;
  }
  const int mode = m_settings->GetAdjustMode();
  // A button is checked when its offset from kIdAdjustPrevious equals the mode: mode 1 checks
  // kIdAdjustPrevious + 1.
  for (UINT id = kIdAdjustPrevious; id <= kIdAdjustNone; ++id) {
    frame->CheckToolbarButton(id, static_cast<int>(id - kIdAdjustPrevious) == mode);
  }
}
