/*
 * Wraps a QToolBar as a command bar that holds an optional menu bar, whose top-level actions sit
 * ahead of the buttons, and a list of buttons that each pair a TBBUTTON record with the QAction
 * shown for it. The TBBUTTON state is what the bar keeps: every change writes it first, and Apply
 * then copies it onto the action (visibility, enabled, checked, icon and label). A click goes
 * through OnClicked, which sends WM_COMMAND to the bar, and OnWndMsg passes it, like
 * WM_INITMENUPOPUP, on to the owner. OnUpdateCmdUI lets command-update handlers set each button's
 * enabled and check state. Most methods return FALSE or do nothing while the wrapper holds no
 * QToolBar, so Create comes first.
 */
#include "framework/CommandBar.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>

#include <algorithm>

#include "framework/FrameWnd.h"
#include "framework/WindowResources.h"
#include "framework/core/CmdUI.h"

namespace {

// Sets or clears only the bits of flag and keeps the others; for example, state 0x05 with flag
// 0x04 turned off gives 0x01.
void SetFlag(BYTE& state, BYTE flag, bool on) {
  state = static_cast<BYTE>(on ? (state | flag) : (state & ~flag));
}

}  // namespace

// m_connections is the context object of every button's triggered connection, so those connections
// end when this wrapper destroys it.
CCommandBar::CCommandBar() : m_connections(std::make_unique<QObject>()) {}

// Clears the owner that InsertMenuBar gave the menu before the menu member is destroyed with the
// wrapper.
CCommandBar::~CCommandBar() {
  if (m_menu != nullptr) {
    m_menu->SetOwner(nullptr);
  }
}

// Null until Create has made the bar, or when the wrapped widget is not a QToolBar.
QToolBar* CCommandBar::GetToolBar() const { return qobject_cast<QToolBar*>(GetWidget()); }

// Makes a fixed tool bar; a frame parent registers it, another parent with a box layout appends
// it, and WS_VISIBLE decides whether it shows.
BOOL CCommandBar::Create(CWnd* pParentWnd, UINT nID, DWORD dwStyle) {
  QWidget* parent = pParentWnd != nullptr ? pParentWnd->GetWidget() : nullptr;
  auto* bar = new QToolBar(parent);  // owned by this wrapper, then by its parent widget
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setContextMenuPolicy(Qt::PreventContextMenu);
  CREATESTRUCT cs;
  cs.lpszClass = u"CommandBar";
  cs.style = static_cast<LONG>(dwStyle);
  if (!CreateFromWidget(bar, cs, pParentWnd, nID)) {
    return FALSE;
  }
  if (auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd)) {
    frame->AddCommandBar(this);
  } else if (parent != nullptr) {
    if (auto* box = qobject_cast<QBoxLayout*>(parent->layout())) {
      box->addWidget(bar);
    }
  }
  bar->setVisible((dwStyle & WS_VISIBLE) != 0);
  return TRUE;
}

BOOL CCommandBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // The bar's menus and buttons speak for its owner.
  if (message == WM_COMMAND || message == WM_INITMENUPOPUP) {
    CWnd* owner = GetOwner();
    *pResult = owner != nullptr ? owner->SendMessage(message, wParam, lParam) : 0;
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// An unknown menu ID returns FALSE and leaves any current menu bar in place.
BOOL CCommandBar::InsertMenuBar(UINT nMenuID) {
  const qel::MenuDefinition* menu = qel::WindowResources::FindMenu(nMenuID);
  return menu != nullptr && InsertMenuBar(*menu);
}

// Replaces any earlier menu bar; each top-level action is inserted before the first button, or at
// the end when there is none, so the menus always lead the bar.
BOOL CCommandBar::InsertMenuBar(const qel::MenuDefinition& menu) {
  QToolBar* bar = GetToolBar();
  if (bar == nullptr) {
    return FALSE;
  }
  RemoveMenuBar();
  m_menu = std::make_unique<CMenu>();
  m_menu->LoadMenu(menu);
  m_menu->SetOwner(this);
  QAction* firstButton = m_buttons.empty() ? nullptr : m_buttons.front().action;
  for (QAction* action : m_menu->GetQMenu()->actions()) {
    bar->insertAction(firstButton, action);
    // A menu title opens its menu on the press itself instead of acting as a button with a
    // separate arrow.
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)); button != nullptr && action->menu()) {
      button->setPopupMode(QToolButton::InstantPopup);
    }
  }
  return TRUE;
}

