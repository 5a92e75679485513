/*
 * Shows the favourite activities of the current tab in an owner-drawn list, in one of two modes.
 * In pick mode a tap on a row ends the dialog with IDOK and leaves that row's favourite in
 * m_chosen; a project row sets each tab category's current project. In manage mode, add, delete
 * and properties build commands that run through the sink against the favourites and the job
 * database. The tabs come from m_tabs, built from the favourites. While the list or tab bar is
 * rebuilt, m_fillDepth is raised so the notification handlers ignore changes the code makes
 * itself.
 */
#include "app/dialogs/DlgSelFavAct.h"

#include <QComboBox>
#include <QLayout>
#include <QScreen>
#include <QTabBar>
#include <QWindow>

#include <algorithm>

#include "QelCommon/Job.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/JobTexts.h"
#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/QelUtilLean.h"
#include "QelCommon/RegistryKey.h"
#include "QelDevCommon/JobDatabase.h"
#include "app/LeanText.h"
#include "app/QelDevSettings.h"
#include "app/ResourceText.h"
#include "app/commands/CommandSink.h"
#include "app/commands/CompositeCommand.h"
#include "app/commands/FavoriteCommands.h"
#include "app/commands/ModifyActivityCommand.h"
#include "app/controls/ContentResizeWatcher.h"
#include "app/controls/ListColumn.h"
#include "app/controls/ListColumnArray.h"
#include "app/controls/ProjectEntryModel.h"
#include "app/dialogs/DialogTemplate.h"
#include "app/dialogs/DlgChooserBase.h"
#include "app/dialogs/PropSheetJob.h"
#include "framework/DataExchange.h"
#include "framework/Menu.h"
#include "ui_DlgSelFavAct.h"
#include "wince/WideQString.h"

namespace {

// Strings.
constexpr UINT kPickHeader = 65013;          // "Nouvelle activité favorite"
constexpr UINT kManageHeader = 65131;        // "Gestion des activités favorites"
constexpr UINT kManageListLabel = 65132;     // "Activités favorites :"
constexpr UINT kSeparatorRow = 119;          // "LIGNE DE SÉPARATION"
constexpr UINT kDefaultProject = 118;        // "<Défaut>"
constexpr UINT kUnknownProject = 65115;      // "<inconnu>"
constexpr UINT kModifyDescription = 65135;   // "Modifier activité favorite"
constexpr UINT kEditCaption = 65126;         // "Modifier une activité"
constexpr UINT kTabFull = 65400;
constexpr UINT kCannotRenumber = 65401;

constexpr UINT kTitleCaption = 65011;        // "Titre"
constexpr int kTitleColumnWidth = 50;
constexpr int kFixedColumnWidth = 20;
constexpr WCHAR kTabValue[] = u"DefaultTabIndex";
constexpr UINT kContextMenu = 134;
constexpr int kManageFavoritesPopup = 2;
constexpr UINT kFirstToolbarBitmap = 2040;
// A new favourite's activity and collaboration types.
constexpr WCHAR kDefaultTypeId[] = u"0";
// The message of the main window that the favourites changed outside (WM_USER+101).
constexpr UINT kMsgFavoritesChanged = WM_USER + 101;

int Height(const RECT& rect) { return rect.bottom - rect.top; }

}  // namespace

