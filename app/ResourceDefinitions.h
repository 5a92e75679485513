#pragma once
// The program's menus, toolbars and toolbar bitmaps, defined in res/menus.json and
// res/toolbars.json and compiled into the program with their icons (resource prefix
// ":/qel/"). RegisterProgramResources reads them and registers them by resource id, so that
// menus and command bars load them (CMenu::LoadMenu, CCommandBar::LoadToolBar) and toolbars
// take their images (qel::ToolbarBitmaps::Load). The start-up calls it once, before the first
// window is made.
//
// menus.json:    {"menus": [{"id": 128, "items": [item, ...]}, ...]}
//   item:        {"id": 32815, "text": "Nouvelle activité", "shortcut": "Ctrl+N", "icon": "edit-copy"}
//                | {"popup": "Menu", "items": [item, ...]} | {"separator": true}
// toolbars.json: {"toolbars": [{"id": 2060, "imageSize": 16, "buttons": [32788, 0, ...]}],
//                 "imageStrips": [{"name": "DayViewToolbar", "images": ["icons/x.svg", ...]}],
//                 "bitmaps": [{"id": 2060, "strip": "DayViewToolbar", "size": 16,
//                              "style": "normal" | "disabled" | "dark" | "dark-disabled"}]}
// Other keys (such as "comment") are ignored.

#include <QByteArray>
#include <QString>

#include <map>

#include "app/toolbar/ToolbarBitmaps.h"
#include "framework/core/MenuItem.h"
#include "framework/core/ToolbarDefinition.h"

namespace qel {

class ResourceDefinitions {
 public:
  static constexpr char kMenusFile[] = ":/qel/menus.json";
  static constexpr char kToolbarsFile[] = ":/qel/toolbars.json";
  static constexpr char kResourceRoot[] = ":/qel/";

  using MenuTable = std::map<UINT, MenuDefinition>;
  using ToolbarTable = std::map<UINT, ToolbarDefinition>;
  using BitmapTable = std::map<UINT, ToolbarBitmap>;

  // Each answers false with a description in error (when given) for a text that is not such
  // a definition; the tables then hold what was read before the fault.
  static bool ParseMenus(const QByteArray& json, MenuTable& menus, QString* error);
  // Image files are resource paths below kResourceRoot.
  static bool ParseToolbars(const QByteArray& json, ToolbarTable& toolbars, BitmapTable& bitmaps, QString* error);

  // Reads both files from the program's resources and registers everything in them; false
  // (registering nothing) when a file is missing or malformed.
  static bool RegisterProgramResources(QString* error = nullptr);
};

}  // namespace qel
