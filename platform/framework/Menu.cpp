/*
 * Builds CMenu on QMenu in three ways: from a menu definition with its popups built recursively,
 * item by item, or by taking over another CMenu's popup. A tree of wrappers shares one root. The
 * root holds the owner widget, the tracking flag and the QObject on which every aboutToShow and
 * triggered connection is made, so resetting that object drops them all. GetSubMenu creates popup
 * wrappers on demand, each pointing at the root. Opening any popup sends the owner
 * WM_INITMENUPOPUP; triggering a command sends WM_COMMAND, except while TrackPopupMenu's exec
 * runs, which sends or answers the chosen id once the menu closes.
 */
#include "framework/Menu.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QVariant>

#include <algorithm>

#include "framework/ThemeIconOnFirstUse.h"
#include "framework/WindowResources.h"
#include "framework/Wnd.h"

namespace {

// Answered for a missing item, and by GetMenuItemCount when there is no menu.
constexpr UINT kNoItem = static_cast<UINT>(-1);
// A dynamic property on the item's QAction that holds its parsed key list.
constexpr char kShortcutsProperty[] = "qelShortcuts";

// The command id is stored in the action's data; an action without data reads 0.
UINT CommandOf(const QAction* action) { return action->data().toUInt(); }

// Popups and separators carry no command.
bool IsCommand(const QAction* action) { return !action->isSeparator() && action->menu() == nullptr; }

// An empty name gives no icon. A resource path (":") or absolute path is loaded directly; any
// other name is treated as a theme icon name.
QIcon IconFor(const CString& name) {
  if (name.IsEmpty()) {
    return {};
  }
  const QString text = name.ToQString();
  // A theme's icon is looked up when its menu first opens: the lookup walks the theme's folders.
  return text.startsWith(u':') || text.startsWith(u'/') ? QIcon(text) : qel::ThemeIconOnFirstUse::Make(text);
}

// Depth first: each item is checked before the items of its popup, so with duplicate ids the first
// one in that order wins.
QAction* FindByCommand(const QMenu* menu, UINT nID) {
  for (QAction* action : menu->actions()) {
    if (IsCommand(action) && CommandOf(action) == nID) {
      return action;
    }
    if (QMenu* popup = action->menu()) {
      if (QAction* found = FindByCommand(popup, nID)) {
        return found;
      }
    }
  }
  return nullptr;
}

}  // namespace

QList<QKeySequence> CMenu::ItemShortcuts(const QAction* action) {
  return action->property(kShortcutsProperty).value<QList<QKeySequence>>();
}

// The first key is appended only when the item has keys and the text has no tab yet, so a text
// that already shows its key is not given a second one. For example, "Open" with Ctrl+O becomes
// "Open", a tab, then Ctrl+O in the platform's wording.
void CMenu::SetItemText(QAction* action, const QString& text) {
  const QList<QKeySequence> keys = ItemShortcuts(action);
  action->setText(keys.isEmpty() || text.contains(u'\t')
                      ? text
                      : text + u'\t' + keys.front().toString(QKeySequence::NativeText));
}

CMenu::CMenu() = default;

CMenu::~CMenu() { DestroyMenu(); }

BOOL CMenu::DestroyMenu() {
  // Popup wrappers and connections are dropped before the QMenu goes. A menu that is not owned,
  // such as a popup handed to another menu or a GetSubMenu wrapper's menu, is only forgotten.
  m_popups.clear();
  m_connections.reset();
  if (m_owned && m_menu != nullptr) {
    m_menu->hide();
    m_menu->deleteLater();  // it may be the menu whose signal is being handled
  }
  m_menu = nullptr;
  m_owned = false;
  return TRUE;
}

void CMenu::Adopt(QMenu* menu) {
  DestroyMenu();
  m_menu = menu;
  // m_root is cleared so this wrapper becomes its own root. The connection object must exist
  // before Bind, which connects onto Root()->m_connections.
  m_owned = true;
  m_root = nullptr;
  m_connections = std::make_unique<QObject>();
  Bind(menu);
}