CDlgSelFavAct::CDlgSelFavAct(CCommandSink* sink, int mode, CJobListLean* favorites, CJobDatabase* database,
                             CQelDevSettings* settings, CWnd* parent)
    : CQelDevDlgBase(IDD, nullptr, settings, parent),
      m_favorites(favorites),
      m_database(database),
      m_columns(std::make_unique<CListColumnArray>()),
      m_sink(sink),
      m_mode(mode) {
  // The template is registered before the dialog is created from it.
  qel::RegisterDialogTemplate<Ui::DlgSelFavAct>(IDD);
  if (m_favorites != nullptr) {
    // Sorted once here, before OnInitDialog builds the tabs from them.
    m_favorites->SortByTime();
  }
  m_columns->Add(new CListColumn(kTitleCaption, u"Col00", kTitleColumnWidth, static_cast<int>(kTitleCaption), true));
  CRegistryKey key(HKEY_LOCAL_MACHINE, kKeyPath, true, false);
  // A saved tab beyond the tabs that exist is reset to 0 in Refresh.
  m_currentTab = key.IsOpen() ? static_cast<int>(key.ReadDword(kTabValue, 0)) : 0;
  if (m_mode == kModePick) {
    m_strHeaderTitle.LoadString(kPickHeader);
    m_nMenuBarId = kPickMenuBarId;
  } else {
    m_strHeaderTitle.LoadString(kManageHeader);
    m_nMenuBarId = kManageMenuBarId;
    // Only manage mode has the row commands and the toolbar images; pick mode uses its own menu
    // bar.
    SetRowCommands(kCmdDelete, kCmdProperties);
    ChooseToolbarImages(kToolbarId, kFirstToolbarBitmap, IsHighDpi() ? TRUE : FALSE,
                        settings != nullptr ? settings->GetUseLargeIcons() : FALSE,
                        UseDarkToolbarStyle() ? TRUE : FALSE);
  }

  OnCommand(kCmdAdd, &CDlgSelFavAct::OnAdd);
  OnCommand(kCmdDelete, &CDlgSelFavAct::OnDelete);
  OnCommand(kCmdCopy, &CDlgSelFavAct::OnCopy);
  OnCommand(kCmdProperties, &CDlgSelFavAct::OnProperties);
  OnCommand(kCmdCurrentProject, &CDlgSelFavAct::OnCurrentProject);
  // Every WM_NOTIFY is read as a list notification; OnListNotify checks the sender and the code
  // before using any field past the header.
  OnMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
    if (lParam != 0) {
      OnListNotify(*reinterpret_cast<const NMLISTVIEW*>(lParam));
    }
    return 0;
  });
  // Sent when the favourites changed elsewhere; the list is then read again from the database.
  OnMessage(kMsgFavoritesChanged, [this](WPARAM, LPARAM) -> LRESULT {
    Reload();
    return 0;
  });
}

CDlgSelFavAct::~CDlgSelFavAct() = default;

void CDlgSelFavAct::DoDataExchange(CDataExchange* pDX) {
  CQelDevDlgBase::DoDataExchange(pDX);
  DDX_Control(pDX, kHeaderStatic, m_headerStatic);
  DDX_Control(pDX, kList, m_list);
}

BOOL CDlgSelFavAct::OnInitDialog() {
  CQelDevDlgBase::OnInitDialog();
  // Two handles on the tab control are kept, and either can be null: the CWnd moves it in
  // ResizeControls, the QTabBar holds its tabs and signal.
  m_pTabCtrl = GetDlgItem(kTabs);
  m_tabBar = qobject_cast<QTabBar*>(GetDlgItemWidget(kTabs));
  m_projects = qobject_cast<QComboBox*>(GetDlgItemWidget(kProjectList));
  if (m_projects != nullptr) {
    // The installed model holds the project box's entries; it stays empty until the project row is
    // first shown.
    m_projectEntries = CProjectEntryModel::InstallOn(*m_projects, qel::LoadText(kUnknownProject).ToQString());
  }
  if (m_favorites != nullptr) {
    m_tabs.Build(*m_favorites);
  }
  if (m_mode == kModeManage) {
    SetDlgItemText(kListLabel, qel::LoadText(kManageListLabel));
  }
  SetHeaderStatic(&m_headerStatic);
  m_list.ModifyListStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED);
  m_list.EnableOwnerDraw(TRUE);
  m_columns->FillHeader(m_list);
  m_list.AddOwner(this);
  if (m_tabBar != nullptr) {
    QObject::connect(m_tabBar, &QTabBar::currentChanged, m_tabBar, [this](int tab) { OnTabChanged(tab); });
  }
  if (m_projects != nullptr) {
    QObject::connect(m_projects, &QComboBox::activated, m_projects, [this](int index) { OnProjectChosen(index); });
  }
  // Refresh fills the tabs and rows; FollowCurrentProject then shows or hides the project row and
  // lays the dialog out for it.
  Refresh();
  FollowCurrentProject();
  return TRUE;
}

