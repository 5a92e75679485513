/*
 * CWnd wraps a QWidget and gives it the device's window model. Attach stores the wrapper's address
 * in a widget property and installs a Hook event filter, so Qt events on the widget become
 * WindowProc calls (WM_TIMER, WM_SIZE, WM_PAINT, WM_CLOSE and posted messages). WindowProc tries
 * handlers added with OnMessage, newest first, then the virtual On methods, then DefWindowProc.
 * ForgetWidget undoes Attach and is reached from Detach, DestroyWindow and the destructor; timers,
 * the hook and the wrappers GetDlgItem makes last only while a widget is attached.
 */
#include "framework/Wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QShortcut>
#include <QTextEdit>
#include <QTimerEvent>
#include <QVariant>
#include <QWidget>

#include <algorithm>

#include "framework/DataExchange.h"
#include "framework/FrameWnd.h"
#include "framework/Menu.h"
#include "framework/WinApp.h"
#include "framework/WindowClass.h"
#include "framework/WindowFunctions.h"
#include "framework/WindowMessageEvent.h"
#include "framework/WindowResources.h"

namespace {

constexpr char kWrapperProperty[] = "qelWnd";
constexpr UINT kMinimumTimerElapse = 10;  // as the device: shorter periods are raised to this

QString ToQt(LPCWSTR text) { return CString(text).ToQString(); }

}  // namespace

// Watches the widget's events and hands them to the wrapper. It outlives neither: the
// wrapper unhooks it before either goes away.
class CWnd::Hook : public QObject {
 public:
  explicit Hook(CWnd* wnd) : m_wnd(wnd) {}
  // Clearing the wrapper pointer makes any event still in flight after ForgetWidget pass through
  // to Qt untouched.
  void Unhook() { m_wnd = nullptr; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Events of other objects are passed on; a null wrapper means it has let go of the widget.
    if (m_wnd == nullptr || watched != m_wnd->m_widget) {
      return false;
    }
    return m_wnd->DispatchWidgetEvent(event);
  }

 private:
  CWnd* m_wnd;
};

CWnd::CWnd() = default;

// The widget and its ownership flag are read before ForgetWidget clears them; an owned widget is
// hidden at once and deleted later from the event loop.
CWnd::~CWnd() {
  QWidget* widget = m_widget;
  const bool owned = m_ownsWidget;
  ForgetWidget();
  if (owned && widget != nullptr) {
    widget->hide();
    widget->deleteLater();
  }
}

CWnd* CWnd::FromWidget(const QWidget* widget) {
  if (widget == nullptr) {
    return nullptr;
  }
  // A widget without the property yields an empty QVariant, which converts to a null pointer.
  return static_cast<CWnd*>(widget->property(kWrapperProperty).value<void*>());
}

CWnd* CWnd::FromHandle(HWND hWnd) { return FromWidget(qel::WidgetFromHandle(hWnd)); }

CWnd* CWnd::GetActiveWindow() { return FromWidget(QApplication::activeWindow()); }

// The owner for a new dialog: the given parent's widget, else the main window while visible, else
// the visible active window, else null.
QWidget* CWnd::GetSafeOwnerWidget(CWnd* pParent) {
  if (pParent != nullptr && pParent->GetWidget() != nullptr) {
    return pParent->GetWidget();
  }
  CWnd* main = AfxGetMainWnd();
  if (main != nullptr && main->GetWidget() != nullptr && main->GetWidget()->isVisible()) {
    return main->GetWidget();
  }
  QWidget* active = QApplication::activeWindow();
  return active != nullptr && active->isVisible() ? active : nullptr;
}

