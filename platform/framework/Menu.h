#pragma once
// A menu: command items, separators and popups, built from a menu resource (or appended
// item by item) on QMenu. Its commands and WM_INITMENUPOPUP go to its owner window: the
// frame it is set on, the bar it is inserted into, or the window a popup is tracked for.

#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>

#include "framework/core/MenuItem.h"
#include "framework/core/String.h"
#include "framework/core/WinUser.h"

class CWnd;
class QAction;
class QObject;

#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_STRING 0x0000
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_POPUP 0x0010
#define MF_SEPARATOR 0x0800
#define MFS_GRAYED 0x0003
#define MFS_CHECKED MF_CHECKED

#define TPM_LEFTALIGN 0x0000
#define TPM_TOPALIGN 0x0000
#define TPM_NONOTIFY 0x0080
#define TPM_RETURNCMD 0x0100

class CMenu {
 public:
  CMenu();
  ~CMenu();  // destroys the menu it made
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  // The registered menu resource (qel::WindowResources), or a definition: its top-level
  // entries become this menu's items (popups of a menu bar, popups of a context menu).
  BOOL LoadMenu(UINT nIDResource);
  BOOL LoadMenu(const qel::MenuDefinition& menu);
  BOOL CreatePopupMenu();
  BOOL DestroyMenu();
  // MF_STRING (with MF_GRAYED, MF_CHECKED) or MF_SEPARATOR.
  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCWSTR lpszNewItem = nullptr);
  // MF_POPUP: pPopup's menu becomes a popup of this one, which owns it from then on.
  BOOL AppendMenu(UINT nFlags, CMenu* pPopup, LPCWSTR lpszNewItem);

  // The keys a menu resource gave the item (its window runs them); none for other items.
  static QList<QKeySequence> ItemShortcuts(const QAction* action);
  // Gives the item a new text, after which it still shows its keys.
  static void SetItemText(QAction* action, const QString& text);

  UINT GetMenuItemCount() const;
  // The command id at nPos; 0 for a separator, (UINT)-1 for a popup.
  UINT GetMenuItemID(int nPos) const;
  // The popup at nPos (a wrapper that lives as long as this menu), or null.
  CMenu* GetSubMenu(int nPos) const;
  // MF_GRAYED|MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP; (UINT)-1 when there is no such
  // item. By command (the default) the popups are searched too.
  UINT GetMenuState(UINT nID, UINT nFlags) const;
  // Each answers the previous state (MF_GRAYED / MF_CHECKED or 0), (UINT)-1 for no such item.
  UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
  UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
  int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
  BOOL SetMenuItemText(UINT nIDItem, LPCWSTR lpszText, UINT nFlags);

  // Shows the menu at the screen point for pWnd: pWnd gets WM_INITMENUPOPUP as it opens and
  // the chosen command (run through its route). With TPM_RETURNCMD the chosen id (0 for
  // none) is answered instead of being sent.
  BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);

  // The window that gets this menu's commands and WM_INITMENUPOPUP (for the whole menu).
  void SetOwner(CWnd* pWnd);
  CWnd* GetOwner() const;

  QMenu* GetQMenu() const { return m_menu.data(); }
  QAction* FindItem(UINT nIDItem, UINT nFlags) const;
  // The wrapper of one of this menu's popups (or of this menu).
  CMenu* WrapperOf(const QMenu* menu) const;

 private:
  CMenu* Root() { return m_root != nullptr ? m_root : this; }
  const CMenu* Root() const { return m_root != nullptr ? m_root : this; }
  void Adopt(QMenu* menu);  // takes over a menu made here
  void Bind(QMenu* menu);
  void BindAction(QAction* action);
  QAction* AddItem(QMenu* menu, const qel::MenuItem& item);
  void OnAboutToShow(QMenu* menu);
  void OnTriggered(QAction* action);

  QPointer<QMenu> m_menu;
  bool m_owned = false;
  CMenu* m_root = nullptr;  // set on the wrappers of popups
  QPointer<QWidget> m_owner;  // the owner's window: a wrapper that is gone is never called
  bool m_tracking = false;
  std::unique_ptr<QObject> m_connections;  // the root's: dropping it drops every connection
  mutable std::map<const QMenu*, std::unique_ptr<CMenu>> m_popups;
};
