#pragma once
// The window resources by id: dialog templates (builders that put a template's controls
// into a widget), menus and toolbars. The resource files register them at start-up; the
// framework's classes look them up by the ids the program passes.

#include <functional>

#include "framework/core/MenuItem.h"
#include "framework/core/ToolbarDefinition.h"
#include "wince/WinCETypes.h"

class QWidget;

namespace qel {

class WindowResources {
 public:
  // Builds the controls of a template into content; a window title set on content becomes
  // the dialog's caption (a page's tab text).
  using DialogBuilder = std::function<void(QWidget* content)>;

  static void RegisterDialog(UINT id, DialogBuilder builder);
  static bool BuildDialog(UINT id, QWidget* content);  // false when id is not registered

  static void RegisterMenu(UINT id, MenuDefinition menu);
  static const MenuDefinition* FindMenu(UINT id);

  static void RegisterToolbar(UINT id, ToolbarDefinition toolbar);
  static const ToolbarDefinition* FindToolbar(UINT id);
};

// A control's id within its dialog, as GetDlgItem finds it.
void SetControlId(QWidget* control, int id);
int ControlId(const QWidget* control);  // 0 when it has none

}  // namespace qel
