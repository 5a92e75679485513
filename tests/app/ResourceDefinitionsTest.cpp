// The program's menus and toolbars as defined in res/: command ids with their French texts,
// the toolbar's entries, and its bitmaps in three sizes and four styles.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <string>
#include <vector>

#include "DayViewToolbarModel.h"
#include "GuiTestApplication.h"
#include "app/ResourceDefinitions.h"
#include "framework/Menu.h"
#include "framework/WindowResources.h"

namespace {

using qel::MenuDefinition;
using qel::MenuItem;

// Converts through QString to UTF-8, so accented texts compare equal to the literals in this file.
std::string Utf8(const CString& text) { return text.ToQString().toStdString(); }

// Where a command sits: its popups from the top, joined by " > ", then its text.
bool FindCommand(const std::vector<MenuItem>& items, UINT id, const std::string& path, std::string& found) {
  // Searches depth-first: a popup recurses with its text and " > " appended to the path, and the
  // first command with a matching id wins. For example, 32815 under Menu, then Créer et supprimer,
  // yields Menu > Créer et supprimer > Nouvelle activité.
  for (const MenuItem& item : items) {
    if (item.IsPopup()) {
      if (FindCommand(item.items, id, path + Utf8(item.text) + " > ", found)) {
        return true;
      }
    } else if (item.id == id) {
      found = path + Utf8(item.text);
      return true;
    }
  }
  return false;
}

std::string Where(const MenuDefinition& menu, UINT id) {
  std::string found;
  // A missing id shows as (missing) in the failed expectation rather than as an empty string.
  return FindCommand(menu, id, "", found) ? found : "(missing)";
}

class ProgramResources : public ::testing::Test {
 protected:
  // Registration runs once for the whole suite, and every test of this fixture relies on it. Its
  // error text is printed if it fails.
  static void SetUpTestSuite() {
    qel::test::EnsureGuiApplication();
    QString error;
    ASSERT_TRUE(qel::ResourceDefinitions::RegisterProgramResources(&error)) << error.toStdString();
  }
};

TEST_F(ProgramResources, MainMenuCommandsWithTheirTexts) {
  const MenuDefinition* menu = qel::WindowResources::FindMenu(128);
  ASSERT_NE(menu, nullptr);
  struct Case {
    UINT id;
    const char* where;
  };
  // A doubled ampersand in an expected text is kept as the definition holds it; no mnemonic
  // processing is applied here.
  const std::vector<Case> cases = {
      {32815, "Menu > Créer et supprimer > Nouvelle activité"},
      {32874, "Menu > Créer et supprimer > Fractionner && insérer une activité"},
      {32869, "Menu > Copier et coller > Coller"},
      {32858, "Menu > Ajouter un indicateur > Indicateur 1"},
      {32793, "Menu > Mettre à jour l'heure de fin"},
      {32780, "Menu > Annuler"},
      {32784, "Menu > Nouveau jour / Ouvrir jour..."},
      {32851, "Menu > Gestion > Gestion des projets..."},
      {32900, "Menu > Gestion > Gestion des taux horaires..."},
      {32857, "Menu > Gestion > Gestion des activités favorites..."},
      {32882, "Menu > Personnaliser la barre d'outils..."},
      {57670, "Menu > Rubriques d'aide..."},
      {57664, "Menu > À propos de Quellorax..."},
      {57665, "Menu > Quitter"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Where(*menu, c.id), c.where) << c.id;
  }
}

TEST_F(ProgramResources, ContextMenusInTheirPopups) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(134));
  const std::vector<std::string> popups = {"DayViewList", "ManageQelTypes", "ManageFavoriteActivities",
                                           "ManageHourlyRates", "ManageHourlyRateExceptions"};
  // The context menus form one menu of named popups in a fixed order. Checking the count keeps an
  // extra or missing popup from passing.
  ASSERT_EQ(menu.GetMenuItemCount(), popups.size());
  for (std::size_t i = 0; i < popups.size(); ++i) {
    CString text;
    menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    EXPECT_EQ(Utf8(text), popups[i]);
  }
  struct Case {
    int popup;
    UINT id;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0, 32867, "Insérer une activité"}, {0, 32794, "Propriétés..."}, {1, 32817, "Ajouter..."},
      {2, 32875, "Copier"},               {3, 32817, "Ajouter un taux horaire..."},
      {3, 32901, "Ajouter une exception..."}, {4, 32904, "Déplacer vers le bas"},
  };
  for (const Case& c : cases) {
    CMenu* popup = menu.GetSubMenu(c.popup);
    ASSERT_NE(popup, nullptr);
    CString text;
    // The lookup is by command id within that popup; a returned length of 0 means the command is
    // absent.
    EXPECT_GT(popup->GetMenuString(c.id, text, MF_BYCOMMAND), 0) << c.id;
    EXPECT_EQ(Utf8(text), c.text);
  }
  // GetMenuItemID by position checks order, which the lookups by command above cannot.
  EXPECT_EQ(menu.GetSubMenu(0)->GetMenuItemID(0), 32867u) << "insert comes first in the day list's menu";
}

