/*
 * Keeps registered icons in a process-wide map from resource id to a heap entry and hands out the
 * entry's address as the HICON. The arrow cursor's handle is the address of a static int.
 */
#include "framework/IconResources.h"

#include <map>
#include <memory>

namespace {

struct IconEntry {
  QIcon icon;
};

// Entries are held by unique_ptr, so an entry's address, and with it every handle given out, stays
// put while the map grows.
std::map<UINT, std::unique_ptr<IconEntry>>& Icons() {
  static std::map<UINT, std::unique_ptr<IconEntry>> icons;
  return icons;
}

// The one cursor the program asks for; the handle only has to be distinct and stable.
int g_arrowCursor = 0;

}  // namespace

HICON LoadIconW(HINSTANCE /*hInstance*/, LPCWSTR lpIconName) {
  // Only integer resource ids are looked up; a string name always fails.
  if (lpIconName != nullptr && IS_INTRESOURCE(lpIconName)) {
    const auto id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(lpIconName));
    if (const auto it = Icons().find(id); it != Icons().end()) {
      return reinterpret_cast<HICON>(it->second.get());
    }
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
  if (hInstance == nullptr && lpCursorName == IDC_ARROW) {
    return reinterpret_cast<HCURSOR>(&g_arrowCursor);
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

namespace qel {

void IconResources::Register(UINT id, const QIcon& icon) {
  // Replacing the icon of a registered id keeps the same entry, so old handles show the new icon.
  std::unique_ptr<IconEntry>& entry = Icons()[id];
  if (entry == nullptr) {
    entry = std::make_unique<IconEntry>();
  }
  entry->icon = icon;
}

QIcon IconResources::FromHandle(HICON icon) {
  // The handle must come from LoadIconW; it is read directly as the entry.
  return icon != nullptr ? reinterpret_cast<const IconEntry*>(icon)->icon : QIcon();
}

}  // namespace qel