BOOL CMenu::CreatePopupMenu() {
  Adopt(new QMenu);  // this menu owns it (DestroyMenu)
  return TRUE;
}

BOOL CMenu::LoadMenu(UINT nIDResource) {
  const qel::MenuDefinition* menu = qel::WindowResources::FindMenu(nIDResource);
  // FALSE when no resource is registered under that id.
  if (menu == nullptr) {
    return FALSE;
  }
  return LoadMenu(*menu);
}

BOOL CMenu::LoadMenu(const qel::MenuDefinition& menu) {
  // Replaces any previous menu; the definition's top-level entries become the new menu's items.
  CreatePopupMenu();
  for (const qel::MenuItem& item : menu) {
    AddItem(m_menu, item);
  }
  return TRUE;
}

QAction* CMenu::AddItem(QMenu* menu, const qel::MenuItem& item) {
  if (item.IsPopup()) {
    auto* popup = new QMenu(item.text.ToQString(), menu);  // owned by its parent menu
    // Each popup is bound to the root; only command items get BindAction, so the actions that open
    // popups send no WM_COMMAND.
    Bind(popup);
    for (const qel::MenuItem& child : item.items) {
      AddItem(popup, child);
    }
    QAction* action = menu->addMenu(popup);
    action->setIcon(IconFor(item.icon));
    return action;
  }
  if (item.IsSeparator()) {
    return menu->addSeparator();
  }
  QAction* action = menu->addAction(IconFor(item.icon), item.text.ToQString());
  // The command id that CommandOf reads back.
  action->setData(item.id);
  if (!item.shortcut.IsEmpty()) {
    // The owner window runs each of the keys through its route (CWnd::AddShortcut); the item
    // only shows the first, after a tab as menus do. Keys of the item itself would be a second
    // registration that Qt finds ambiguous while the menu bar has the keyboard (after Escape
    // closed its menu), and then neither would run. Several keys are separated by "; ".
    action->setProperty(kShortcutsProperty,
                        QVariant::fromValue(QKeySequence::listFromString(item.shortcut.ToQString())));
    SetItemText(action, action->text());
  }
  BindAction(action);
  return action;
}

void CMenu::Bind(QMenu* menu) {
  // The root's QObject is the connection context, so the handler always runs on the root, whatever
  // wrapper the menu belongs to.
  CMenu* root = Root();
  QObject::connect(menu, &QMenu::aboutToShow, root->m_connections.get(),
                   [root, menu] { root->OnAboutToShow(menu); });
}

void CMenu::BindAction(QAction* action) {
  CMenu* root = Root();
  QObject::connect(action, &QAction::triggered, root->m_connections.get(),
                   [root, action] { root->OnTriggered(action); });
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCWSTR lpszNewItem) {
  // This overload takes an id, not a menu, so MF_POPUP is refused here.
  if (m_menu == nullptr || (nFlags & MF_POPUP) != 0) {
    return FALSE;
  }
  if (nFlags & MF_SEPARATOR) {
    m_menu->addSeparator();
    return TRUE;
  }
  QAction* action = m_menu->addAction(CString(lpszNewItem).ToQString());
  action->setData(static_cast<UINT>(nIDNewItem));
  // Either MF_GRAYED or MF_DISABLED disables the item; an item that is not checked is left
  // uncheckable.
  action->setEnabled((nFlags & (MF_GRAYED | MF_DISABLED)) == 0);
  if (nFlags & MF_CHECKED) {
    action->setCheckable(true);
    action->setChecked(true);
  }
  BindAction(action);
  return TRUE;
}