void CDlgSelFavAct::OnDestroy() {
  CRegistryKey key(HKEY_LOCAL_MACHINE, kKeyPath, true, false);
  if (key.IsOpen()) {
    // The tab shown last is saved when the dialog closes, for the next opening.
    key.WriteDword(kTabValue, static_cast<DWORD>(m_currentTab));
  }
  CQelDevDlgBase::OnDestroy();
}

INT_PTR CDlgSelFavAct::EditFavorite(CJob& favorite) {
  // Callers act on the favourite only when this returns IDOK.
  CPropSheetJob sheet(m_sink, TRUE, &favorite, nullptr, -1, m_pSettings, kEditCaption, this, 0);
  return sheet.DoModal();
}

CStringLean CDlgSelFavAct::GetCurrentProjectId() const {
  // Without settings there is no current project and the id is empty.
  return m_pSettings != nullptr ? m_tabs.GetCurrentProjectId(*m_pSettings, m_currentTab) : CStringLean(u"");
}

// --- Tabs and rows ---

void CDlgSelFavAct::Refresh() {
  // Removing, adding and selecting tabs emit currentChanged; with m_fillDepth raised OnTabChanged
  // ignores them, so the tab stays m_currentTab.
  ++m_fillDepth;
  if (m_tabBar != nullptr) {
    while (m_tabBar->count() > 0) {
      m_tabBar->removeTab(0);
    }
    // A single tab is hidden and treated as tab 0. From two tabs on, a saved index out of range
    // falls back to the first: 5 with three tabs gives 0.
    if (m_tabs.GetCount() >= 2) {
      for (int tab = 0; tab < m_tabs.GetCount(); ++tab) {
        m_tabBar->addTab(qel::WideToQString(m_tabs.GetName(tab).GetBuffer()));
      }
      if (m_currentTab < 0 || m_currentTab >= m_tabs.GetCount()) {
        m_currentTab = 0;
      }
      m_tabBar->setCurrentIndex(m_currentTab);
      m_tabBar->show();
    } else {
      m_tabBar->hide();
      m_currentTab = 0;
    }
    WidenForTabs();
  }
  FillList();
  FitColumns();
  --m_fillDepth;
  // Relayout runs after the depth is lowered and with the tab bar already shown or hidden, so the
  // list leaves room for the tabs only when they show.
  Relayout();
}

void CDlgSelFavAct::FillList() {
  ++m_fillDepth;
  m_list.DeleteAllItems();
  if (m_favorites != nullptr) {
    // Manage mode passes true to Rows, pick mode false; TabRows, which add and delete work from,
    // always passes true.
    for (CJobLean* favorite : m_tabs.Rows(*m_favorites, m_currentTab, m_mode == kModeManage)) {
      const int row = m_list.InsertItem(m_list.GetItemCount(), u"");
      // A row that failed to insert is skipped and gets no favourite.
      if (row >= 0) {
        UpdateListItem(row, favorite);
      }
    }
  }
  --m_fillDepth;
}

void CDlgSelFavAct::UpdateListItem(int row, CJobLean* favorite) {
  CString text;
  if (IsSeparatorJob(*favorite)) {
    text = qel::LoadText(kSeparatorRow);
  } else {
    // The title as a new activity will carry it: placeholders filled in.
    CJob shown(*favorite, false);
    // The placeholders are filled in on the copy only, so the favourite keeps them; without
    // settings the title is shown unexpanded.
    if (m_pSettings != nullptr) {
      CStringLean separator;
      m_pSettings->GetLongNameSeparator(separator);
      ExpandJobTexts(shown, static_cast<int>(m_pSettings->GetDateFormat()), separator, m_pSettings->GetWorkTypes(),
                     m_pSettings->GetProjects());
    }
    text = CString(GetDisplayTitle(shown).GetBuffer());
  }
  m_list.SetItemText(row, 0, text);
  // The item data is what GetRowFavorite, and through it the commands and Pick, read back.
  m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(favorite));
}