BOOL CWnd::Attach(QWidget* widget) {
  // Refuses a second widget for one wrapper and a widget that already has a wrapper, so a widget
  // has at most one wrapper at a time.
  if (widget == nullptr || m_widget != nullptr || FromWidget(widget) != nullptr) {
    return FALSE;
  }
  m_widget = widget;
  m_hWnd = qel::ToHandle(widget);
  // Attach takes ownership by default; SubclassDlgItem and GetDlgItem clear it afterwards for
  // controls that belong to a dialog.
  m_ownsWidget = true;
  widget->setProperty(kWrapperProperty, QVariant::fromValue(static_cast<void*>(this)));
  m_hook = std::make_unique<Hook>(this);
  widget->installEventFilter(m_hook.get());
  // A widget deleted behind the wrapper's back (with its parent) leaves a wrapper without window.
  QObject::connect(widget, &QObject::destroyed, m_hook.get(), [this] {
    m_hWnd = nullptr;
    m_timers.clear();
  });
  return TRUE;
}

QWidget* CWnd::Detach() {
  QWidget* widget = m_widget;
  ForgetWidget();
  return widget;
}

void CWnd::ForgetWidget() {
  // Timers are killed while m_widget is still set, so KillTimer can stop them on the widget.
  KillAllTimers();
  m_controlWrappers.clear();
  if (m_hook != nullptr) {
    m_hook->Unhook();
    if (m_widget != nullptr) {
      m_widget->removeEventFilter(m_hook.get());
      QObject::disconnect(m_widget, nullptr, m_hook.get(), nullptr);
    }
    // The hook may be the very filter that is running now.
    m_hook.release()->deleteLater();
  }
  if (m_widget != nullptr && FromWidget(m_widget) == this) {
    m_widget->setProperty(kWrapperProperty, QVariant());
  }
  m_widget = nullptr;
  m_hWnd = nullptr;
  m_ownsWidget = false;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  if (pParent == nullptr) {
    return FALSE;
  }
  QWidget* control = pParent->GetDlgItemWidget(static_cast<int>(nID));
  if (control == nullptr) {
    return FALSE;
  }
  // Drops any temporary wrapper GetDlgItem made for the control; its destructor clears the wrapper
  // property, so Attach can accept the control.
  pParent->m_controlWrappers.erase(control);
  if (!Attach(control)) {
    return FALSE;
  }
  // The control stays owned by its dialog, so this wrapper's destructor must not delete it.
  m_ownsWidget = false;
  return TRUE;
}

// Converts a RECT's edges to position and size: left 10 and right 110 give x 10 and cx 100.
CREATESTRUCT qel::CreateStructAt(LPCWSTR className, DWORD style, const RECT& rect) {
  CREATESTRUCT cs;
  cs.lpszClass = className;
  cs.style = static_cast<LONG>(style);
  cs.x = rect.left;
  cs.y = rect.top;
  cs.cx = rect.right - rect.left;
  cs.cy = rect.bottom - rect.top;
  return cs;
}

BOOL CWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID) {
  CREATESTRUCT cs = qel::CreateStructAt(lpszClassName, dwStyle, rect);
  cs.lpszName = lpszWindowName;
  QWidget* parent = pParentWnd != nullptr ? pParentWnd->GetWidget() : nullptr;
  // Always a plain QWidget, a child of the parent's widget or top-level when there is no parent.
  return CreateFromWidget(new QWidget(parent), cs, pParentWnd, nID);
}

