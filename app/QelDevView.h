#pragma once
// The day view: the single view of the program's document. It shows the document's current day
// as a report list, one row per activity in the day list's order, under a header strip that
// names the day and above a total line (for a day that could not be read: why). It follows the day list (rows inserted, refilled and
// removed as the list reports), refills the rows that use a reference item when that item
// changes, refreshes the total every second while an activity runs, and carries the commands
// that act on the day's rows (CDayViewCommands) and those that open a dialog
// (CDayViewDialogCommands). Menu-bar, toolbar and context-menu commands reach it first.

#include <QObject>

#include <memory>

#include "QelCommon/ListLeanObserver.h"
#include "QelCommon/StringLean.h"
#include "app/commands/CommandSink.h"
#include "app/controls/ListCtrlOwner.h"
#include "app/controls/QelDevListCtrl.h"
#include "framework/FormView.h"
#include "wince/WinCETypes.h"

class CDayViewCommands;
class CDayViewDialogCommands;
class CJobLean;
class CJobListLean;
class CListColumnArray;
class CQelDevDoc;
class CQelDevMainWnd;
class CQelDevSettings;

class CQelDevView : public CFormView, public CCommandSink, public CListLeanObserver, public CListCtrlOwner {
 public:
  // The view's dialog template and its controls.
  static constexpr UINT kTemplateId = 101;
  static constexpr UINT kIdList = 1000;
  static constexpr UINT kIdTotalLine = 65044;
  static constexpr UINT kIdHeaderPlace = 65045;

  // Messages from other processes (posted here by the main frame).
  static constexpr UINT kMsgActivitiesChanged = WM_USER + 102;
  static constexpr UINT kMsgReferenceDataChanged = WM_USER + 103;

  // The one timer.
  static constexpr UINT_PTR kTimerId = 1;
  static constexpr UINT kTickMs = 1000;
  static constexpr UINT kSlowTickMs = 3000;
  // Every this many ticks the day navigation is looked at again.
  static constexpr UINT kNavigationTicks = 60;

  // Commands of the view.
  static constexpr UINT kIdInsertActivity = 32867;
  static constexpr UINT kIdSplitActivity = 32874;
  static constexpr UINT kIdResumeActivity = 32801;
  static constexpr UINT kIdDeleteActivity = 32783;
  static constexpr UINT kIdCopyActivity = 32868;
  static constexpr UINT kIdPasteActivity = 32869;
  static constexpr UINT kIdReplaceActivity = 32870;
  static constexpr UINT kIdUpdateEndTime = 32793;
  static constexpr UINT kIdProperties = 32794;
  static constexpr UINT kIdFlag1 = 32858;
  static constexpr UINT kIdFlag2 = 32859;
  static constexpr UINT kIdAdjustPrevious = 1095;
  static constexpr UINT kIdAdjustNext = 1096;
  static constexpr UINT kIdAdjustNone = 1097;
  static constexpr UINT kIdFitColumnWidths = 32802;

  // The context menu: popup 0 ("DayViewList") of menu 134.
  static constexpr UINT kContextMenuId = 134;

  // Where the column layout lives, below HKEY_LOCAL_MACHINE.
  static constexpr WCHAR kColumnsKey[] = u"SOFTWARE\\Quellorax\\QelDev\\DayView\\ActivityList";
  static constexpr int kColumnCount = 19;
  // The width fitting gives fixed columns.
  static constexpr int kFixedColumnWidth = 20;

  // The settings must outlive the view. A window class name that is not empty is the class the
  // view's window is created with (the application's).
  explicit CQelDevView(CQelDevSettings* settings, const CString& windowClassName = CString());
  ~CQelDevView() override;

  CQelDevDoc* GetDocument() const;
  CQelDevListCtrl& GetListCtrl() { return m_list; }
  CListColumnArray& GetColumns() { return *m_columns; }
  CQelDevSettings* GetSettings() const { return m_settings; }

  // The command sink: hands the command to the document (refused without a document).
  BOOL ExecuteCommand(std::unique_ptr<CCommand> command) override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Rows and totals.
  void FillList();
  // index -1 appends.
  void InsertRow(CJobLean* job, int index, BOOL ensureVisible);
  void FillRow(int row, CJobLean* job);
  void RecalcDayTotal();
  void UpdateTotalLabel();
  void RepositionControls(int cx, int cy);
  void InvalidateHeader();
  void UpdateFlagColumnTitles();
  // Checks the toolbar button of the settings' hour-adjustment mode and clears the other two.
  void UpdateAdjustModeButtons();

