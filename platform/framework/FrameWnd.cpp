/*
 * Implements the frame around a QMainWindow. LoadFrame makes the window and hands the create
 * context to OnCreate and OnCreateClient, which build the first view as the central widget; it
 * then ties the command bars' updates to the event dispatcher going idle. The frame owns its views
 * in m_views; the menu and the command bars are not owned, and the bars are tracked by QPointer.
 * Commands pass through the active view, the frame, then the application, and UpdateMenu refreshes
 * a popup through that route when it opens.
 */
#include "framework/FrameWnd.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>

#include "framework/CommandBar.h"
#include "framework/Menu.h"
#include "framework/View.h"
#include "framework/WinApp.h"
#include "framework/core/CmdUI.h"
#include "framework/core/Document.h"

namespace {

// Command ids from this value up are treated as system commands, which are never disabled merely
// for lacking a handler.
constexpr UINT kFirstSystemCommand = 0xF000;

// Walks the menu recursively: popups are descended into, separators skipped, and each other item's
// shortcuts are bound to the command id kept in the action's data.
void RegisterShortcuts(CWnd* window, const QMenu* menu) {
  for (const QAction* action : menu->actions()) {
    if (const QMenu* popup = action->menu()) {
      RegisterShortcuts(window, popup);
    } else if (!action->isSeparator()) {
      for (const QKeySequence& keys : CMenu::ItemShortcuts(action)) {
        window->AddShortcut(keys, action->data().toUInt());
      }
    }
  }
}

}  // namespace

CFrameWnd::CFrameWnd() = default;

// The menu may be a member of the derived frame and gone by now: not touched here.
CFrameWnd::~CFrameWnd() {
  // Cut first, so an idle pass from the dispatcher cannot reach a frame that is being torn down.
  StopIdleUpdates();
  // The application keeps no pointer to a frame that no longer exists.
  if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd == this) {
    app->m_pMainWnd = nullptr;
  }
  m_pViewActive = nullptr;
  m_views.clear();
}

QMainWindow* CFrameWnd::GetMainWindow() const { return qobject_cast<QMainWindow*>(GetWidget()); }

BOOL CFrameWnd::LoadFrame(UINT /*nIDResource*/, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  // A null parent makes a top-level window.
  QWidget* parent = pParentWnd != nullptr ? pParentWnd->GetWidget() : nullptr;
  auto* window = new QMainWindow(parent);  // owned by this wrapper
  CREATESTRUCT cs;
  cs.style = static_cast<LONG>(dwDefaultStyle);
  CWinApp* app = AfxGetApp();
  // The caption starts as the application's name; it is empty when there is no application object.
  const CString title = app != nullptr ? CString(app->m_pszAppName) : CString();
  cs.lpszName = title;
  // OnCreate runs inside CreateFromWidget and reads the context through this member, so the member
  // is set only for the length of that call.
  m_pCreateContext = pContext;
  const BOOL created = CreateFromWidget(window, cs, pParentWnd, 0);
  m_pCreateContext = nullptr;
  if (!created) {
    return FALSE;
  }
  // The QObject is the connection's context: destroying it in StopIdleUpdates disconnects the
  // lambda. Without an event dispatcher the bars simply get no idle updates.
  m_idleConnection = std::make_unique<QObject>();
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, m_idleConnection.get(),
                     [this] { OnIdleUpdateCmdUI(); });
  }
  return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) {
    return -1;
  }
  // A client that cannot be built fails the whole creation with -1, which LoadFrame turns into
  // FALSE.
  return OnCreateClient(lpCreateStruct, m_pCreateContext) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT /*lpcs*/, CCreateContext* pContext) {
  if (pContext == nullptr || !pContext->m_pNewViewClass) {
    return TRUE;  // a frame without a view
  }
  return CreateView(pContext) != nullptr;
}