BOOL CWnd::CreateFromWidget(QWidget* widget, CREATESTRUCT& cs, CWnd* pParentWnd, UINT nID) {
  cs.hwndParent = pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr;
  // The widget is deleted on refusal too, so CreateFromWidget takes ownership of its widget
  // whether it succeeds or not.
  if (!PreCreateWindow(cs) || !Attach(widget)) {
    delete widget;
    return FALSE;
  }
  m_strClassName = cs.lpszClass;
  m_dwStyle = static_cast<DWORD>(cs.style);
  m_dwExStyle = cs.dwExStyle;
  // Id and text are set before WM_CREATE so OnCreate can read them; geometry is set only when both
  // sizes are positive.
  if (nID != 0) {
    SetDlgCtrlID(static_cast<int>(nID));
  }
  if (cs.lpszName != nullptr) {
    SetWindowText(cs.lpszName);
  }
  if (cs.cx > 0 && cs.cy > 0) {
    widget->setGeometry(cs.x, cs.y, cs.cx, cs.cy);
  }
  // OnCreate returning -1 aborts creation; DestroyWindow then sends WM_DESTROY and deletes the
  // widget.
  if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow();
    return FALSE;
  }
  // A child follows WS_VISIBLE; a top-level window stays hidden until it is shown.
  if (!widget->isWindow()) {
    widget->setVisible((m_dwStyle & WS_VISIBLE) != 0);
  }
  qel::WindowClasses::OnWindowCreated(this);
  return TRUE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& /*cs*/) { return TRUE; }

BOOL CWnd::DestroyWindow() {
  QWidget* root = m_widget;
  if (root == nullptr) {
    return FALSE;
  }
  // Collected as QPointers first, so widgets that a WM_DESTROY handler deletes become null rather
  // than dangling.
  std::vector<QPointer<QWidget>> widgets{root};
  for (QWidget* child : root->findChildren<QWidget*>()) {
    widgets.emplace_back(child);
  }
  // WM_DESTROY goes to the window first, then to its children, as on the device. A handler
  // may destroy other windows meanwhile, so each wrapper is looked up afresh.
  for (const QPointer<QWidget>& widget : widgets) {
    if (CWnd* wnd = FromWidget(widget)) {
      wnd->SendMessage(WM_DESTROY);
    }
  }
  // Every wrapper is detached before any PostNcDestroy runs, so a PostNcDestroy that deletes its
  // wrapper finds no widget left to delete.
  std::vector<CWnd*> destroyed;
  for (const QPointer<QWidget>& widget : widgets) {
    qel::WindowClasses::OnWindowDestroyed(widget);
    if (CWnd* wnd = FromWidget(widget)) {
      wnd->ForgetWidget();
      destroyed.push_back(wnd);
    }
  }
  if (root != nullptr) {
    root->hide();
    // Later: the widget may be the one whose event is being handled now.
    root->deleteLater();
  }
  for (CWnd* wnd : destroyed) {
    wnd->PostNcDestroy();
  }
  return TRUE;
}

bool CWnd::DispatchWidgetEvent(QEvent* event) {
  // OnWidgetEvent sees each event before the translation below and can claim it.
  if (OnWidgetEvent(event)) {
    return true;
  }
  QWidget* widget = m_widget;
  if (event->type() == qel::WindowMessageEvent::EventType()) {
    const auto* message = static_cast<qel::WindowMessageEvent*>(event);
    WindowProc(message->Message(), message->WParam(), message->LParam());
    return true;
  }
  switch (event->type()) {
    case QEvent::Timer: {
      const int qtId = static_cast<QTimerEvent*>(event)->timerId();
      const auto it = std::find_if(m_timers.begin(), m_timers.end(),
                                   [qtId](const auto& entry) { return entry.second == qtId; });
      if (it == m_timers.end()) {
        return false;  // one of the widget's own timers
      }
      // wParam carries the caller's timer id, the key of m_timers, not Qt's timer id.
      WindowProc(WM_TIMER, it->first, 0);
      return true;
    }
    case QEvent::Resize: {
      const QSize size = static_cast<QResizeEvent*>(event)->size();
      // Width and height are cut to 16 bits each; false is returned so the widget also handles its
      // own resize.
      WindowProc(WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(static_cast<WORD>(size.width()), static_cast<WORD>(size.height())));
      return false;
    }
    case QEvent::Paint:
      // The widget paints itself first; OnPaint draws over it.
      static_cast<QObject*>(widget)->event(event);
      WindowProc(WM_PAINT, 0, 0);
      return true;
    case QEvent::Close:
      // Ignored so Qt does not close the window itself; OnClose decides, and by default destroys
      // it.
      event->ignore();
      WindowProc(WM_CLOSE, 0, 0);
      return true;
    default:
      return false;
  }
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (OnWndMsg(message, wParam, lParam, &result)) {
    return result;
  }
  return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) { return 0; }

