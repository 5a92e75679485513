#pragma once
// The favourites dialog: the favourite activities, one tab per favourite category, in their
// positions. In pick mode ("Nouvelle activité favorite") one tap on a favourite closes the
// dialog and hands that favourite and the tab's current project to the caller, which starts a
// new activity from it; separator favourites are not listed there, and a tab may offer a
// current project in a drop-down list above its favourites. In manage mode ("Gestion des
// activités favorites") favourites are added, deleted, copied and edited; every change is an
// undoable command handed to the command sink, and adding and deleting keep the tab's
// positions gapless (see app/commands/FavoriteCommands.h).
//
// The favourites list and database are the document's; the dialog reads them again when the
// favourites changed outside the program while it is open (WM_USER+101).

#include <memory>
#include <vector>

#include "app/QelDevDlgBase.h"
#include "app/controls/ListCtrlOwner.h"
#include "app/controls/QelDevListCtrl.h"
#include "app/dialogs/FavoriteTabs.h"
#include "QelCommon/StringLean.h"

class CCommandSink;
class CJob;
class CJobDatabase;
class CJobLean;
class CJobListLean;
class CListColumnArray;
class CProjectEntryModel;
class CQelDevSettings;
class CQelTypeLean;
class QComboBox;
class QString;
class QTabBar;

class CDlgSelFavAct : public CQelDevDlgBase, public CListCtrlOwner {
 public:
  static constexpr UINT IDD = 131;
  enum Mode { kModePick = 0, kModeManage = 1 };

  // Commands.
  static constexpr UINT kCmdAdd = 32854;
  static constexpr UINT kCmdDelete = 32855;
  static constexpr UINT kCmdCopy = 32875;
  static constexpr UINT kCmdProperties = 32856;
  static constexpr UINT kCmdCurrentProject = 32892;
  // Menu bars and toolbar.
  static constexpr UINT kManageMenuBarId = 152;
  static constexpr UINT kPickMenuBarId = 154;
  static constexpr UINT kToolbarId = 2040;

  // Controls.
  static constexpr int kHeaderStatic = 1003;
  static constexpr int kProjectLabel = 1100;
  static constexpr int kProjectList = 1098;
  static constexpr int kListLabel = 1088;
  static constexpr int kList = 1001;
  static constexpr int kTabs = 1058;

  // Below HKEY_LOCAL_MACHINE; the current tab is its "DefaultTabIndex".
  static constexpr WCHAR kKeyPath[] = u"SOFTWARE\\Quellorax\\QelDev\\DlgSelFavAct";

  // The favourites list (sorted here by start) and database are the caller's and must outlive
  // the dialog.
  CDlgSelFavAct(CCommandSink* sink, int mode, CJobListLean* favorites, CJobDatabase* database,
                CQelDevSettings* settings, CWnd* parent);
  ~CDlgSelFavAct() override;

  // The favourite tapped in pick mode (a favourite of the list), or null.
  CJobLean* GetChosenFavorite() const { return m_chosen; }
  // The current tab's current project id without the kind prefix of a short legacy id; empty
  // when the tab offers no current project.
  CStringLean GetCurrentProjectId() const;

  int GetCurrentTab() const { return m_currentTab; }
  const CFavoriteTabs& GetTabs() const { return m_tabs; }
  CQelDevListCtrl& GetListCtrl() { return m_list; }

  // The dialog base's virtuals.
  void ResizeControls(int cx, int cy) override;
  void GetCommandState(UINT nID, BOOL& bEnabled, BOOL& bChecked) override;

  // CListCtrlOwner.
  void GetItemColors(int nRow, BOOL bSelected, COLORREF& crBackground, COLORREF& crText) override;
  void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags, CQelDevListCtrl* pListCtrl) override;
  BOOL DrawCellText(int nRow, int nColumn, QPainter* pDC, const RECT& rcText, const CString& strText) override;
  // The context menu ("ManageFavoriteActivities") on a row, in both modes; a dialog that
  // already ended opens none, and its commands do nothing.
  void OnTapAndHold(int x, int y, int nRow) override;
  // In pick mode a tap on the selected row picks it.
  void OnTap(int nRow) override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnDestroy() override;

  void OnAdd();
  void OnDelete();
  void OnCopy();
  void OnProperties();
  void OnCurrentProject();

 private:
  // Runs the activity sheet, without its times page, on the favourite; IDOK when the user
  // closed it with OK.
  INT_PTR EditFavorite(CJob& favorite);
  // Tabs shown (two names or more), the current tab selected, the list filled.
  void Refresh();
  void FillList();
  void UpdateListItem(int row, CJobLean* favorite);
  void FitColumns();
  // Wide enough for every tab, within the screen: no tab is cut or hidden behind scroll arrows
  // while the screen has room for them all.
  void WidenForTabs();
  void Relayout();
  // The current-project row as the tab wants it: its projects (filled the first time it shows)
  // with the tab's project selected; then the layout and the commands' states.
  void FollowCurrentProject();
  bool ProjectRowVisible() const;
  // The drop-down list of projects, filled the first time it is needed.
  void FillProjectsWhenNeeded();
  // Selects the entry of the tab's current project; one is added for a project the list leaves
  // out (hidden: its long name) or that is gone ("<inconnu>").
  void SelectCurrentProject();
  QString ProjectEntryText(const CQelTypeLean& project) const;
  void OnProjectChosen(int index);
  void OnTabChanged(int tab);
  void OnListNotify(const NMLISTVIEW& notice);
  // Ends the dialog with the row's favourite as the chosen one (pick mode).
  void Pick(int row);
  // The favourites list read again from the database (another process changed it).
  void Reload();

  CJobLean* GetRowFavorite(int row) const;
  int FirstSelectedRow() const;
  // The current tab's favourites, separators included: the rows the positions count.
  std::vector<CJobLean*> TabRows() const;
  void ShowWarning(UINT textId);

  CJobLean* m_chosen = nullptr;
  CWnd m_headerStatic;
  CQelDevListCtrl m_list;
  CWnd* m_pTabCtrl = nullptr;
  QTabBar* m_tabBar = nullptr;
  QComboBox* m_projects = nullptr;
  CProjectEntryModel* m_projectEntries = nullptr;  // owned by m_projects
  CJobListLean* m_favorites;
  CJobDatabase* m_database;
  std::unique_ptr<CListColumnArray> m_columns;
  CFavoriteTabs m_tabs;
  int m_currentTab = 0;
  CCommandSink* m_sink;
  int m_mode;
  int m_fillDepth = 0;
  bool m_measured = false;
  // The template's places, taken once: the project row's top and height, the list label's and
  // the list's tops, the tab row's height.
  int m_projectTop = 0;
  int m_projectRowHeight = 0;
  int m_listLabelTop = 0;
  int m_listTop = 0;
  int m_tabHeight = 0;
  int m_templateWidth = -1;  // the content's least width, as the template gives it
};
