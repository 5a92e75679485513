#pragma once
// The window wrapper: a command target bound to one Qt widget, the way the device's window
// object is bound to its window handle. Events of the widget arrive as window messages at
// WindowProc (WM_CREATE, WM_DESTROY, WM_CLOSE, WM_SIZE, WM_PAINT, WM_TIMER, WM_COMMAND,
// WM_INITMENUPOPUP and posted or sent messages of any number), which dispatches them to the
// On... handlers and to the handlers registered with OnMessage.

#include <QKeySequence>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "framework/core/CmdTarget.h"
#include "framework/core/String.h"
#include "framework/core/WinUser.h"

class QEvent;
class CDataExchange;
class CFrameWnd;
class CMenu;

struct CREATESTRUCT {
  LPCWSTR lpszClass = nullptr;  // the window class name the window is registered under
  LPCWSTR lpszName = nullptr;   // the window text
  LONG style = 0;               // WS_*
  DWORD dwExStyle = 0;          // WS_EX_*
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  HWND hwndParent = nullptr;
};
using LPCREATESTRUCT = CREATESTRUCT*;

namespace qel {

// The creation parameters of a window of class className placed at rect.
CREATESTRUCT CreateStructAt(LPCWSTR className, DWORD style, const RECT& rect);

}  // namespace qel

class CWnd : public CCmdTarget {
 public:
  CWnd();
  // Destroys a window still present (without calling the derived class's OnDestroy, which is
  // gone by then: call DestroyWindow first when it matters).
  ~CWnd() override;

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  QWidget* GetWidget() const { return m_widget.data(); }

  // The wrapper of a window or widget; null for one that has none.
  static CWnd* FromHandle(HWND hWnd);
  static CWnd* FromWidget(const QWidget* widget);
  // The active top-level window's wrapper; null when none is active or it has no wrapper.
  static CWnd* GetActiveWindow();
  // The widget a dialog or box should belong to: pParent's, else the application's main
  // window, else the active window when it is shown; null for none. A window being
  // destroyed (hidden) is never chosen, so a dialog never goes down with it.
  static QWidget* GetSafeOwnerWidget(CWnd* pParent = nullptr);