void CWnd::OnMessage(UINT message, MessageHandler handler) {
  m_messageHandlers.emplace_back(message, std::move(handler));
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Newest first, so a later OnMessage for a message overrides an earlier one; the handler is
  // copied before the call so one that adds handlers cannot invalidate it.
  for (auto it = m_messageHandlers.rbegin(); it != m_messageHandlers.rend(); ++it) {
    if (it->first == message) {
      const MessageHandler handler = it->second;
      *pResult = handler(wParam, lParam);
      return TRUE;
    }
  }
  switch (message) {
    case WM_COMMAND:
      *pResult = OnCommand(wParam, lParam);
      return TRUE;
    case WM_CREATE:
      *pResult = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
      return TRUE;
    case WM_DESTROY:
      OnDestroy();
      return TRUE;
    case WM_CLOSE:
      OnClose();
      return TRUE;
    case WM_SIZE:
      // LOWORD and HIWORD unpack the width and height that DispatchWidgetEvent packed.
      OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)),
             HIWORD(static_cast<DWORD_PTR>(lParam)));
      return TRUE;
    case WM_PAINT:
      OnPaint();
      return TRUE;
    case WM_TIMER:
      OnTimer(wParam);
      return TRUE;
    case WM_INITMENUPOPUP:
      OnInitMenuPopup(reinterpret_cast<CMenu*>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)),
                      HIWORD(static_cast<DWORD_PTR>(lParam)));
      return TRUE;
    default:
      return FALSE;
  }
}

int CWnd::OnCreate(LPCREATESTRUCT /*lpCreateStruct*/) { return 0; }

void CWnd::OnClose() { DestroyWindow(); }

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT nID = LOWORD(wParam);
  // lParam 0 means no control sent the command (a menu or accelerator), so it goes to RunCommand;
  // a control's notification code in the high word goes to OnCmdMsg.
  if (lParam == 0) {
    return RunCommand(nID);
  }
  return OnCmdMsg(nID, HIWORD(wParam), nullptr);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Synchronous: WindowProc runs at once, whereas PostMessage goes through PostMessageW and the
  // widget's event queue.
  return WindowProc(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessageW(m_hWnd, message, wParam, lParam);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* /*lpfnTimer*/) {
  if (m_widget == nullptr) {
    return 0;
  }
  // Restarting an id replaces its timer rather than adding one; the period is raised to at least
  // 10 ms, so 0 becomes 10.
  KillTimer(nIDEvent);
  const int qtId = m_widget->startTimer(static_cast<int>(std::max(nElapse, kMinimumTimerElapse)), Qt::PreciseTimer);
  if (qtId == 0) {
    return 0;
  }
  m_timers[nIDEvent] = qtId;
  // Id 0 is stored under 0 but answered as 1, so success is always nonzero.
  return nIDEvent != 0 ? nIDEvent : 1;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
  const auto it = m_timers.find(nIDEvent);
  if (it == m_timers.end()) {
    return FALSE;
  }
  if (m_widget != nullptr) {
    m_widget->killTimer(it->second);
  }
  m_timers.erase(it);
  return TRUE;
}

void CWnd::KillAllTimers() {
  // Goes through KillTimer, which erases the entry, instead of iterating the map while it shrinks.
  while (!m_timers.empty()) {
    KillTimer(m_timers.begin()->first);
  }
}