// Only the menu's actions leave the bar; the buttons stay.
void CCommandBar::RemoveMenuBar() {
  if (m_menu == nullptr) {
    return;
  }
  if (QToolBar* bar = GetToolBar()) {
    for (QAction* action : m_menu->GetQMenu()->actions()) {
      bar->removeAction(action);
    }
  }
  m_menu->SetOwner(nullptr);
  m_menu.reset();
}

// The icon size is set before the buttons are made; it is square, taken from the definition's
// imageSize.
BOOL CCommandBar::LoadToolBar(UINT nIDResource) {
  const qel::ToolbarDefinition* toolbar = qel::WindowResources::FindToolbar(nIDResource);
  if (toolbar == nullptr || GetToolBar() == nullptr) {
    return FALSE;
  }
  GetToolBar()->setIconSize(QSize(toolbar->imageSize, toolbar->imageSize));
  return SetButtons(toolbar->commands);
}

// Existing buttons are deleted from the last one back. Command 0 becomes a separator, and the
// others take image indices that count only non-separators: {10, 0, 11} gives images 0 and 1.
BOOL CCommandBar::SetButtons(const std::vector<UINT>& commands) {
  if (GetToolBar() == nullptr) {
    return FALSE;
  }
  while (!m_buttons.empty()) {
    DeleteButton(static_cast<int>(m_buttons.size()) - 1);
  }
  int image = 0;
  for (UINT command : commands) {
    TBBUTTON button;
    if (command == 0) {
      button.fsStyle = TBSTYLE_SEP;
    } else {
      button.idCommand = static_cast<int>(command);
      button.iBitmap = image++;
    }
    AddButton(button);
  }
  return TRUE;
}

// Each image and tooltip setter stores its list and then reapplies every button, so the order of
// these calls does not matter.
void CCommandBar::SetImageList(const std::vector<QIcon>& images) {
  m_images = images;
  RefreshIcons();
}

void CCommandBar::SetDisabledImageList(const std::vector<QIcon>& images) {
  m_disabledImages = images;
  RefreshIcons();
}

void CCommandBar::SetToolTips(const std::vector<CString>& labels) {
  m_toolTips = labels;
  RefreshIcons();
}

// Gives an empty icon for an index outside the images, the normal image when no disabled one
// exists, and otherwise an icon that pairs both at the bar's icon size (16 by 16 without a bar).
QIcon CCommandBar::IconFor(int iBitmap) const {
  if (iBitmap < 0 || static_cast<std::size_t>(iBitmap) >= m_images.size()) {
    return {};
  }
  const QIcon& normal = m_images[static_cast<std::size_t>(iBitmap)];
  if (static_cast<std::size_t>(iBitmap) >= m_disabledImages.size() ||
      m_disabledImages[static_cast<std::size_t>(iBitmap)].isNull()) {
    return normal;
  }
  const QSize size = GetToolBar() != nullptr ? GetToolBar()->iconSize() : QSize(16, 16);
  QIcon combined;
  combined.addPixmap(normal.pixmap(size), QIcon::Normal);
  combined.addPixmap(m_disabledImages[static_cast<std::size_t>(iBitmap)].pixmap(size), QIcon::Disabled);
  return combined;
}

void CCommandBar::RefreshIcons() {
  for (Button& button : m_buttons) {
    Apply(button);
  }
}

// A separator gets no command data and no connection; any other action reports its clicks to
// OnClicked.
QAction* CCommandBar::MakeAction(const TBBUTTON& button) {
  auto* action = new QAction(GetToolBar());  // owned by the tool bar
  if (button.fsStyle & TBSTYLE_SEP) {
    action->setSeparator(true);
    return action;
  }
  action->setData(button.idCommand);
  QObject::connect(action, &QAction::triggered, m_connections.get(), [this, action] { OnClicked(action); });
  return action;
}