TEST_F(ProgramResources, TheToolbarListsTheModelsEntries) {
  const qel::ToolbarDefinition* toolbar = qel::WindowResources::FindToolbar(2060);
  ASSERT_NE(toolbar, nullptr);
  EXPECT_EQ(toolbar->imageSize, 16);
  std::vector<UINT> expected;
  for (const qel::test::ToolbarEntry& entry : qel::test::DayViewToolbarEntries()) {
    // Model entries with a negative image are expected as command 0 in the toolbar definition; all
    // others keep their command.
    expected.push_back(entry.image < 0 ? 0 : entry.command);
  }
  EXPECT_EQ(toolbar->commands, expected);
}

TEST_F(ProgramResources, ToolbarBitmapsInThreeSizesAndFourStyles) {
  struct Case {
    UINT id;
    int size;
    bool dark;
    bool disabled;
  };
  const std::vector<Case> cases = {
      {2060, 16, false, false}, {2061, 16, false, true}, {2062, 16, true, false}, {2063, 16, true, true},
      {2064, 32, false, false}, {2065, 32, false, true}, {2066, 32, true, false}, {2067, 32, true, true},
      {2068, 48, false, false}, {2069, 48, false, true}, {2070, 48, true, false}, {2071, 48, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::vector<QIcon> images = qel::ToolbarBitmaps::Load(c.id);
    // Every bitmap id must yield the same 19 images, each non-null and rendered at exactly the
    // case's size.
    ASSERT_EQ(images.size(), 19u);
    for (std::size_t i = 0; i < images.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_FALSE(images[i].isNull());
      const QImage image = images[i].pixmap(c.size, c.size).toImage();
      ASSERT_EQ(image.size(), QSize(c.size, c.size));
      // The most opaque pixel carries the style's ink.
      QColor ink(Qt::transparent);
      // Keeps the pixel of highest alpha. Starting from transparent, any visible pixel replaces
      // it, and later equal alphas do not.
      for (int y = 0; y < c.size; ++y) {
        for (int x = 0; x < c.size; ++x) {
          const QColor pixel = image.pixelColor(x, y);
          if (pixel.alpha() > ink.alpha()) {
            ink = pixel;
          }
        }
      }
      // Lightness above 128 is expected only for the dark styles. Alpha below 128 is expected only
      // for the disabled ones.
      EXPECT_EQ(ink.lightness() > 128, c.dark) << "light ink on the dark bar";
      EXPECT_EQ(ink.alpha() < 128, c.disabled) << "faded when disabled";
    }
  }
  // The id just past the last case's bitmap yields an empty list rather than failing.
  EXPECT_TRUE(qel::ToolbarBitmaps::Load(2072).empty());
}

TEST(ResourceDefinitions, MalformedDefinitionsAreRefused) {
  struct Case {
    const char* what;
    const char* json;
    bool menus;  // else toolbars
  };
  const std::vector<Case> cases = {
      {"not JSON", "{\"menus\": [", true},
      {"no list of menus", "{\"menus\": 128}", true},
      {"a menu without an id", "{\"menus\": [{\"items\": []}]}", true},
      {"an item without a text", "{\"menus\": [{\"id\": 1, \"items\": [{\"id\": 5}]}]}", true},
      {"an item with command id 0", "{\"menus\": [{\"id\": 1, \"items\": [{\"id\": 0, \"text\": \"x\"}]}]}", true},
      {"a popup without items", "{\"menus\": [{\"id\": 1, \"items\": [{\"popup\": \"Menu\", \"items\": []}]}]}", true},
      {"an id that is not a whole number", "{\"menus\": [{\"id\": 1.5, \"items\": []}]}", true},
      {"a button that is not an id", "{\"toolbars\": [{\"id\": 1, \"buttons\": [\"x\"]}]}", false},
      {"an image outside the resources",
       "{\"imageStrips\": [{\"name\": \"S\", \"images\": [\"../secret.svg\"]}]}", false},
      {"a bitmap of an unknown strip", "{\"bitmaps\": [{\"id\": 1, \"strip\": \"S\", \"size\": 16, \"style\": \"normal\"}]}",
       false},
      {"a bitmap of an unknown style",
       "{\"imageStrips\": [{\"name\": \"S\", \"images\": []}],"
       " \"bitmaps\": [{\"id\": 1, \"strip\": \"S\", \"size\": 16, \"style\": \"bright\"}]}",
       false},
  };
  // Each malformed input must both be refused and leave a non-empty error text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString error;
    // The menus flag picks the parser. Toolbar cases go through ParseToolbars, which fills the
    // toolbar and bitmap tables in one call.
    if (c.menus) {
      qel::ResourceDefinitions::MenuTable menus;
      EXPECT_FALSE(qel::ResourceDefinitions::ParseMenus(QByteArray(c.json), menus, &error));
    } else {
      qel::ResourceDefinitions::ToolbarTable toolbars;
      qel::ResourceDefinitions::BitmapTable bitmaps;
      EXPECT_FALSE(qel::ResourceDefinitions::ParseToolbars(QByteArray(c.json), toolbars, bitmaps, &error));
    }
    EXPECT_FALSE(error.isEmpty());
  }
}

