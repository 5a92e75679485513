/*
 * Turns the JSON menu and toolbar definitions into tables keyed by resource id and hands them to
 * the window framework's registries. Each parser walks its part of the document and stops at the
 * first fault, leaving one message through SetError. RegisterProgramResources reads both files and
 * parses both before it registers anything, so a fault in either file leaves every registry as it
 * was. Bitmaps name an image strip, so ParseToolbars reads the strips before the bitmaps that look
 * them up.
 */
#include "app/ResourceDefinitions.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <limits>
#include <optional>

#include "framework/WindowResources.h"

namespace {

using qel::MenuItem;

void SetError(QString* error, const QString& text) {
  if (error != nullptr) {
    *error = text;
  }
}

std::optional<QJsonObject> ParseObject(const QByteArray& json, QString* error) {
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    SetError(error, QStringLiteral("offset %1: %2").arg(parseError.offset).arg(parseError.errorString()));
    return std::nullopt;
  }
  if (!document.isObject()) {
    SetError(error, QStringLiteral("the definitions are not an object"));
    return std::nullopt;
  }
  return document.object();
}

// A resource or command id: a whole number from 0 to the largest UINT.
std::optional<UINT> IdOf(const QJsonValue& value) {
  if (!value.isDouble()) {
    return std::nullopt;
  }
  const double number = value.toDouble();
  if (number < 0 || number > std::numeric_limits<UINT>::max() || number != static_cast<double>(static_cast<qint64>(number))) {
    return std::nullopt;
  }
  return static_cast<UINT>(number);
}

// Declared ahead because a popup's items are parsed by this function, which calls ParseMenuItem
// again for each of them.
bool ParseMenuItems(const QJsonValue& value, std::vector<MenuItem>& items, QString* error, const QString& where);

bool ParseMenuItem(const QJsonObject& object, MenuItem& item, QString* error, const QString& where) {
  // The separator flag is tested first, so an object with "separator": true is a separator
  // whatever other keys it carries; an absent flag reads as false.
  if (object.value(u"separator").toBool()) {
    item = MenuItem::Separator();
    return true;
  }
  if (object.contains(u"popup")) {
    const QString text = object.value(u"popup").toString();
    if (text.isEmpty()) {
      SetError(error, where + QStringLiteral(": a popup needs a text"));
      return false;
    }
    std::vector<MenuItem> children;
    // The place named in messages grows with each popup level, so a fault deep in a menu reads
    // like "menu 128 > Fichier: an item needs a command id and a text".
    if (!ParseMenuItems(object.value(u"items"), children, error, where + QStringLiteral(" > ") + text)) {
      return false;
    }
    if (children.empty()) {
      SetError(error, where + QStringLiteral(" > ") + text + QStringLiteral(": a popup needs items"));
      return false;
    }
    item = MenuItem::Popup(CString(text), std::move(children));
    return true;
  }
  const std::optional<UINT> id = IdOf(object.value(u"id"));
  const QString text = object.value(u"text").toString();
  // Id 0 is refused for a menu command here, although a toolbar button list accepts 0.
  if (!id || *id == 0 || text.isEmpty()) {
    SetError(error, where + QStringLiteral(": an item needs a command id and a text"));
    return false;
  }
  // An absent shortcut or icon reads as an empty string, so both are optional.
  item = MenuItem::Command(*id, CString(text), CString(object.value(u"shortcut").toString()));
  item.icon = CString(object.value(u"icon").toString());
  return true;
}

bool ParseMenuItems(const QJsonValue& value, std::vector<MenuItem>& items, QString* error, const QString& where) {
  if (!value.isArray()) {
    SetError(error, where + QStringLiteral(": \"items\" is not a list"));
    return false;
  }
  for (const QJsonValue& entry : value.toArray()) {
    if (!entry.isObject()) {
      SetError(error, where + QStringLiteral(": an item is not an object"));
      return false;
    }
    MenuItem item;
    if (!ParseMenuItem(entry.toObject(), item, error, where)) {
      return false;
    }
    items.push_back(std::move(item));
  }
  return true;
}

std::optional<qel::ToolbarImageStyle> StyleOf(const QString& name) {
  if (name == u"normal") {
    return qel::ToolbarImageStyle::kNormal;
  }
  if (name == u"disabled") {
    return qel::ToolbarImageStyle::kDisabled;
  }
  if (name == u"dark") {
    return qel::ToolbarImageStyle::kDark;
  }
  if (name == u"dark-disabled") {
    return qel::ToolbarImageStyle::kDarkDisabled;
  }
  return std::nullopt;
}

bool ParseToolbarList(const QJsonArray& list, qel::ResourceDefinitions::ToolbarTable& toolbars, QString* error) {
  for (const QJsonValue& entry : list) {
    // An entry that is not an object becomes an empty object, which then fails for want of an id.
    const QJsonObject object = entry.toObject();
    const std::optional<UINT> id = IdOf(object.value(u"id"));
    // An absent or non-integral image size gives 16.
    const int imageSize = object.value(u"imageSize").toInt(16);
    if (!id || imageSize <= 0 || !object.value(u"buttons").isArray()) {
      SetError(error, QStringLiteral("a toolbar needs an id, buttons and a positive image size"));
      return false;
    }
    qel::ToolbarDefinition toolbar;
    toolbar.imageSize = imageSize;
    for (const QJsonValue& button : object.value(u"buttons").toArray()) {
      const std::optional<UINT> command = IdOf(button);
      if (!command) {
        SetError(error, QStringLiteral("toolbar %1: a button is not a command id").arg(*id));
        return false;
      }
      toolbar.commands.push_back(*command);
    }
    // A later toolbar with the same id replaces the earlier one; the same holds for strips,
    // bitmaps and menus.
    toolbars[*id] = std::move(toolbar);
  }
  return true;
}