  // The finished activities' seconds that count (not the running one's).
  LONGLONG GetDayTotal() const { return m_dayTotal; }
  // The total the total line shows: the day total plus the running activity's seconds so far.
  LONGLONG GetShownTotal() const;
  BOOL IsListReady() const { return m_listReady; }
  // The recorded timer interval (ms) and the ticks so far.
  UINT GetTimerInterval() const { return m_timerInterval; }
  UINT GetTimerTicks() const { return m_tickCount; }
  // The first selected row, or -1.
  int GetSelectedRow() const;
  // Makes the row the only selected one and scrolls it into view; nothing for a row outside
  // the list.
  void SelectRow(int row);
  int RowCount() const;
  // The activity of a row, or null.
  CJobLean* RowJob(int row) const;
  // After the column set changed: the header and the rows again, and the layout saved.
  void RebuildColumns();
  // Fits the column widths when the list has rows and is ready; a time or duration column
  // stays wide enough for the widest text its format shows.
  void FitWidthsIfPossible();

  // The day list's notifications.
  void OnItemInserted(void* item, int index, CPtrListLean* list) override;
  void OnItemReplaced(void* item, int index, CPtrListLean* list) override;
  void OnItemRemoved(void* item, int index, CPtrListLean* list) override;
  void OnAllRemoved(CPtrListLean* list) override;
  void OnBeginUpdate(int hint, CPtrListLean* list) override;
  void OnEndUpdate(int hint, CPtrListLean* list) override;
  void OnItemChanged(void* item, int index, CPtrListLean* list) override;
  // A reference item of one of the four lists the rows show changed: the rows that show it
  // (for a project, also those of its descendants) are filled again.
  void OnTypeChanged(void* item, int index, CPtrListLean* list);
  // Every row's texts and colour again from the reference data as it stands (after a
  // management dialog, which may also have changed the projects' separator).
  void RefreshRows();
  // RefreshRows once the event loop turns: after a reference item came or went.
  void RefreshRowsSoon();

  // The list control's owner.
  void GetItemColors(int nRow, BOOL bSelected, COLORREF& crBackground, COLORREF& crText) override;
  void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags, CQelDevListCtrl* pListCtrl) override;
  BOOL DrawCellText(int nRow, int nColumn, QPainter* pDC, const RECT& rcText, const CString& strText) override;
  // The context menu at the point, routed like the menu bar's commands.
  void OnTapAndHold(int x, int y, int nRow) override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnDestroy() override;
  void OnPaint() override;
  void OnTimer(UINT_PTR nIDEvent) override;

 private:
  class ReferenceObserver;

  void RegisterCommands();
  void RegisterDialogCommands();
  void BuildColumns();
  // Starts or ends the observation of the reference lists the rows show (once each).
  void ObserveReferenceLists(bool observe);
  CJobListLean* DayList() const;
  bool IsDayList(const CPtrListLean* list) const;
  void DeleteAllRows();
  // RecalcDayTotal, UpdateTotalLabel, and the width fitting once the event loop turns.
  void RefreshTotal();
  // Runs work once the event loop turns, once for all the calls of that turn; pending is set
  // meanwhile. Nothing without a window.
  void RunOnceSoon(BOOL& pending, void (CQelDevView::*work)());
  // While the list is ready: every column fitted when the settings ask for it, else the
  // columns the user has not sized.
  void AutoFitWhenWanted();
  // The widest texts of the time and duration columns in the settings' formats: at the first
  // fill and whenever the formats change.
  void UpdateWidestTexts();
  void SaveColumnLayout();
  void StartTimer(UINT intervalMs);
  // Height of the header strip (and of the strip that holds the total line).
  int StripHeight() const;
  int BottomBarsHeight() const;
  // The program's main frame, or null while the view sits in another frame.
  CQelDevMainWnd* GetMainFrame() const;

  CWnd m_totalLine;
  CWnd m_headerPlace;
  CQelDevListCtrl m_list;
  BOOL m_bulkUpdate = FALSE;
  BOOL m_refreshPending = FALSE;
  BOOL m_fitPending = FALSE;
  QObject m_queuedWork;  // the context of the calls RunOnceSoon queues
  BOOL m_listReady = TRUE;
  std::unique_ptr<CListColumnArray> m_columns;
  BOOL m_running = FALSE;
  FILETIME m_runningStart{};
  LONGLONG m_dayTotal = 0;
  UINT_PTR m_timerId = 0;
  UINT m_tickCount = 0;
  UINT m_timerInterval = kTickMs;
  CQelDevSettings* m_settings;
  CString m_windowClassName;
  std::unique_ptr<ReferenceObserver> m_referenceObserver;
  std::unique_ptr<CDayViewCommands> m_commands;
  std::unique_ptr<CDayViewDialogCommands> m_dialogCommands;
  BOOL m_observingDayList = FALSE;
  bool m_observingReferenceLists = false;
};