CView* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
  if (pContext == nullptr || !pContext->m_pNewViewClass) {
    return nullptr;
  }
  // The view is stored in m_views before it is created so the frame owns it during creation; a
  // failed Create pops it again, which destroys it.
  std::unique_ptr<CView> view = pContext->m_pNewViewClass();
  if (view == nullptr) {
    return nullptr;
  }
  CView* created = view.get();
  m_views.push_back(std::move(view));
  if (!created->Create(this, nID, pContext)) {
    m_views.pop_back();
    return nullptr;
  }
  // Only the first view becomes the central widget; later views are created but not placed.
  if (QMainWindow* window = GetMainWindow(); window != nullptr && window->centralWidget() == nullptr) {
    window->setCentralWidget(created->GetWidget());
  }
  return created;
}

void CFrameWnd::SetActiveView(CView* pViewNew) { m_pViewActive = pViewNew; }

CDocument* CFrameWnd::GetActiveDocument() {
  return m_pViewActive != nullptr ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* /*pDoc*/, BOOL bMakeVisible) {
  // With no active view yet, the first view becomes active, so the title and command routing have
  // a document.
  if (m_pViewActive == nullptr && !m_views.empty()) {
    SetActiveView(m_views.front().get());
  }
  // The pointers are copied first because an OnInitialUpdate that calls CreateView would grow
  // m_views while the loop walks it.
  std::vector<CView*> views;
  for (const auto& view : m_views) {
    views.push_back(view.get());
  }
  for (CView* view : views) {
    view->OnInitialUpdate();
  }
  OnUpdateFrameTitle(TRUE);
  if (bMakeVisible) {
    ActivateFrame();
  }
}

// The default -1 stands for SW_SHOW.
void CFrameWnd::ActivateFrame(int nCmdShow) { ShowWindow(nCmdShow == -1 ? SW_SHOW : nCmdShow); }

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  CWinApp* app = AfxGetApp();
  // For an application "Notes" and a document "a.txt" the caption becomes "a.txt - Notes"; with no
  // application name it is just "a.txt"; without a titled document it is the application's name
  // alone.
  CString title = app != nullptr ? CString(app->m_pszAppName) : CString();
  CDocument* document = GetActiveDocument();
  if (bAddToTitle && document != nullptr && !document->GetTitle().IsEmpty()) {
    title = title.IsEmpty() ? document->GetTitle() : document->GetTitle() + u" - " + title;
  }
  SetWindowText(title);
}

BOOL CFrameWnd::SetMenu(CMenu* pMenu) {
  QMainWindow* window = GetMainWindow();
  if (window == nullptr) {
    return FALSE;
  }
  // The previous menu stops naming this frame as its owner before the bar is emptied.
  if (m_pMenu != nullptr) {
    m_pMenu->SetOwner(nullptr);
  }
  QMenuBar* bar = window->menuBar();
  bar->clear();
  m_pMenu = pMenu;
  // A null menu, or one without a QMenu, leaves the bar empty and still answers TRUE.
  if (pMenu == nullptr || pMenu->GetQMenu() == nullptr) {
    return TRUE;
  }
  pMenu->SetOwner(this);
  // The bar shows the menu's own actions, so a change made to them through the CMenu appears in
  // the bar.
  for (QAction* action : pMenu->GetQMenu()->actions()) {
    bar->addAction(action);
  }
  RegisterShortcuts(this, pMenu->GetQMenu());
  return TRUE;
}

void CFrameWnd::AddCommandBar(CCommandBar* pBar) {
  QMainWindow* window = GetMainWindow();
  if (window == nullptr || pBar == nullptr || pBar->GetToolBar() == nullptr) {
    return;
  }
  window->addToolBar(Qt::BottomToolBarArea, pBar->GetToolBar());
  // Kept as a QPointer, so a bar whose toolbar is destroyed turns null and is dropped at the next
  // idle pass.
  m_bars.emplace_back(pBar->GetToolBar());
}