BOOL CMenu::AppendMenu(UINT nFlags, CMenu* pPopup, LPCWSTR lpszNewItem) {
  // Only a popup that owns its QMenu can be handed over, and never this menu itself.
  if (m_menu == nullptr || (nFlags & MF_POPUP) == 0 || pPopup == nullptr || pPopup == this ||
      pPopup->m_menu == nullptr || !pPopup->m_owned) {
    return FALSE;
  }
  QMenu* popup = pPopup->m_menu;
  // The popup's connections go with its old owner; it is bound to this menu instead.
  pPopup->m_connections.reset();
  pPopup->m_popups.clear();
  pPopup->m_owned = false;
  pPopup->m_root = Root();
  // Now a child of this menu's QMenu, which deletes it with itself; the window flags are kept so
  // it still opens as a popup.
  popup->setParent(m_menu, popup->windowFlags());
  popup->setTitle(CString(lpszNewItem).ToQString());
  m_menu->addMenu(popup)->setEnabled((nFlags & (MF_GRAYED | MF_DISABLED)) == 0);
  // The whole subtree is bound again, iteratively, since its old connections went with pPopup's
  // connection object.
  std::vector<QMenu*> pending{popup};
  while (!pending.empty()) {
    QMenu* menu = pending.back();
    pending.pop_back();
    Bind(menu);
    for (QAction* action : menu->actions()) {
      if (QMenu* nested = action->menu()) {
        pending.push_back(nested);
      } else if (!action->isSeparator()) {
        BindAction(action);
      }
    }
  }
  return TRUE;
}

UINT CMenu::GetMenuItemCount() const {
  return m_menu == nullptr ? kNoItem : static_cast<UINT>(m_menu->actions().size());
}

UINT CMenu::GetMenuItemID(int nPos) const {
  // An out-of-range position also answers (UINT)-1.
  QAction* action = FindItem(static_cast<UINT>(nPos), MF_BYPOSITION);
  if (action == nullptr || action->menu() != nullptr) {
    return kNoItem;
  }
  return action->isSeparator() ? 0 : CommandOf(action);
}

CMenu* CMenu::GetSubMenu(int nPos) const {
  QAction* action = FindItem(static_cast<UINT>(nPos), MF_BYPOSITION);
  QMenu* popup = action != nullptr ? action->menu() : nullptr;
  if (popup == nullptr) {
    return nullptr;
  }
  // Wrappers are cached per QMenu. A cached wrapper is rebuilt when its QPointer no longer points
  // at that popup. The wrapper does not own the popup, so destroying it leaves the popup in place.
  std::unique_ptr<CMenu>& wrapper = m_popups[popup];
  if (wrapper == nullptr || wrapper->m_menu != popup) {
    wrapper = std::make_unique<CMenu>();
    wrapper->m_menu = popup;
    wrapper->m_root = const_cast<CMenu*>(Root());
  }
  return wrapper.get();
}

// Searches depth first through the popups, creating their wrappers along the way.
CMenu* CMenu::WrapperOf(const QMenu* menu) const {
  if (menu == nullptr || m_menu == nullptr) {
    return nullptr;
  }
  if (menu == m_menu) {
    return const_cast<CMenu*>(this);
  }
  const QList<QAction*> actions = m_menu->actions();
  for (int i = 0; i < actions.size(); ++i) {
    if (actions[i]->menu() != nullptr) {
      if (CMenu* found = GetSubMenu(i)->WrapperOf(menu)) {
        return found;
      }
    }
  }
  return nullptr;
}