  // Creates a plain child window (for example an invisible helper window).
  BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
              CWnd* pParentWnd, UINT nID);
  // Binds an existing widget; the wrapper owns it and DestroyWindow deletes it.
  BOOL Attach(QWidget* widget);
  // Unbinds the widget without destroying it.
  QWidget* Detach();
  // Binds the parent's control nID (a dialog control), which stays the parent's.
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  // WM_DESTROY to this window, then to its descendants that have wrappers, parents first;
  // then the widgets go away. FALSE when there is no window.
  virtual BOOL DestroyWindow();

  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  const CString& GetWindowClassName() const { return m_strClassName; }

  // Messages.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Queued: WindowProc runs when the event loop next gets to it; FALSE without a window.
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  // Timers: WM_TIMER with nIDEvent every nElapse ms; setting an id again restarts it.
  // Returns the id (nonzero), 0 without a window.
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer = nullptr);
  BOOL KillTimer(UINT_PTR nIDEvent);

  // State and geometry.
  BOOL ShowWindow(int nCmdShow);  // TRUE when it was visible before
  void UpdateWindow();
  BOOL IsWindowVisible() const;
  BOOL EnableWindow(BOOL bEnable = TRUE);  // TRUE when it was disabled before
  BOOL IsWindowEnabled() const;
  void SetWindowText(LPCWSTR lpszString);
  void GetWindowText(CString& rString) const;
  int GetWindowTextLength() const;
  void GetClientRect(LPRECT lpRect) const;
  void GetWindowRect(LPRECT lpRect) const;
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
  void ClientToScreen(LPPOINT lpPoint) const;
  void ScreenToClient(LPPOINT lpPoint) const;
  void Invalidate(BOOL bErase = TRUE);
  void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
  CWnd* SetFocus();  // the wrapper that had the focus, if any
  DWORD GetStyle() const { return m_dwStyle; }
  DWORD GetExStyle() const { return m_dwExStyle; }
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd);
  BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd);  // WS_EX_CONTEXTHELP shows the help button

  // Family. GetParent is the nearest ancestor that has a wrapper (for a dialog, its owner).
  CWnd* GetParent() const;
  CWnd* GetOwner() const;
  void SetOwner(CWnd* pOwnerWnd) { m_pOwner = pOwnerWnd; }
  CFrameWnd* GetParentFrame() const;
  BOOL IsChild(const CWnd* pWnd) const;

  // Controls, found by their control id (qel::SetControlId).
  QWidget* GetDlgItemWidget(int nID) const;
  CWnd* GetDlgItem(int nID) const;  // a wrapper that lives as long as this window
  int GetDlgCtrlID() const;
  void SetDlgCtrlID(int nID);
  void SetDlgItemText(int nID, LPCWSTR lpszString);
  int GetDlgItemText(int nID, CString& rString) const;
  void CheckDlgButton(int nIDButton, UINT nCheck);
  UINT IsDlgButtonChecked(int nIDButton) const;
  // Data exchange between the controls and the members (DoDataExchange); FALSE when a
  // check failed while saving.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  // A shortcut of this window that runs command nID through the route, like a menu item.
  void AddShortcut(const QKeySequence& keys, UINT nID);

 protected:
  // The command registrations of CCmdTarget stay visible beside the WM_COMMAND handler.
  using CCmdTarget::OnCommand;

  // The message-map replacement for messages: a later registration wins.
  using MessageHandler = std::function<LRESULT(WPARAM wParam, LPARAM lParam)>;
  void OnMessage(UINT message, MessageHandler handler);

  // Dispatch of the default WindowProc; TRUE when a handler took the message.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

  virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);  // -1 aborts the creation
  virtual void OnDestroy() {}
  virtual void OnClose();  // DestroyWindow
  virtual void OnSize(UINT /*nType*/, int /*cx*/, int /*cy*/) {}
  // Paints over what the widget painted; a QPainter may be opened on GetWidget().
  virtual void OnPaint() {}
  virtual void OnTimer(UINT_PTR /*nIDEvent*/) {}
  // A popup of a menu that routes to this window is about to open.
  virtual void OnInitMenuPopup(CMenu* /*pPopupMenu*/, UINT /*nIndex*/, BOOL /*bSysMenu*/) {}
  // WM_COMMAND: from a menu, a bar button or a shortcut (lParam 0) the command's state is
  // asked first and a disabled command does not run; a control's notification is routed as is.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual void DoDataExchange(CDataExchange* /*pDX*/) {}
  virtual void PostNcDestroy() {}
  // Every Qt event of the widget comes here first; TRUE consumes it.
  virtual bool OnWidgetEvent(QEvent* /*event*/) { return false; }

  // Binds widget and sends WM_CREATE; destroys it again when OnCreate answers -1.
  BOOL CreateFromWidget(QWidget* widget, CREATESTRUCT& cs, CWnd* pParentWnd, UINT nID);
  // Clicks of the buttons under root that have control ids reach this window as
  // WM_COMMAND(id, BN_CLICKED) from the control, as a dialog's buttons do.
  void RouteControlCommands(QWidget* root);

 private:
  class Hook;
  friend class Hook;
  bool DispatchWidgetEvent(QEvent* event);
  void ForgetWidget();
  void KillAllTimers();

  QPointer<QWidget> m_widget;
  std::unique_ptr<Hook> m_hook;
  bool m_ownsWidget = false;
  std::map<UINT_PTR, int> m_timers;  // id -> Qt timer id
  std::vector<std::pair<UINT, MessageHandler>> m_messageHandlers;
  mutable std::map<const QWidget*, std::unique_ptr<CWnd>> m_controlWrappers;
  DWORD m_dwStyle = 0;
  DWORD m_dwExStyle = 0;
  CString m_strClassName;
  CWnd* m_pOwner = nullptr;
};