bool ParseImageStrips(const QJsonArray& list, std::map<QString, std::vector<QString>>& strips, QString* error) {
  for (const QJsonValue& entry : list) {
    const QJsonObject object = entry.toObject();
    const QString name = object.value(u"name").toString();
    if (name.isEmpty() || !object.value(u"images").isArray()) {
      SetError(error, QStringLiteral("an image strip needs a name and images"));
      return false;
    }
    std::vector<QString> files;
    for (const QJsonValue& image : object.value(u"images").toArray()) {
      const QString file = image.toString();
      // Refusing absolute paths and ".." keeps each file below kResourceRoot: "icons/x.svg"
      // becomes ":/qel/icons/x.svg".
      if (file.isEmpty() || file.startsWith(u'/') || file.contains(u"..")) {
        SetError(error, QStringLiteral("image strip %1: an image is not a file below the resources").arg(name));
        return false;
      }
      files.push_back(QString::fromLatin1(qel::ResourceDefinitions::kResourceRoot) + file);
    }
    strips[name] = std::move(files);
  }
  return true;
}

bool ParseBitmapList(const QJsonArray& list, const std::map<QString, std::vector<QString>>& strips,
                     qel::ResourceDefinitions::BitmapTable& bitmaps, QString* error) {
  for (const QJsonValue& entry : list) {
    const QJsonObject object = entry.toObject();
    const std::optional<UINT> id = IdOf(object.value(u"id"));
    // Strips with empty names are refused above, so a bitmap without a "strip" key never finds
    // one.
    const auto strip = strips.find(object.value(u"strip").toString());
    const std::optional<qel::ToolbarImageStyle> style = StyleOf(object.value(u"style").toString());
    // No default size here: an absent size reads as 0 and fails the check below.
    const int size = object.value(u"size").toInt(0);
    if (!id || strip == strips.end() || !style || size <= 0) {
      SetError(error, QStringLiteral("a bitmap needs an id, a known image strip, a size and a style"));
      return false;
    }
    bitmaps[*id] = qel::ToolbarBitmap{strip->second, size, *style};
  }
  return true;
}

bool ReadResource(const char* path, QByteArray& contents, QString* error) {
  QFile file(QString::fromLatin1(path));
  if (!file.open(QIODevice::ReadOnly)) {
    SetError(error, QStringLiteral("%1: %2").arg(QString::fromLatin1(path), file.errorString()));
    return false;
  }
  contents = file.readAll();
  return true;
}

}  // namespace

bool qel::ResourceDefinitions::ParseMenus(const QByteArray& json, MenuTable& menus, QString* error) {
  const std::optional<QJsonObject> root = ParseObject(json, error);
  if (!root) {
    return false;
  }
  if (!root->value(u"menus").isArray()) {
    SetError(error, QStringLiteral("\"menus\" is not a list"));
    return false;
  }
  for (const QJsonValue& entry : root->value(u"menus").toArray()) {
    const QJsonObject object = entry.toObject();
    const std::optional<UINT> id = IdOf(object.value(u"id"));
    if (!id) {
      SetError(error, QStringLiteral("a menu needs an id"));
      return false;
    }
    MenuDefinition menu;
    if (!ParseMenuItems(object.value(u"items"), menu, error, QStringLiteral("menu %1").arg(*id))) {
      return false;
    }
    menus[*id] = std::move(menu);
  }
  return true;
}

bool qel::ResourceDefinitions::ParseToolbars(const QByteArray& json, ToolbarTable& toolbars, BitmapTable& bitmaps,
                                              QString* error) {
  const std::optional<QJsonObject> root = ParseObject(json, error);
  if (!root) {
    return false;
  }
  std::map<QString, std::vector<QString>> strips;
  // An absent section converts to an empty array and passes with nothing read, unlike "menus",
  // which ParseMenus requires as a list.
  return ParseToolbarList(root->value(u"toolbars").toArray(), toolbars, error) &&
         ParseImageStrips(root->value(u"imageStrips").toArray(), strips, error) &&
         ParseBitmapList(root->value(u"bitmaps").toArray(), strips, bitmaps, error);
}

bool qel::ResourceDefinitions::RegisterProgramResources(QString* error) {
  QByteArray menusJson;
  QByteArray toolbarsJson;
  MenuTable menus;
  ToolbarTable toolbars;
  BitmapTable bitmaps;
  // Short-circuit order: both files are read before either is parsed, and the first failure stops
  // the rest with its own message.
  if (!ReadResource(kMenusFile, menusJson, error) || !ReadResource(kToolbarsFile, toolbarsJson, error) ||
      !ParseMenus(menusJson, menus, error) || !ParseToolbars(toolbarsJson, toolbars, bitmaps, error)) {
    return false;
  }
  // The tables are locals, so their entries are moved into the registries.
  for (auto& [id, menu] : menus) {
    WindowResources::RegisterMenu(id, std::move(menu));
  }
  for (auto& [id, toolbar] : toolbars) {
    WindowResources::RegisterToolbar(id, std::move(toolbar));
  }
  for (auto& [id, bitmap] : bitmaps) {
    ToolbarBitmaps::Register(id, std::move(bitmap));
  }
  return true;
}