QAction* CMenu::FindItem(UINT nIDItem, UINT nFlags) const {
  if (m_menu == nullptr) {
    return nullptr;
  }
  // By position looks only at this menu's direct items; by command it also searches the popups.
  if (nFlags & MF_BYPOSITION) {
    const QList<QAction*> actions = m_menu->actions();
    return nIDItem < static_cast<UINT>(actions.size()) ? actions[static_cast<qsizetype>(nIDItem)] : nullptr;
  }
  return FindByCommand(m_menu, nIDItem);
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const {
  const QAction* action = FindItem(nID, nFlags);
  if (action == nullptr) {
    return kNoItem;
  }
  if (action->isSeparator()) {
    return MF_SEPARATOR;
  }
  UINT state = 0;
  if (!action->isEnabled()) {
    state |= MF_GRAYED | MF_DISABLED;
  }
  if (action->isChecked()) {
    state |= MF_CHECKED;
  }
  if (const QMenu* popup = action->menu()) {
    // A popup's item count goes in the high byte: 3 items give MF_POPUP | 0x300.
    state |= MF_POPUP | (static_cast<UINT>(popup->actions().size()) << 8);
  }
  return state;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
  QAction* action = FindItem(nIDEnableItem, nEnable);
  if (action == nullptr) {
    return kNoItem;
  }
  // Only MF_ENABLED or MF_GRAYED is reported, never MF_DISABLED.
  const UINT previous = action->isEnabled() ? MF_ENABLED : MF_GRAYED;
  action->setEnabled((nEnable & (MF_GRAYED | MF_DISABLED)) == 0);
  return previous;
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
  QAction* action = FindItem(nIDCheckItem, nCheck);
  if (action == nullptr || action->isSeparator()) {
    return kNoItem;
  }
  const UINT previous = action->isChecked() ? MF_CHECKED : MF_UNCHECKED;
  const bool checked = (nCheck & MF_CHECKED) != 0;
  // Unchecking leaves an already checkable item checkable.
  if (checked) {
    action->setCheckable(true);
  }
  action->setChecked(checked);
  return previous;
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
  const QAction* action = FindItem(nIDItem, nFlags);
  // No item yields an empty string and 0. The text includes any tab and key suffix.
  rString = action != nullptr ? action->text() : QString();
  return rString.GetLength();
}

BOOL CMenu::SetMenuItemText(UINT nIDItem, LPCWSTR lpszText, UINT nFlags) {
  QAction* action = FindItem(nIDItem, nFlags);
  if (action == nullptr || action->isSeparator()) {
    return FALSE;
  }
  // The text is set as given, without the key suffix that SetItemText would add.
  action->setText(CString(lpszText).ToQString());
  return TRUE;
}

// Stored on the root, so every popup's WM_INITMENUPOPUP and WM_COMMAND reach the same window.
void CMenu::SetOwner(CWnd* pWnd) { Root()->m_owner = pWnd != nullptr ? pWnd->GetWidget() : nullptr; }

CWnd* CMenu::GetOwner() const { return CWnd::FromWidget(Root()->m_owner); }

void CMenu::OnAboutToShow(QMenu* menu) {
  CWnd* owner = GetOwner();
  CMenu* popup = WrapperOf(menu);
  if (owner == nullptr || popup == nullptr) {
    return;
  }
  // The popup's position among its parent's items, or 0 for a menu without a parent menu or when
  // it is not found.
  WORD index = 0;
  if (const auto* parent = qobject_cast<const QMenu*>(menu->parentWidget())) {
    index = static_cast<WORD>(std::max<qsizetype>(parent->actions().indexOf(menu->menuAction()), 0));
  }
  owner->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(index, FALSE));
}

void CMenu::OnTriggered(QAction* action) {
  CWnd* owner = GetOwner();
  if (m_tracking || owner == nullptr || !IsCommand(action)) {
    return;  // a tracked popup sends its choice once it has closed
  }
  // The command id is truncated to the WORD of wParam.
  owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(CommandOf(action)), 0), 0);
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT /*lpRect*/) {
  if (m_menu == nullptr || pWnd == nullptr) {
    return FALSE;
  }
  CMenu* root = Root();
  // The previous owner and flag are restored after exec, so a nested track or an owner set earlier
  // survives.
  const QPointer<QWidget> previousOwner = root->m_owner;
  const bool previousTracking = root->m_tracking;
  root->m_owner = pWnd->GetWidget();
  root->m_tracking = true;
  // exec returns after the menu closes. While it runs, WM_INITMENUPOPUP goes to pWnd, and
  // triggered items send nothing. The QPointer becomes null if the chosen action is deleted
  // meanwhile.
  const QPointer<QAction> chosen = m_menu->exec(QPoint(x, y));
  root->m_owner = previousOwner;
  root->m_tracking = previousTracking;
  // 0 when nothing was chosen, or when the choice was a popup or a separator.
  const UINT nID = chosen != nullptr && IsCommand(chosen) ? CommandOf(chosen) : 0;
  if (nFlags & TPM_RETURNCMD) {
    return static_cast<BOOL>(nID);
  }
  if (nID != 0) {
    pWnd->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), 0), 0);
  }
  return TRUE;
}