BOOL CWnd::ShowWindow(int nCmdShow) {
  if (m_widget == nullptr) {
    return FALSE;
  }
  const BOOL wasVisible = m_widget->isVisible();
  switch (nCmdShow) {
    case SW_HIDE:
      m_widget->hide();
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
      m_widget->showMinimized();
      break;
    case SW_SHOWMAXIMIZED:
      m_widget->showMaximized();
      break;
    case SW_RESTORE:
      m_widget->showNormal();
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      m_widget->setAttribute(Qt::WA_ShowWithoutActivating);
      m_widget->show();
      break;
    default:
      m_widget->show();
      if (m_widget->isWindow()) {
        m_widget->raise();
        m_widget->activateWindow();
      }
      break;
  }
  // The answer is whether the widget was visible before, not whether the call succeeded.
  return wasVisible;
}

void CWnd::UpdateWindow() {
  if (m_widget != nullptr && m_widget->isVisible()) {
    m_widget->repaint();
  }
}

BOOL CWnd::IsWindowVisible() const { return m_widget != nullptr && m_widget->isVisible(); }

BOOL CWnd::EnableWindow(BOOL bEnable) {
  if (m_widget == nullptr) {
    return FALSE;
  }
  const BOOL wasDisabled = !m_widget->isEnabled();
  m_widget->setEnabled(bEnable != FALSE);
  return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return m_widget != nullptr && m_widget->isEnabled(); }

void CWnd::SetWindowText(LPCWSTR lpszString) {
  QWidget* widget = m_widget;
  if (widget == nullptr) {
    return;
  }
  const QString text = ToQt(lpszString);
  // Each control kind gets the text in the property it shows; a non-editable combo box and any
  // other widget get it as the window title.
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(text);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
    plain->setPlainText(text);
  } else if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
    rich->setPlainText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(widget); combo != nullptr && combo->isEditable()) {
    combo->setEditText(text);
  } else {
    widget->setWindowTitle(text);
  }
}

void CWnd::GetWindowText(CString& rString) const {
  QWidget* widget = m_widget;
  if (widget == nullptr) {
    rString.Empty();
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    rString = edit->text();
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    rString = label->text();
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    rString = button->text();
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
    rString = plain->toPlainText();
  } else if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
    rString = rich->toPlainText();
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    rString = group->title();
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    rString = combo->currentText();
  } else {
    rString = widget->windowTitle();
  }
}

int CWnd::GetWindowTextLength() const {
  CString text;
  GetWindowText(text);
  return text.GetLength();
}

void CWnd::GetClientRect(LPRECT lpRect) const {
  if (lpRect == nullptr) {
    return;
  }
  const QSize size = m_widget != nullptr ? m_widget->size() : QSize(0, 0);
  *lpRect = RECT{0, 0, size.width(), size.height()};
}

