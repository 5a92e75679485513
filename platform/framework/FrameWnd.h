#pragma once
// The frame window (a QMainWindow): it holds the view, the menu bar and the command bars at
// the bottom. Commands are routed to the active view first (which passes them to its
// document), then to the frame, then to the application. Menus are updated through that
// route when they open, the command bars when the event loop is idle.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "framework/Wnd.h"

class CCommandBar;
class CDocument;
class CMenu;
class CView;
class QMainWindow;
class QObject;

#define AFX_IDW_PANE_FIRST 0xE900

// What the document template hands the frame for its view.
struct CCreateContext {
  std::function<std::unique_ptr<CView>()> m_pNewViewClass;
  CDocument* m_pCurrentDoc = nullptr;
};

class CFrameWnd : public CWnd {
 public:
  CFrameWnd();
  ~CFrameWnd() override;

  // Creates the window: PreCreateWindow, WM_CREATE (whose default creates the view from
  // pContext); FALSE when OnCreate answered -1.
  virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = 0, CWnd* pParentWnd = nullptr,
                         CCreateContext* pContext = nullptr);
  QMainWindow* GetMainWindow() const;

  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* pViewNew);
  virtual CDocument* GetActiveDocument();
  // Builds a view from the context into the frame (the frame owns it).
  CView* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
  // After a new document: OnInitialUpdate for every view, the title, then shown when asked.
  void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
  virtual void ActivateFrame(int nCmdShow = -1);
  // The caption: the document's title and " - " before the application's name (when asked).
  virtual void OnUpdateFrameTitle(BOOL bAddToTitle);

  // The menu bar of the window, from pMenu's popups (not owned; it must outlive its use
  // here). Its items' shortcuts become shortcuts of the frame.
  BOOL SetMenu(CMenu* pMenu);
  CMenu* GetMenu() const { return m_pMenu; }

  // A command bar of the frame: placed in the bottom area and updated when idle.
  void AddCommandBar(CCommandBar* pBar);
  // Updates every command bar through the route (what the idle loop runs).
  void OnIdleUpdateCmdUI();

  BOOL OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) override;
  BOOL DestroyWindow() override;

  // Menu items whose command nothing handles are disabled.
  BOOL m_bAutoMenuEnable = TRUE;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
  // Walks the opening popup: each command item gets its update handler's enabled, checked
  // and text; a nested popup is walked too, and its entry is greyed when the first command
  // in it has no handler at all.
  void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) override;
  // The application's main window ends the message loop; another frame is destroyed.
  void OnClose() override;

 private:
  void UpdateMenu(CMenu* pMenu);
  void StopIdleUpdates();

  std::vector<std::unique_ptr<CView>> m_views;
  CView* m_pViewActive = nullptr;
  CMenu* m_pMenu = nullptr;
  CCreateContext* m_pCreateContext = nullptr;
  std::vector<QPointer<QWidget>> m_bars;
  std::unique_ptr<QObject> m_idleConnection;
  bool m_inIdleUpdate = false;
};
