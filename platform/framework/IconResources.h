#pragma once
// Icons and cursors by resource id, for window classes: the program registers its icons at
// start-up (qel::IconResources::Register); LoadIconW and LoadCursorW hand out handles to them.
// A handle stays valid for the life of the process.

#include <QIcon>

#include "framework/core/WinUser.h"

struct QelIcon;
using HICON = QelIcon*;
struct QelCursor;
using HCURSOR = QelCursor*;

inline LPCWSTR MAKEINTRESOURCEW(UINT id) {
  return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(id)));
}
inline bool IS_INTRESOURCE(LPCWSTR name) { return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0; }

#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

// The icon registered under the integer resource id; null (ERROR_RESOURCE_NAME_NOT_FOUND) for
// a name or an id without an icon. The instance is not looked at: the program has one.
HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
// The standard arrow (IDC_ARROW) with a null instance; null for anything else.
HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);

namespace qel {

class IconResources {
 public:
  IconResources() = delete;
  // Registers (or replaces) the icon of the id; handles given out before stay valid.
  static void Register(UINT id, const QIcon& icon);
  // The icon behind a handle; a null icon for a null handle.
  static QIcon FromHandle(HICON icon);
};

}  // namespace qel