void CFrameWnd::OnIdleUpdateCmdUI() {
  // The flag stops a handler that spins the event loop from starting a nested pass.
  if (m_inIdleUpdate || GetWidget() == nullptr) {
    return;
  }
  m_inIdleUpdate = true;
  m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), nullptr), m_bars.end());
  // A copy is iterated, so a handler that adds a bar does not disturb the loop.
  const std::vector<QPointer<QWidget>> bars = m_bars;
  for (const QPointer<QWidget>& widget : bars) {
    // A bar destroyed by an earlier update handler is skipped.
    if (auto* bar = dynamic_cast<CCommandBar*>(FromWidget(widget))) {
      bar->OnUpdateCmdUI(this, m_bAutoMenuEnable);
    }
  }
  m_inIdleUpdate = false;
}

void CFrameWnd::StopIdleUpdates() { m_idleConnection.reset(); }

BOOL CFrameWnd::DestroyWindow() {
  // Idle updates stop before the base destroys the window, so no pass runs on a destroyed widget.
  StopIdleUpdates();
  return CWnd::DestroyWindow();
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) {
  // The active view answers first and, as the header says, passes the command on to its document.
  if (m_pViewActive != nullptr && m_pViewActive->OnCmdMsg(nID, nCode, pCmdUI)) {
    return TRUE;
  }
  if (CWnd::OnCmdMsg(nID, nCode, pCmdUI)) {
    return TRUE;
  }
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->OnCmdMsg(nID, nCode, pCmdUI);
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT /*nIndex*/, BOOL bSysMenu) {
  // System menus are left as they are.
  if (pPopupMenu != nullptr && !bSysMenu) {
    UpdateMenu(pPopupMenu);
  }
}

void CFrameWnd::UpdateMenu(CMenu* pMenu) {
  // Each item's id selects its treatment: 0 items and positions without an action are skipped, -1
  // marks a popup, any other value is a command.
  const UINT count = pMenu->GetMenuItemCount();
  for (UINT i = 0; i < count && i != static_cast<UINT>(-1); ++i) {
    const UINT nID = pMenu->GetMenuItemID(static_cast<int>(i));
    QAction* action = pMenu->FindItem(i, MF_BYPOSITION);
    if (nID == 0 || action == nullptr) {
      continue;
    }
    if (nID == static_cast<UINT>(-1)) {
      CMenu* popup = pMenu->GetSubMenu(static_cast<int>(i));
      if (popup == nullptr) {
        continue;
      }
      // The nested popup is refreshed before its entry is judged.
      UpdateMenu(popup);
      const UINT first = popup->GetMenuItemID(0);
      if (first == 0 || first == static_cast<UINT>(-1)) {
        continue;
      }
      // The entry of a popup follows whether its first command is handled at all, not
      // that command's momentary state, so the popup's other items stay reachable.
      CCmdUI probe(first);
      // DoUpdate with auto-disable off only tells whether an update handler exists;
      // CN_QUERY_HANDLER asks whether a command handler does.
      const BOOL hasUpdateHandler = probe.DoUpdate(this, FALSE);
      action->setEnabled(hasUpdateHandler || OnCmdMsg(first, qel::CN_QUERY_HANDLER, nullptr));
      continue;
    }
    // The state starts from the action's current look, so a handler that sets only some of these
    // leaves the others as they were.
    CCmdUI state(nID, action->isEnabled(), action->isChecked() ? 1 : 0, action->text());
    state.DoUpdate(this, m_bAutoMenuEnable && nID < kFirstSystemCommand);
    action->setEnabled(state.IsEnabled() != FALSE);
    // The check and the text are applied only when a handler changed them; a checked item is made
    // checkable first.
    if (state.IsCheckChanged()) {
      action->setCheckable(true);
      action->setChecked(state.GetCheck() != 0);
    }
    if (state.IsTextChanged()) {
      CMenu::SetItemText(action, state.GetText().ToQString());
    }
  }
}

void CFrameWnd::OnClose() {
  // A document whose save prompt is refused keeps the frame open.
  if (CDocument* document = GetActiveDocument(); document != nullptr && !document->SaveModified()) {
    return;
  }
  CWinApp* app = AfxGetApp();
  // The main window of a running application ends the message loop instead of destroying itself.
  if (app != nullptr && app->m_pMainWnd == this && app->IsRunning()) {
    app->EndMessageLoop(0);  // the application closes its documents and windows
    return;
  }
  DestroyWindow();
}
