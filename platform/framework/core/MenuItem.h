#pragma once
// A menu as data: command items, separators and popups nested to any depth, with the
// texts the user sees. Menu resources are registered in this form and built into menus.

#include <vector>

#include "framework/core/String.h"
#include "wince/WinCETypes.h"

namespace qel {

struct MenuItem {
  UINT id = 0;                  // the command id of a command item
  CString text;                 // '&' marks the mnemonic
  std::vector<MenuItem> items;  // not empty for a popup
  CString shortcut;             // e.g. "Ctrl+Q": shown in the menu and run through the window's route
  CString icon;                 // a theme icon name or a resource path; optional

  bool IsPopup() const { return !items.empty(); }
  bool IsSeparator() const { return id == 0 && items.empty() && text.IsEmpty(); }

  static MenuItem Command(UINT id, const CString& text, const CString& shortcut = {}) {
    MenuItem item;
    item.id = id;
    item.text = text;
    item.shortcut = shortcut;
    return item;
  }
  static MenuItem Popup(const CString& text, std::vector<MenuItem> items) {
    MenuItem item;
    item.text = text;
    item.items = std::move(items);
    return item;
  }
  static MenuItem Separator() { return {}; }
};

// A menu resource: the top-level entries (popups of a menu bar, or the popups that a
// context-menu resource holds).
using MenuDefinition = std::vector<MenuItem>;

}  // namespace qel