void CWnd::GetWindowRect(LPRECT lpRect) const {
  if (lpRect == nullptr) {
    return;
  }
  if (m_widget == nullptr) {
    *lpRect = RECT{0, 0, 0, 0};
    return;
  }
  // A top-level window's rectangle includes its frame; a child's is its own area mapped to screen
  // coordinates, with right and bottom exclusive (left plus width).
  const QRect frame = m_widget->isWindow() ? m_widget->frameGeometry()
                                           : QRect(m_widget->mapToGlobal(QPoint(0, 0)), m_widget->size());
  *lpRect = RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
  if (m_widget == nullptr) {
    return;
  }
  m_widget->setGeometry(x, y, nWidth, nHeight);
  if (bRepaint) {
    m_widget->update();
  }
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const {
  if (m_widget != nullptr && lpPoint != nullptr) {
    const QPoint global = m_widget->mapToGlobal(QPoint(lpPoint->x, lpPoint->y));
    *lpPoint = POINT{global.x(), global.y()};
  }
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const {
  if (m_widget != nullptr && lpPoint != nullptr) {
    const QPoint local = m_widget->mapFromGlobal(QPoint(lpPoint->x, lpPoint->y));
    *lpPoint = POINT{local.x(), local.y()};
  }
}

void CWnd::Invalidate(BOOL /*bErase*/) {
  if (m_widget != nullptr) {
    m_widget->update();
  }
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) {
  if (m_widget == nullptr) {
    return;
  }
  if (lpRect == nullptr) {
    Invalidate(bErase);
    return;
  }
  // RECT's right and bottom are exclusive and QRect's corners inclusive, so {0,0,10,10} becomes
  // the 10 by 10 rectangle from (0,0) to (9,9).
  m_widget->update(QRect(QPoint(lpRect->left, lpRect->top), QPoint(lpRect->right - 1, lpRect->bottom - 1)));
}

CWnd* CWnd::SetFocus() {
  // The previous focus is read before it moves; null when the focused widget has no wrapper.
  CWnd* previous = FromWidget(QApplication::focusWidget());
  if (m_widget != nullptr) {
    m_widget->setFocus(Qt::OtherFocusReason);
  }
  return previous;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd) {
  const DWORD before = m_dwStyle;
  m_dwStyle = (m_dwStyle & ~dwRemove) | dwAdd;
  if (m_widget != nullptr) {
    // Only changed bits reach the widget: WS_VISIBLE shows or hides it, WS_DISABLED disables or
    // enables it; other bits are only stored.
    if ((before ^ m_dwStyle) & WS_VISIBLE) {
      m_widget->setVisible((m_dwStyle & WS_VISIBLE) != 0);
    }
    if ((before ^ m_dwStyle) & WS_DISABLED) {
      m_widget->setEnabled((m_dwStyle & WS_DISABLED) == 0);
    }
  }
  return before != m_dwStyle;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd) {
  const DWORD before = m_dwExStyle;
  m_dwExStyle = (m_dwExStyle & ~dwRemove) | dwAdd;
  // Only the context help button is mapped, and only for top-level windows.
  if (m_widget != nullptr && m_widget->isWindow() && ((before ^ m_dwExStyle) & WS_EX_CONTEXTHELP)) {
    const bool visible = m_widget->isVisible();
    m_widget->setWindowFlag(Qt::WindowContextHelpButtonHint, (m_dwExStyle & WS_EX_CONTEXTHELP) != 0);
    if (visible) {
      m_widget->show();  // changing a window's flags hides it
    }
  }
  return before != m_dwExStyle;
}

CWnd* CWnd::GetParent() const {
  // Skips ancestors without a wrapper and returns the nearest one that has one.
  for (QWidget* widget = m_widget != nullptr ? m_widget->parentWidget() : nullptr; widget != nullptr;
       widget = widget->parentWidget()) {
    if (CWnd* wnd = FromWidget(widget)) {
      return wnd;
    }
  }
  return nullptr;
}

CWnd* CWnd::GetOwner() const { return m_pOwner != nullptr ? m_pOwner : GetParent(); }

CFrameWnd* CWnd::GetParentFrame() const {
  for (CWnd* wnd = GetParent(); wnd != nullptr; wnd = wnd->GetParent()) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(wnd)) {
      return frame;
    }
  }
  return nullptr;
}

BOOL CWnd::IsChild(const CWnd* pWnd) const {
  // A window is not its own child; any descendant counts, not only direct children.
  return pWnd != nullptr && m_widget != nullptr && pWnd->m_widget != nullptr && pWnd->m_widget != m_widget &&
         m_widget->isAncestorOf(pWnd->m_widget);
}

QWidget* CWnd::GetDlgItemWidget(int nID) const {
  // Id 0 is what ControlId gives an unmarked widget, so it would match any of them and is refused.
  if (m_widget == nullptr || nID == 0) {
    return nullptr;
  }
  for (QWidget* child : m_widget->findChildren<QWidget*>()) {
    if (qel::ControlId(child) == nID) {
      return child;
    }
  }
  return nullptr;
}