// Must be given an element of m_buttons, because the label is chosen by the non-separator buttons
// stored before it.
void CCommandBar::Apply(Button& button) {
  QAction* action = button.action;
  const TBBUTTON& tb = button.tb;
  action->setVisible((tb.fsState & TBSTATE_HIDDEN) == 0);
  if (tb.fsStyle & TBSTYLE_SEP) {
    return;
  }
  action->setEnabled((tb.fsState & TBSTATE_ENABLED) != 0);
  const bool checked = (tb.fsState & TBSTATE_CHECKED) != 0;
  // The action becomes checkable when needed but is never made uncheckable here.
  if (checked || (tb.fsStyle & TBSTYLE_CHECK)) {
    action->setCheckable(true);
  }
  action->setChecked(checked);
  action->setIcon(IconFor(tb.iBitmap));
  // For buttons [A, separator, B], B counts only A, so it takes m_toolTips[1]; with no tooltip at
  // that position the label is empty.
  const auto ordinal = std::count_if(m_buttons.begin(), m_buttons.end(), [&](const Button& other) {
    return &other < &button && (other.tb.fsStyle & TBSTYLE_SEP) == 0;
  });
  const QString label = static_cast<std::size_t>(ordinal) < m_toolTips.size()
                            ? m_toolTips[static_cast<std::size_t>(ordinal)].ToQString()
                            : QString();
  action->setText(label);
  action->setToolTip(label);
}

int CCommandBar::GetButtonCount() const { return static_cast<int>(m_buttons.size()); }

BOOL CCommandBar::GetButton(int nIndex, TBBUTTON* pButton) const {
  if (nIndex < 0 || nIndex >= GetButtonCount() || pButton == nullptr) {
    return FALSE;
  }
  *pButton = m_buttons[static_cast<std::size_t>(nIndex)].tb;
  return TRUE;
}

BOOL CCommandBar::AddButton(const TBBUTTON& button) { return InsertButton(GetButtonCount(), button); }

// nIndex may equal the count, which appends; the action goes before the one now at nIndex so that
// the bar's order matches m_buttons.
BOOL CCommandBar::InsertButton(int nIndex, const TBBUTTON& button) {
  QToolBar* bar = GetToolBar();
  if (bar == nullptr || nIndex < 0 || nIndex > GetButtonCount()) {
    return FALSE;
  }
  QAction* before = nIndex < GetButtonCount() ? m_buttons[static_cast<std::size_t>(nIndex)].action : nullptr;
  QAction* action = MakeAction(button);
  bar->insertAction(before, action);
  const auto it = m_buttons.insert(m_buttons.begin() + nIndex, Button{button, action});
  Apply(*it);
  return TRUE;
}

// The entry leaves m_buttons first, so a later OnClicked for this action finds nothing and
// returns.
BOOL CCommandBar::DeleteButton(int nIndex) {
  if (nIndex < 0 || nIndex >= GetButtonCount()) {
    return FALSE;
  }
  QAction* action = m_buttons[static_cast<std::size_t>(nIndex)].action;
  m_buttons.erase(m_buttons.begin() + nIndex);
  if (QToolBar* bar = GetToolBar()) {
    bar->removeAction(action);
  }
  action->deleteLater();  // it may be the button whose click is being handled
  return TRUE;
}

