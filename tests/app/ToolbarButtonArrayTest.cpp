// The toolbar model: labels, its visibility in HKEY_CURRENT_USER, and its application to a
// command bar, where hidden buttons keep their place and separators are laid out again.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QPalette>
#include <QPixmap>
#include <QString>
#include <QToolBar>

#include <string>
#include <vector>

#include "DayViewToolbarModel.h"
#include "GuiTestApplication.h"
#include "QelCommon/RegistryKey.h"
#include "app/ResourceDefinitions.h"
#include "app/toolbar/ToolbarBitmaps.h"
#include "framework/CommandBar.h"
#include "support/TempDataFolder.h"

namespace {

// LoadVisibility and SaveVisibility take this key; the values they keep sit in its Visibility
// subkey (kVisibilityKey), one DWORD per command id, which the tests open directly to check what
// was written.
constexpr LPCWSTR kToolbarKey = u"SOFTWARE\\Quellorax\\QelDev\\DayViewToolbar";
constexpr LPCWSTR kVisibilityKey = u"SOFTWARE\\Quellorax\\QelDev\\DayViewToolbar\\Visibility";

// gtest compares and prints std::string, so the UTF-16 labels are turned into UTF-8 to keep the
// accented letters readable in a failure message.
std::string Utf8(LPCWSTR text) { return QString::fromUtf16(text).toStdString(); }

// Returns the first entry with that command id, or null when there is none; the tests dereference
// the result at once, so each id they pass must be one that FillDayViewToolbar adds.
CToolbarButton* ButtonFor(const CToolbarButtonArray& model, UINT command) {
  for (int i = 0; i < model.GetSize(); ++i) {
    if (model.GetAt(i)->GetCommandId() == command) {
      return model.GetAt(i);
    }
  }
  return nullptr;
}

// One flag per entry in model order, separators included, so two models filled the same way can be
// compared entry by entry.
std::vector<bool> Visibility(const CToolbarButtonArray& model) {
  std::vector<bool> visible;
  for (int i = 0; i < model.GetSize(); ++i) {
    visible.push_back(model.GetAt(i)->IsVisible());
  }
  return visible;
}

// The bar's entries as the user sees them: command ids of shown buttons, "|" for a separator.
std::vector<std::string> ShownEntries(const CCommandBar& bar) {
  std::vector<std::string> entries;
  for (int i = 0; i < bar.GetButtonCount(); ++i) {
    TBBUTTON button;
    bar.GetButton(i, &button);
    // A separator is listed whatever its state: a separator hidden in the model is expected to be
    // absent from the bar rather than hidden on it, as the default layout shows with four of the
    // five separators.
    if (button.fsStyle & TBSTYLE_SEP) {
      entries.push_back("|");
    } else if ((button.fsState & TBSTATE_HIDDEN) == 0) {
      entries.push_back(std::to_string(button.idCommand));
    }
  }
  return entries;
}

// Every entry: a command id ("h" after a hidden one) or "|".
std::vector<std::string> AllEntries(const CCommandBar& bar) {
  std::vector<std::string> entries;
  for (int i = 0; i < bar.GetButtonCount(); ++i) {
    TBBUTTON button;
    bar.GetButton(i, &button);
    if (button.fsStyle & TBSTYLE_SEP) {
      entries.push_back("|");
    } else {
      entries.push_back(std::to_string(button.idCommand) + ((button.fsState & TBSTATE_HIDDEN) ? "h" : ""));
    }
  }
  return entries;
}

TEST(ToolbarButtonArray, CountsAndLabels) {
  CToolbarButtonArray model;
  qel::test::FillDayViewToolbar(model);
  // All 24 entries are counted with true, only the 19 that are not separators with false, so the
  // model holds 5 separators.
  EXPECT_EQ(model.GetCount(true), 24);
  EXPECT_EQ(model.GetCount(false), 19);
  const CToolbarButton* separator = model.GetAt(1);
  EXPECT_TRUE(separator->IsSeparator());
  EXPECT_EQ(Utf8(separator->GetLabel().GetBuffer()), "Séparateur");
  EXPECT_FALSE(model.GetAt(0)->IsSeparator());

  // The table has one entry per non-separator button in model order, hidden ones included; model
  // indexes 0, 2, 3, 4 and 6 give labels 0 to 4, because indexes 1 and 5 are separators.
  const std::vector<LPCWSTR>& labels = model.GetLabelTable();
  ASSERT_EQ(labels.size(), 19u) << "hidden buttons have their labels too";
  EXPECT_EQ(Utf8(labels[0]), "Nouvelle activité favorite");
  EXPECT_EQ(Utf8(labels[12]), "Fractionner && insérer une activité");
  EXPECT_EQ(Utf8(labels[14]), "Metter à jour l'heure de fin");
  EXPECT_EQ(Utf8(labels[18]), "Ajustement des heures : inactif");
  // The entries are compared as pointers, not as text: the table points at each button's own
  // label.
  EXPECT_EQ(labels[4], model.GetAt(6)->GetLabelText()) << "each entry points at its button's own label";
  // The same vector comes back on each call, so a reference taken earlier also sees buttons added
  // or removed later.
  EXPECT_EQ(&model.GetLabelTable(), &labels);

  model.Add(new CToolbarButton(32999, true, 65036, 19));
  EXPECT_EQ(model.GetLabelTable().size(), 20u) << "a button added later joins the table";
  model.RemoveAll();
  EXPECT_EQ(model.GetSize(), 0);
  EXPECT_TRUE(model.GetLabelTable().empty());
}

TEST(ToolbarButtonArray, VisibilityRoundTripInTheCurrentUsersRegistry) {
  qel::test::TempDataFolder device;
  CToolbarButtonArray model;
  qel::test::FillDayViewToolbar(model);
  const std::vector<bool> defaults = Visibility(model);
  // With no key, LoadVisibility answers false and leaves every flag as FillDayViewToolbar set it.
  EXPECT_FALSE(model.LoadVisibility(kToolbarKey)) << "no key yet";
  EXPECT_EQ(Visibility(model), defaults);

  // 32868 and 32869 are both hidden by default, so flipping them gives stored values that differ
  // from the defaults, and the reload below can only match if it reads them.
  ButtonFor(model, 32869)->SetVisible(false);  // Coller hidden, Copier shown
  ButtonFor(model, 32868)->SetVisible(true);
  // A separator's visibility is saved too, under its own command id.
  ButtonFor(model, 32886)->SetVisible(false);  // a separator
  model.SaveVisibility(kToolbarKey);
  {
    CRegistryKey key(HKEY_CURRENT_USER, kVisibilityKey, false, true);
    ASSERT_TRUE(key.IsOpen());
    // A default of 9 is one the save never writes, so a value that is missing shows up as 9
    // instead of passing as 0 or 1.
    EXPECT_EQ(key.ReadDword(u"32869", 9), 0u);
    EXPECT_EQ(key.ReadDword(u"32868", 9), 1u);
    EXPECT_EQ(key.ReadDword(u"32886", 9), 0u);
    // 1097 and 32788 were not changed: buttons kept at their defaults are written as well, hidden
    // as 0 and shown as 1.
    EXPECT_EQ(key.ReadDword(u"1097", 9), 0u);
    EXPECT_EQ(key.ReadDword(u"32788", 9), 1u);
  }
  {
    CRegistryKey machine(HKEY_LOCAL_MACHINE, kVisibilityKey, false, true);
    EXPECT_FALSE(machine.IsOpen()) << "the visibility is the user's";
  }

  CToolbarButtonArray loaded;
  qel::test::FillDayViewToolbar(loaded);
  // The second model starts from the defaults, so matching the changed model proves that every
  // flag came from the registry.
  EXPECT_TRUE(loaded.LoadVisibility(kToolbarKey));
  EXPECT_EQ(Visibility(loaded), Visibility(model));
}

TEST(ToolbarButtonArray, StoredValuesOverTheDefaults) {
  qel::test::TempDataFolder device;
  {
    CRegistryKey key(HKEY_CURRENT_USER, kVisibilityKey, true, false);
    key.WriteDword(u"32788", 0);
    // Only a DWORD equal to 0 hides a button; 7 shows it just as 1 does.
    key.WriteDword(u"1095", 7);  // any value but 0 shows
    key.WriteString(u"32777", CStringLean(u"0"));  // another type: the default stays
  }
  CToolbarButtonArray model;
  qel::test::FillDayViewToolbar(model);
  EXPECT_TRUE(model.LoadVisibility(kToolbarKey));
  EXPECT_FALSE(ButtonFor(model, 32788)->IsVisible());
  EXPECT_TRUE(ButtonFor(model, 1095)->IsVisible());
  EXPECT_TRUE(ButtonFor(model, 32777)->IsVisible());
  // 32868 is hidden by default and has no stored value, so it stays hidden after the load.
  EXPECT_FALSE(ButtonFor(model, 32868)->IsVisible()) << "a missing value keeps the current visibility";
}

class ToolbarOnCommandBar : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::EnsureGuiApplication();
    // The resources must be registered before LoadToolBar, which takes the bar's buttons from
    // toolbar resource 2060.
    ASSERT_TRUE(qel::ResourceDefinitions::RegisterProgramResources());
    qel::test::FillDayViewToolbar(model_);
    ASSERT_TRUE(bar_.Create(nullptr, AFX_IDW_TOOLBAR, WS_CHILD));
    ASSERT_TRUE(bar_.LoadToolBar(2060));
  }

  CToolbarButtonArray model_;
  CCommandBar bar_;
};