TEST(ResourceDefinitions, ShortcutsIconsAndSeparatorsAreRead) {
  qel::ResourceDefinitions::MenuTable menus;
  QString error;
  // The unknown comment key is ignored, while shortcut, icon, separator and the & in a text are
  // all kept as read.
  ASSERT_TRUE(qel::ResourceDefinitions::ParseMenus(
      QByteArray(R"({"comment": "ignored", "menus": [{"id": 7, "items": [{"popup": "Menu", "items": [
          {"id": 57665, "text": "Quitter", "shortcut": "Ctrl+Q", "icon": "application-exit"},
          {"separator": true}, {"id": 2, "text": "&Deux"}]}]}]})"),
      menus, &error))
      << error.toStdString();
  // The table is keyed by menu id. Menu 7's first entry is the popup, holding its three items in
  // the order given.
  ASSERT_EQ(menus.count(7), 1u);
  const MenuItem& popup = menus[7].at(0);
  ASSERT_EQ(popup.items.size(), 3u);
  EXPECT_EQ(Utf8(popup.items[0].shortcut), "Ctrl+Q");
  EXPECT_EQ(Utf8(popup.items[0].icon), "application-exit");
  EXPECT_TRUE(popup.items[1].IsSeparator());
  EXPECT_EQ(Utf8(popup.items[2].text), "&Deux");
}

}  // namespace
