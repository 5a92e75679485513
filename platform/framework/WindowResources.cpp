/*
 * Keeps process-wide maps from resource id to dialog builder, menu and toolbar, one static map per
 * stored type, made on first use by Table. Registering an id again replaces its entry. Control ids
 * are stored as a dynamic Qt property on each widget.
 */
#include "framework/WindowResources.h"

#include <QVariant>
#include <QWidget>

#include <map>

namespace {

constexpr char kControlIdProperty[] = "qelControlId";

// Each template argument gets its own function-local static map.
template <class T>
std::map<UINT, T>& Table() {
  static std::map<UINT, T> table;
  return table;
}

}  // namespace

void qel::WindowResources::RegisterDialog(UINT id, DialogBuilder builder) {
  Table<DialogBuilder>()[id] = std::move(builder);
}

bool qel::WindowResources::BuildDialog(UINT id, QWidget* content) {
  const auto it = Table<DialogBuilder>().find(id);
  if (it == Table<DialogBuilder>().end() || !it->second) {
    return false;
  }
  it->second(content);
  return true;
}

void qel::WindowResources::RegisterMenu(UINT id, MenuDefinition menu) { Table<MenuDefinition>()[id] = std::move(menu); }

const qel::MenuDefinition* qel::WindowResources::FindMenu(UINT id) {
  const auto it = Table<MenuDefinition>().find(id);
  // The pointer points into the map entry, so a later RegisterMenu for the same id changes what it
  // points to.
  return it == Table<MenuDefinition>().end() ? nullptr : &it->second;
}

void qel::WindowResources::RegisterToolbar(UINT id, ToolbarDefinition toolbar) {
  Table<ToolbarDefinition>()[id] = std::move(toolbar);
}

const qel::ToolbarDefinition* qel::WindowResources::FindToolbar(UINT id) {
  const auto it = Table<ToolbarDefinition>().find(id);
  return it == Table<ToolbarDefinition>().end() ? nullptr : &it->second;
}

void qel::SetControlId(QWidget* control, int id) {
  if (control != nullptr) {
    control->setProperty(kControlIdProperty, id);
  }
}

int qel::ControlId(const QWidget* control) {
  // A widget without the property gives an invalid QVariant, whose toInt is 0.
  return control == nullptr ? 0 : control->property(kControlIdProperty).toInt();
}