TEST_F(ToolbarOnCommandBar, TheDefaultModelShowsTheUsualButtonsAndFourSeparators) {
  model_.ApplyToCommandBar(&bar_);
  EXPECT_EQ(ShownEntries(bar_), (std::vector<std::string>{"32788", "|", "32777", "32778", "32779", "|", "32783", "|",
                                                          "32780", "32781", "|", "32801", "32794"}));
  EXPECT_EQ(AllEntries(bar_),
            (std::vector<std::string>{"32788", "|", "32777", "32778", "32779", "|", "32868h", "32869h", "32870h",
                                      "32783", "|", "32780", "32781", "|", "32815h", "32867h", "32874h", "32801",
                                      "32793h", "32794", "1095h", "1096h", "1097h"}))
      << "hidden buttons keep their place";
  // The Qt action of a hidden button is invisible as well; actions are matched to commands by the
  // id they carry in data().
  for (QAction* action : bar_.GetToolBar()->actions()) {
    if (!action->isSeparator() && action->data().toUInt() == 32869) {
      EXPECT_FALSE(action->isVisible());
    }
  }
}

TEST_F(ToolbarOnCommandBar, ChangedVisibilityIsApplied) {
  struct Case {
    const char* what;
    std::vector<std::pair<UINT, bool>> changes;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {"a hidden separator leaves no gap", {{32886, false}},
       {"32788", "|", "32777", "32778", "32779", "32783", "|", "32780", "32781", "|", "32801", "32794"}},
      {"the last separator shown with the hour-adjustment buttons",
       {{32889, true}, {1095, true}, {1096, true}, {1097, true}},
       {"32788", "|", "32777", "32778", "32779", "|", "32783", "|", "32780", "32781", "|", "32801", "32794", "|",
        "1095", "1096", "1097"}},
      {"Copier shown, Supprimer hidden", {{32868, true}, {32783, false}},
       {"32788", "|", "32777", "32778", "32779", "|", "32868", "|", "32780", "32781", "|", "32801", "32794"}},
      {"every separator hidden",
       {{32885, false}, {32886, false}, {32887, false}, {32888, false}},
       {"32788", "32777", "32778", "32779", "32783", "32780", "32781", "32801", "32794"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first apply resets the bar from the model, which the previous case put back to its
    // defaults, so each case starts from the default layout.
    model_.ApplyToCommandBar(&bar_);
    for (const auto& [command, visible] : c.changes) {
      ButtonFor(model_, command)->SetVisible(visible);
    }
    model_.ApplyToCommandBar(&bar_);
    EXPECT_EQ(ShownEntries(bar_), c.shown);
    // A third apply over an unchanged model must give the same entries, so applying more than once
    // cannot duplicate or drop separators.
    model_.ApplyToCommandBar(&bar_);
    EXPECT_EQ(ShownEntries(bar_), c.shown) << "applying again changes nothing";
    // 32868 and 32869 stay side by side in every case, hidden or shown, because hidden buttons
    // keep their index on the bar.
    EXPECT_EQ(bar_.CommandToIndex(32869) - bar_.CommandToIndex(32868), 1) << "buttons keep their order";
    // The changes are undone so that the next case starts from the default model.
    for (const auto& [command, visible] : c.changes) {
      ButtonFor(model_, command)->SetVisible(!visible);
    }
  }
}

TEST_F(ToolbarOnCommandBar, EveryButtonShowsItsImageLightAndDark) {
  struct Case {
    UINT normal;
    UINT disabled;
    QColor background;
    const char* file;
  };
  const std::vector<Case> cases = {
      {2060, 2061, QColor(0xef, 0xef, 0xef), "toolbar-2060-light.png"},
      {2062, 2063, QColor(0x30, 0x30, 0x30), "toolbar-2060-dark.png"},
  };
  for (int i = 0; i < model_.GetSize(); ++i) {
    // Every button is shown so that each one's icon is checked and appears in the screenshot.
    model_.GetAt(i)->SetVisible(true);
  }
  model_.ApplyToCommandBar(&bar_);
  const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    bar_.SetImageList(qel::ToolbarBitmaps::Load(c.normal));
    bar_.SetDisabledImageList(qel::ToolbarBitmaps::Load(c.disabled));
    // One button is disabled so that the disabled image list shows in each screenshot.
    bar_.EnableButton(32869, FALSE);
    for (QAction* action : bar_.GetToolBar()->actions()) {
      if (!action->isSeparator()) {
        EXPECT_FALSE(action->icon().isNull()) << action->data().toUInt();
      }
    }
    QPalette palette = bar_.GetToolBar()->palette();
    palette.setColor(QPalette::Window, c.background);
    palette.setColor(QPalette::Button, c.background);
    bar_.GetToolBar()->setPalette(palette);
    // Without auto-fill the bar would not paint the palette's Window colour, and the grab would
    // lack the light or dark background.
    bar_.GetToolBar()->setAutoFillBackground(true);
    // The bar is resized to fit its buttons so that the grab holds every one of them.
    bar_.GetToolBar()->adjustSize();
    const QPixmap shot = bar_.GetToolBar()->grab();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(folder + QLatin1Char('/') + QString::fromLatin1(c.file)));
  }
}

}  // namespace