// Gives the first non-separator with the command, or -1; separators never match.
int CCommandBar::CommandToIndex(UINT nID) const {
  for (std::size_t i = 0; i < m_buttons.size(); ++i) {
    const TBBUTTON& tb = m_buttons[i].tb;
    if ((tb.fsStyle & TBSTYLE_SEP) == 0 && static_cast<UINT>(tb.idCommand) == nID) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

const CCommandBar::Button* CCommandBar::Find(UINT nID) const {
  const int index = CommandToIndex(nID);
  return index < 0 ? nullptr : &m_buttons[static_cast<std::size_t>(index)];
}

CCommandBar::Button* CCommandBar::Find(UINT nID) {
  const int index = CommandToIndex(nID);
  return index < 0 ? nullptr : &m_buttons[static_cast<std::size_t>(index)];
}

// Returns -1 when the command is absent, which keeps it apart from a real state of 0.
int CCommandBar::GetState(UINT nID) const {
  const Button* button = Find(nID);
  return button == nullptr ? -1 : button->tb.fsState;
}

BOOL CCommandBar::SetState(UINT nID, UINT nState) {
  Button* button = Find(nID);
  if (button == nullptr) {
    return FALSE;
  }
  button->tb.fsState = static_cast<BYTE>(nState);
  Apply(*button);
  return TRUE;
}

// Changes only flag and keeps the button's other state bits; returns FALSE when no button has the
// command.
BOOL CCommandBar::SetStateFlag(UINT nID, BYTE flag, bool on) {
  const int state = GetState(nID);
  if (state < 0) {
    return FALSE;
  }
  BYTE next = static_cast<BYTE>(state);
  SetFlag(next, flag, on);
  return SetState(nID, next);
}

BOOL CCommandBar::EnableButton(UINT nID, BOOL bEnable) { return SetStateFlag(nID, TBSTATE_ENABLED, bEnable != FALSE); }

BOOL CCommandBar::CheckButton(UINT nID, BOOL bCheck) { return SetStateFlag(nID, TBSTATE_CHECKED, bCheck != FALSE); }

BOOL CCommandBar::HideButton(UINT nID, BOOL bHide) { return SetStateFlag(nID, TBSTATE_HIDDEN, bHide != FALSE); }

BOOL CCommandBar::IsButtonEnabled(UINT nID) const {
  const Button* button = Find(nID);
  return button != nullptr && (button->tb.fsState & TBSTATE_ENABLED) != 0;
}

BOOL CCommandBar::IsButtonChecked(UINT nID) const {
  const Button* button = Find(nID);
  return button != nullptr && (button->tb.fsState & TBSTATE_CHECKED) != 0;
}

BOOL CCommandBar::IsButtonHidden(UINT nID) const {
  const Button* button = Find(nID);
  return button != nullptr && (button->tb.fsState & TBSTATE_HIDDEN) != 0;
}

// Each record is copied, because DoUpdate may run handlers that insert or delete buttons. The
// check state is written only when a handler set it: check 1 sets CHECKED and 2 sets
// INDETERMINATE. Apply runs only for a state that changed.
void CCommandBar::OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  for (std::size_t i = 0; i < m_buttons.size(); ++i) {
    const TBBUTTON tb = m_buttons[i].tb;
    if (tb.fsStyle & TBSTYLE_SEP) {
      continue;
    }
    CCmdUI state(static_cast<UINT>(tb.idCommand), (tb.fsState & TBSTATE_ENABLED) != 0,
                 (tb.fsState & TBSTATE_CHECKED) != 0 ? 1 : 0);
    state.DoUpdate(pTarget, bDisableIfNoHndler);
    // An update handler may have changed the buttons: look the command up again.
    Button* button = Find(static_cast<UINT>(tb.idCommand));
    if (button == nullptr) {
      continue;
    }
    BYTE next = button->tb.fsState;
    SetFlag(next, TBSTATE_ENABLED, state.IsEnabled() != FALSE);
    if (state.IsCheckChanged()) {
      SetFlag(next, TBSTATE_CHECKED, state.GetCheck() == 1);
      SetFlag(next, TBSTATE_INDETERMINATE, state.GetCheck() == 2);
    }
    if (next != button->tb.fsState) {
      button->tb.fsState = next;
      Apply(*button);
    }
  }
}

// Finds the button by its action; when the button has already been deleted, the click is ignored.
void CCommandBar::OnClicked(QAction* action) {
  const auto it = std::find_if(m_buttons.begin(), m_buttons.end(),
                               [action](const Button& button) { return button.action == action; });
  if (it == m_buttons.end()) {
    return;
  }
  // For a check button, the action's own toggled state becomes the stored checked flag.
  if (it->tb.fsStyle & TBSTYLE_CHECK) {
    SetFlag(it->tb.fsState, TBSTATE_CHECKED, action->isChecked());
  } else {
    // A plain button shows the checked state it was given, not the click's toggle.
    action->setChecked((it->tb.fsState & TBSTATE_CHECKED) != 0);
  }
  const UINT nID = static_cast<UINT>(it->tb.idCommand);
  // Last: the command may destroy this bar.
  SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), 0), 0);
}