void CDlgSelFavAct::FitColumns() {
  // An empty list keeps the widths it has.
  if (m_list.GetItemCount() > 0) {
    m_columns->AutoFitWidths(m_list, kFixedColumnWidth);
  }
}

CJobLean* CDlgSelFavAct::GetRowFavorite(int row) const {
  // No selection (-1) or a row past the end gives null, which every caller checks.
  return row >= 0 && row < m_list.GetItemCount() ? reinterpret_cast<CJobLean*>(m_list.GetItemData(row)) : nullptr;
}

int CDlgSelFavAct::FirstSelectedRow() const { return m_list.GetNextItem(-1, LVNI_SELECTED); }

std::vector<CJobLean*> CDlgSelFavAct::TabRows() const {
  return m_favorites != nullptr ? m_tabs.Rows(*m_favorites, m_currentTab, true) : std::vector<CJobLean*>();
}

void CDlgSelFavAct::OnTabChanged(int tab) {
  // Tab changes made while filling are ignored.
  if (m_fillDepth > 0) {
    return;
  }
  m_currentTab = tab;
  FillList();
  FitColumns();
  FollowCurrentProject();
}

void CDlgSelFavAct::OnListNotify(const NMLISTVIEW& notice) {
  if (notice.hdr.idFrom != static_cast<UINT_PTR>(kList) || notice.hdr.code != LVN_ITEMCHANGED || m_fillDepth > 0) {
    return;
  }
  // Only a row turning selected counts; a row losing or keeping its selection does not.
  const bool selected = (notice.uNewState & LVIS_SELECTED) != 0 && (notice.uOldState & LVIS_SELECTED) == 0;
  if (m_mode == kModePick && selected) {
    // A press picks once it proved a tap (OnTap); a tap-and-hold or a right click opens the
    // menu instead.
    if (!m_list.IsPressUndecided()) {
      Pick(notice.iItem);
    }
    return;
  }
  // In manage mode, and for other changes in pick mode, only the command states follow the new
  // selection.
  UpdateCommandStates();
}

void CDlgSelFavAct::OnTap(int nRow) {
  // The tap picks only the selected row, so a tap on any other row does nothing here.
  if (m_mode == kModePick && nRow >= 0 && nRow == FirstSelectedRow()) {
    Pick(nRow);
  }
}

void CDlgSelFavAct::Pick(int row) {
  // Once the dialog has ended, no second pick replaces m_chosen.
  if (m_bEnded) {
    return;
  }
  m_chosen = GetRowFavorite(row);
  if (m_chosen != nullptr) {
    EndDialog(IDOK);
  }
}

void CDlgSelFavAct::Reload() {
  if (m_favorites == nullptr || m_database == nullptr) {
    return;
  }
  ++m_fillDepth;
  m_list.DeleteAllItems();
  --m_fillDepth;
  // m_chosen is cleared before the favourites are read again, so no favourite of the old list
  // stays chosen.
  m_chosen = nullptr;
  qel::ReadFavorites(*m_favorites, *m_database);
  m_tabs.Build(*m_favorites);
  Refresh();
  FollowCurrentProject();
}

// --- Current project ---

void CDlgSelFavAct::FollowCurrentProject() {
  // The project entries are built only once the row is to show; SelectCurrentProject returns while
  // the box is empty.
  if (ProjectRowVisible()) {
    FillProjectsWhenNeeded();
  }
  SelectCurrentProject();
  // The project row's visibility shifts the list, hence the new layout.
  Relayout();
  UpdateCommandStates();
}

bool CDlgSelFavAct::ProjectRowVisible() const {
  // The setting is kept per category, here the current tab's.
  return m_mode == kModePick && m_pSettings != nullptr &&
         m_pSettings->GetShowCurrentProject(m_tabs.GetCategoryId(m_currentTab));
}