CWnd* CWnd::GetDlgItem(int nID) const {
  QWidget* control = GetDlgItemWidget(nID);
  if (control == nullptr) {
    return nullptr;
  }
  if (CWnd* wnd = FromWidget(control)) {
    return wnd;
  }
  // A control without a wrapper gets a non-owning one kept in m_controlWrappers; the pointer lasts
  // until ForgetWidget clears that map or SubclassDlgItem replaces it.
  auto wrapper = std::make_unique<CWnd>();
  wrapper->Attach(control);
  wrapper->m_ownsWidget = false;
  CWnd* result = wrapper.get();
  m_controlWrappers[control] = std::move(wrapper);
  return result;
}

int CWnd::GetDlgCtrlID() const { return qel::ControlId(m_widget); }

void CWnd::SetDlgCtrlID(int nID) { qel::SetControlId(m_widget, nID); }

void CWnd::SetDlgItemText(int nID, LPCWSTR lpszString) {
  if (CWnd* control = GetDlgItem(nID)) {
    control->SetWindowText(lpszString);
  }
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
  rString.Empty();
  if (CWnd* control = GetDlgItem(nID)) {
    control->GetWindowText(rString);
  }
  return rString.GetLength();
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) {
  QWidget* control = GetDlgItemWidget(nIDButton);
  if (auto* box = qobject_cast<QCheckBox*>(control)) {
    // nCheck 2 means indeterminate; any other nonzero value means checked.
    box->setCheckState(nCheck == 2 ? Qt::PartiallyChecked : (nCheck != 0 ? Qt::Checked : Qt::Unchecked));
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setChecked(nCheck != 0);
  }
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const {
  QWidget* control = GetDlgItemWidget(nIDButton);
  if (auto* box = qobject_cast<QCheckBox*>(control)) {
    switch (box->checkState()) {
      case Qt::Checked:
        return 1;
      case Qt::PartiallyChecked:
        return 2;
      default:
        return 0;
    }
  }
  const auto* button = qobject_cast<QAbstractButton*>(control);
  // A control that is not a button, or a missing id, reads as 0.
  return button != nullptr && button->isChecked() ? 1 : 0;
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  // DoDataExchange reports failure by throwing DataExchangeFailure, which becomes FALSE here.
  CDataExchange dx(this, bSaveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (const qel::DataExchangeFailure&) {
    return FALSE;
  }
  return TRUE;
}

void CWnd::AddShortcut(const QKeySequence& keys, UINT nID) {
  if (m_widget == nullptr || keys.isEmpty()) {
    return;
  }
  auto* shortcut = new QShortcut(keys, m_widget);  // the widget owns it
  // Window context: the keys act while any widget of this window has focus.
  shortcut->setContext(Qt::WindowShortcut);
  QWidget* widget = m_widget;
  QObject::connect(shortcut, &QShortcut::activated, shortcut, [widget, nID] {
    // Whatever wrapper the window has when the keys are pressed.
    if (CWnd* wnd = FromWidget(widget)) {
      // The high word 1 marks an accelerator command; lParam 0 sends it to RunCommand in
      // OnCommand.
      wnd->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), 1), 0);
    }
  });
}

void CWnd::RouteControlCommands(QWidget* root) {
  if (root == nullptr) {
    return;
  }
  // Clicks go to this wrapper's window, or to root's own wrapper when this one has no widget.
  QWidget* window = m_widget != nullptr ? m_widget.data() : root;
  for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
    const int nID = qel::ControlId(button);
    if (nID == 0) {
      continue;
    }
    // The window is held as a QPointer, so a click after it is deleted is dropped; only buttons
    // with a nonzero control id are connected, and each click sends BN_CLICKED with the button's
    // handle.
    QObject::connect(button, &QAbstractButton::clicked, button, [window = QPointer<QWidget>(window), button, nID] {
      if (CWnd* wnd = FromWidget(window)) {
        wnd->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), BN_CLICKED),
                         reinterpret_cast<LPARAM>(qel::ToHandle(button)));
      }
    });
  }
}