void CDlgSelFavAct::FillProjectsWhenNeeded() {
  // Built once: a box that already has entries is left as it is.
  if (m_projectEntries == nullptr || m_projectEntries->rowCount() > 0 || m_pSettings == nullptr) {
    return;
  }
  const CQelTypeListLean* projects = m_pSettings->GetProjects();
  std::vector<const CQelTypeLean*> listed;
  for (int index = 0; projects != nullptr && index < projects->GetCount(); ++index) {
    const CQelTypeLean* project = projects->GetAt(index);
    // Projects without the visible flag get no entry here; SelectCurrentProject adds one when it
    // is the current project.
    if (project != nullptr && project->IsFlagSet(CQelTypeLean::kFlagVisible)) {
      listed.push_back(project);
    }
  }
  CStringLean separator;
  m_pSettings->GetLongNameSeparator(separator);
  // Each entry carries the project id it stands for, "<Défaut>" the empty one. Thousands of
  // projects: an entry spells its long name when it is first shown.
  m_projectEntries->Assign(qel::LoadText(kDefaultProject).ToQString(), listed, projects, separator);
}

QString CDlgSelFavAct::ProjectEntryText(const CQelTypeLean& project) const {
  CStringLean separator;
  // Needs m_pSettings; its only caller runs after checking it.
  m_pSettings->GetLongNameSeparator(separator);
  CStringLean longName;
  project.GetLongName(longName, separator, m_pSettings->GetProjects());
  return qel::WideToQString(longName.GetBuffer());
}

void CDlgSelFavAct::SelectCurrentProject() {
  if (m_projectEntries == nullptr || m_projectEntries->rowCount() == 0 || m_pSettings == nullptr) {
    return;
  }
  CStringLean stored;
  m_pSettings->GetCurrentProjectId(stored, m_tabs.GetCategoryId(m_currentTab));
  const QString id = stored.IsNull() ? QString() : qel::ToQt(stored);
  int entry = m_projectEntries->RowOf(id);
  if (entry < 0) {
    // A project the list leaves out (hidden) or that is gone is still what a new activity gets:
    // the box shows it rather than another entry.
    const CQelTypeLean* project = m_pSettings->GetProjects() != nullptr ? m_pSettings->GetProjects()->FindById(stored)
                                                                        : nullptr;
    m_projects->addItem(project != nullptr ? ProjectEntryText(*project) : qel::LoadText(kUnknownProject).ToQString(),
                        id);
    // The appended entry carries the id as its data and becomes the selected one.
    entry = m_projects->count() - 1;
  }
  m_projects->setCurrentIndex(entry);
}

void CDlgSelFavAct::OnProjectChosen(int index) {
  if (m_projects == nullptr || m_pSettings == nullptr || index < 0) {
    return;
  }
  const QString id = m_projects->itemData(index).toString();
  // The choice is stored at once for the current tab's category, not on OK.
  m_pSettings->SetCurrentProjectId(m_tabs.GetCategoryId(m_currentTab), qel::FromQt(id));
}

void CDlgSelFavAct::OnCurrentProject() {
  if (m_bEnded || m_pSettings == nullptr) {
    return;
  }
  const CStringLean categoryId = m_tabs.GetCategoryId(m_currentTab);
  // Toggles the setting for the current category; FollowCurrentProject then shows or hides the
  // row.
  m_pSettings->SetShowCurrentProject(categoryId, m_pSettings->GetShowCurrentProject(categoryId) ? FALSE : TRUE);
  FollowCurrentProject();
}

// --- Commands ---

void CDlgSelFavAct::GetCommandState(UINT nID, BOOL& bEnabled, BOOL& bChecked) {
  const int row = FirstSelectedRow();
  switch (nID) {
    case kCmdDelete:
      // Delete needs a selected row and at least two rows, so the last row of a tab cannot be
      // deleted.
      bEnabled = row >= 0 && m_list.GetItemCount() > 1;
      break;
    case kCmdProperties: {
      const CJobLean* favorite = GetRowFavorite(row);
      // Separator rows have no properties.
      bEnabled = favorite != nullptr && !IsSeparatorJob(*favorite);
      break;
    }
    case kCmdCurrentProject:
      bEnabled = m_currentTab >= 0 && m_currentTab < m_tabs.GetCount();
      // The check mark mirrors the category's show-current-project setting.
      bChecked = bEnabled && m_pSettings != nullptr &&
                 m_pSettings->GetShowCurrentProject(m_tabs.GetCategoryId(m_currentTab));
      break;
    default:
      break;
  }
}

void CDlgSelFavAct::ShowWarning(UINT textId) {
  qel::WarningBox(GetSafeHwnd(), qel::LoadText(textId), MB_OK | MB_ICONWARNING);
}

void CDlgSelFavAct::OnAdd() {
  if (m_bEnded || m_favorites == nullptr || m_sink == nullptr) {
    return;
  }
  const std::vector<CJobLean*> rows = TabRows();
  // A tab already at qel::kMaxFavoritesPerTab gets a warning and no editor.
  if (rows.size() >= static_cast<std::size_t>(qel::kMaxFavoritesPerTab)) {
    ShowWarning(kTabFull);
    return;
  }
  const int selectedRow = FirstSelectedRow();
  const int listRow = selectedRow >= 0 ? selectedRow : m_list.GetItemCount();
  // The new favourite goes before the selected one: with rows A, B, C and B selected, insertRow
  // and listRow are both 1. With no selection, GetRowFavorite gives null, find returns end, and
  // the favourite goes last at insertRow 3.
  const auto found = std::find(rows.begin(), rows.end(), GetRowFavorite(selectedRow));
  const int insertRow = static_cast<int>(found - rows.begin());

  // If the editor is cancelled, the favourite is freed on return.
  auto favorite = std::make_unique<CJob>(true);
  favorite->SetWorkTypeId(CStringLean(kDefaultTypeId));
  favorite->SetCollaborationTypeId(CStringLean(kDefaultTypeId));
  favorite->SetCategory(CFavoriteTabs::NewFavoriteCategory(rows).GetBuffer());
  qel::SetFavoritePosition(*favorite, insertRow);
  if (EditFavorite(*favorite) != IDOK) {
    return;
  }
  // The id is taken before the favourite is moved into the command, so the added favourite can be
  // found afterwards.
  const CStringLean id = favorite->GetId();
  std::unique_ptr<CCompositeCommand> command =
      qel::MakeAddFavoriteCommand(m_favorites, m_database, rows, insertRow, std::move(favorite));
  // A null command is taken as a full tab.
  if (!command) {
    ShowWarning(kTabFull);
    return;
  }
  m_sink->ExecuteCommand(std::move(command));
  // A row is added only if the favourite is found after the command ran, so a failed command adds
  // none.
  if (CJobLean* added = m_favorites->FindById(id.GetBuffer())) {
    // One row is inserted at listRow instead of refilling the list; with m_fillDepth raised, the
    // notifications of its insertion and selection are ignored.
    ++m_fillDepth;
    const int row = m_list.InsertItem(listRow, u"");
    if (row >= 0) {
      UpdateListItem(row, added);
      // The new favourite is the selected row (the list selects one): its commands apply to it
      // at once.
      m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      m_list.EnsureVisible(row, FALSE);
    }
    --m_fillDepth;
    FitColumns();
  }
  // Runs on every path past the edit, since the selection may have changed.
  UpdateCommandStates();
}

void CDlgSelFavAct::OnDelete() {
  const int selectedRow = FirstSelectedRow();
  if (m_bEnded || m_favorites == nullptr || m_sink == nullptr || selectedRow < 0 || m_list.GetItemCount() <= 1) {
    return;
  }
  const std::vector<CJobLean*> rows = TabRows();
  const auto found = std::find(rows.begin(), rows.end(), GetRowFavorite(selectedRow));
  std::unique_ptr<CCompositeCommand> command =
      qel::MakeDeleteFavoriteCommand(m_favorites, m_database, rows, static_cast<int>(found - rows.begin()));
  // A null command gets the kCannotRenumber warning and nothing is deleted.
  if (!command) {
    ShowWarning(kCannotRenumber);
    return;
  }
  if (m_sink->ExecuteCommand(std::move(command))) {
    ++m_fillDepth;
    m_list.DeleteItem(selectedRow);
    // The selection moves to the row that took the deleted one's place, or to the row above when
    // the last was deleted: with three rows, deleting row 2 selects row 1.
    const int next = selectedRow < m_list.GetItemCount() ? selectedRow : selectedRow - 1;
    if (next >= 0) {
      m_list.SetItemState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    --m_fillDepth;
  }
  UpdateCommandStates();
}

void CDlgSelFavAct::OnCopy() {
  if (m_bEnded) {
    return;
  }
  // Only a favourite that is a full CJob is copied; for anything else the command does nothing.
  if (const auto* favorite = dynamic_cast<const CJob*>(GetRowFavorite(FirstSelectedRow()))) {
    CopyJobToBuffer(*favorite);
  }
}

void CDlgSelFavAct::OnProperties() {
  const int row = FirstSelectedRow();
  CJobLean* favorite = GetRowFavorite(row);
  if (m_bEnded || m_sink == nullptr || favorite == nullptr || IsSeparatorJob(*favorite)) {
    return;
  }
  // The editor works on a copy, so a cancelled or unchanged edit leaves the favourite untouched
  // and runs no command.
  auto copy = std::make_unique<CJob>(*favorite, false);
  if (EditFavorite(*copy) != IDOK || !copy->IsModified()) {
    return;
  }
  // The copy is released from its unique_ptr and handed to the command.
  auto command = std::make_unique<CModifyActivityCommand>(m_favorites, m_database, copy.release(), TRUE, TRUE, FALSE);
  command->SetDescription(qel::LoadText(kModifyDescription));
  if (m_sink->ExecuteCommand(std::move(command))) {
    // Once the command succeeded, the row is redrawn from the list's own favourite pointer.
    UpdateListItem(row, favorite);
  }
}

// --- Layout ---

void CDlgSelFavAct::WidenForTabs() {
  QWidget* window = GetWidget();
  if (window == nullptr || m_tabBar == nullptr) {
    return;
  }
  QWidget* content = qel::ContentResizeWatcher::ContentOf(window);
  // The template's minimum width is read once, so later widenings start from it, not from the last
  // one.
  if (m_templateWidth < 0) {
    m_templateWidth = content->minimumWidth();
  }
  RECT rect{};
  GetControlRect(rect, this, &m_list);
  // The tabs need their natural width plus a margin on each side; hidden tabs need none.
  const int tabs = m_tabBar->isHidden() ? 0 : m_tabBar->sizeHint().width() + 2 * rect.left;
  // The frame the window manager drew, as the native window knows it (none before it is shown).
  QWindow* native = window->windowHandle();
  const QMargins frame = native != nullptr ? native->frameMargins() : QMargins();
  // Before the window shows, beside is 0 and the room is the screen's full available width.
  const int beside = window->isVisible() ? window->width() - content->width() + frame.left() + frame.right() : 0;
  const QScreen* screen = window->screen();
  const int room = screen != nullptr ? screen->availableGeometry().width() - beside : tabs;
  // The minimum width is the template's, raised to the tabs' width but never past the room on
  // screen: template 240, tabs 400 and room 320 give 320.
  content->setMinimumWidth(std::max(m_templateWidth, std::min(tabs, room)));
  if (!window->isVisible() || native == nullptr || screen == nullptr) {
    return;  // shown at its minimum width, placed by the window manager
  }
  // Widened while shown (the favourites were read again): still on the screen.
  window->layout()->activate();
  const QRect available = screen->availableGeometry();
  const QPoint place = native->framePosition();
  const int frameWidth = window->width() + frame.left() + frame.right();
  // A widened window that crosses the screen's right edge moves left. With the available area from
  // 0 to 479, x 200 and a frame 330 wide, the right edge 529 is past 479, so x becomes max(0, 480
  // - 330) = 150.
  if (place.x() + frameWidth - 1 > available.right()) {
    native->setFramePosition(QPoint(std::max(available.left(), available.right() + 1 - frameWidth), place.y()));
  }
}

void CDlgSelFavAct::Relayout() {
  QWidget* window = GetWidget();
  if (window == nullptr) {
    return;
  }
  // The controls are laid out for the content widget, without the window's frame.
  const QSize size = qel::ContentResizeWatcher::ContentOf(window)->size();
  ResizeControls(size.width(), size.height());
}

void CDlgSelFavAct::ResizeControls(int cx, int cy) {
  CWnd* projectLabel = GetDlgItem(kProjectLabel);
  CWnd* projectList = GetDlgItem(kProjectList);
  CWnd* listLabel = GetDlgItem(kListLabel);
  if (m_list.GetWidget() == nullptr || projectLabel == nullptr || projectList == nullptr || listLabel == nullptr) {
    return;
  }
  RECT rect{};
  GetControlRect(rect, this, &m_list);
  const int margin = rect.left;
  // The template positions are measured on the first call only, before any move, since later calls
  // would read the moved controls.
  if (!m_measured) {
    m_listTop = rect.top;
    GetControlRect(rect, this, projectLabel);
    m_projectTop = rect.top;
    GetControlRect(rect, this, listLabel);
    m_listLabelTop = rect.top;
    // The project row's height is the distance from the project label to the list label: tops 40
    // and 70 give 30.
    m_projectRowHeight = m_listLabelTop - m_projectTop;
    if (m_pTabCtrl != nullptr) {
      GetControlRect(rect, this, m_pTabCtrl);
      m_tabHeight = Height(rect);
    }
    m_measured = true;
  }
  const int width = std::max(0, cx - 2 * margin);
  const bool projectRow = ProjectRowVisible();
  // A hidden project row shifts the list label and the list up by its height: with the tops above,
  // the list label moves from 70 to 40.
  const int shift = projectRow ? 0 : m_projectRowHeight;
  for (CWnd* control : {projectLabel, projectList}) {
    GetControlRect(rect, this, control);
    control->MoveWindow(margin, rect.top, width, Height(rect));
    control->ShowWindow(projectRow ? SW_SHOW : SW_HIDE);
  }
  GetControlRect(rect, this, listLabel);
  listLabel->MoveWindow(margin, m_listLabelTop - shift, width, Height(rect));
  // The list first gets its top and width with a height of 1; LayoutListAndButtons keeps that top
  // and stretches the list down to the buttons.
  m_list.MoveWindow(margin, m_listTop - shift, width, 1);

  // The list reaches down to the buttons, less the tab row when the tabs show.
  CDlgChooserBase::LayoutListAndButtons(*this, m_list, nullptr, cx, cy);
  if (m_pTabCtrl != nullptr && m_tabBar != nullptr && !m_tabBar->isHidden()) {
    GetControlRect(rect, this, &m_list);
    // With visible tabs, their row is taken from the bottom of the list and the tab control is
    // placed under it.
    const int listHeight = std::max(0, Height(rect) - m_tabHeight);
    m_list.MoveWindow(margin, rect.top, width, listHeight);
    m_pTabCtrl->MoveWindow(margin, rect.top + listHeight, width, m_tabHeight);
  }
}

// --- The list's owner ---

void CDlgSelFavAct::GetItemColors(int, BOOL, COLORREF&, COLORREF&) {}

void CDlgSelFavAct::OnChar(UINT, UINT, UINT, CQelDevListCtrl*) {}

BOOL CDlgSelFavAct::DrawCellText(int, int, QPainter*, const RECT&, const CString&) { return FALSE; }

void CDlgSelFavAct::OnTapAndHold(int x, int y, int nRow) {
  // A hold outside any row opens no menu; a missing menu or popup does the same.
  if (nRow < 0 || m_bEnded) {
    return;
  }
  CMenu menu;
  if (!menu.LoadMenu(kContextMenu)) {
    return;
  }
  CMenu* popup = menu.GetSubMenu(kManageFavoritesPopup);
  if (popup == nullptr) {
    return;
  }
  // The popup's items are enabled and checked from the command states before it shows.
  UpdateMenuStates(popup);
  POINT point{x, y};
  // The hold comes in list client coordinates; the menu needs screen ones.
  m_list.ClientToScreen(&point);
  popup->TrackPopupMenu(TPM_LEFTALIGN, point.x, point.y, this);
}
