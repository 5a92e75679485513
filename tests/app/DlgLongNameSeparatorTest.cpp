// The separator of the projects' long names: the dialog that chooses the point, the slash or
// another text, and the projects dialog refilling both its views with the new separator.

#include <gtest/gtest.h>

#include "DlgModProjTestSupport.h"

namespace {

using namespace dlg_mod_proj_test;

// The fixture's Run hands over the projects dialog with its rows and its tree of projects.
TEST_F(DlgModProjTest, ASeparatorChangeRefillsBothViews) {
  Run([&](Dialog& dialog, ManagedRows& rows, ShownTree& tree) {
    // Added from outside: first under the root until the next fill.
    AddProject(device, {u"Z", u"Zulu"});
    // A project added from outside sits first under the root until the next fill, and the fill
    // after the separator change puts it in its sorted place.
    EXPECT_EQ(tree.Describe(), "Projets(Zulu, Alpha(Analyse(Atelier), Audit), Bravo) Projets orphelins(Orphelin)");
    // Arranged before the command, since the command runs the separator dialog and returns only
    // once it has closed.
    qel::test::WhenNestedModal(dialog.GetWidget(), [](QWidget* window) {
      qel::test::ClickControl(window, CDlgLongNameSeparator::kSlashRadio);
      qel::test::ClickControl(window, IDOK);
    });
    rows.Command(kSeparator);
    // Every long name is now joined with the slash: Alpha, then Alpha/Analyse.
    EXPECT_EQ(rows.Column(0), (Texts{"Alpha", "Alpha/Analyse", "Alpha/Analyse/Atelier", "Alpha/Audit", "Bravo",
                                     "Orphelin", "Zulu"}));
    EXPECT_EQ(tree.Describe(), "Projets(Alpha(Analyse(Atelier), Audit), Bravo, Zulu) Projets orphelins(Orphelin)");
    EXPECT_EQ(Narrow(dialog.GetSeparator()), "/");
    // Another text: typing into the edit chooses "Autre :".
    qel::test::WhenNestedModal(dialog.GetWidget(), [](QWidget* window) {
      auto* edit = qel::test::FindControl<QLineEdit>(window, CDlgLongNameSeparator::kOtherEdit);
      ASSERT_TRUE(qel::test::ClickIntoFocus(edit)) << "the edit never took the focus";
      // " > xyz" is cut to its first four characters, " > x", which is why the row reads "Alpha >
      // xAnalyse".
      QTest::keyClicks(edit, " > xyz");
      qel::test::ClickControl(window, IDOK);
    });
    rows.Command(kSeparator);
    EXPECT_EQ(rows.Column(0)[1], "Alpha > xAnalyse");
    Close(dialog);
  });
  // The chosen separator reaches the registry under the value "Separator".
  CRegistryKey key(HKEY_LOCAL_MACHINE, kKey, false, true);
  EXPECT_EQ(Narrow(key.ReadString(u"Separator")), " > x");
  // The settings read the same value for the long names shown elsewhere.
  CStringLean separator;
  device.settings->GetLongNameSeparator(separator);
  EXPECT_EQ(Narrow(separator), " > x");
}

struct SeparatorCase {
  const char* what;
  const char16_t* given;
  std::function<void(QWidget*)> steps;
  bool otherChosen;
  std::string answer;
  bool ok;
};

TEST(DlgLongNameSeparatorTest, ThePointTheSlashOrAnotherTextAndAPointForNothing) {
  ReferenceDevice device;
  // Each text case empties the edit, takes the focus by a click and types, and typing is what
  // selects the other radio.
  const auto type = [](const char* text) {
    return [text](QWidget* window) {
      auto* edit = qel::test::FindControl<QLineEdit>(window, CDlgLongNameSeparator::kOtherEdit);
      edit->clear();
      ASSERT_TRUE(qel::test::ClickIntoFocus(edit)) << "the edit never took the focus";
      QTest::keyClicks(edit, text);
    };
  };
  const auto leave = [](QWidget*) {};
  const auto point = [](QWidget* window) { qel::test::ClickControl(window, CDlgLongNameSeparator::kPointRadio); };
  // An empty other text falls back to the point, and Cancel keeps the separator the dialog was
  // given.
  const std::vector<SeparatorCase> cases = {
      {"the point chosen", u"/", point, false, ".", true},
      {"the slash given", u"/", leave, false, "/", true},
      {"another text of two characters", u".", type("::"), true, "::", true},
      {"another text cut to four characters", u".", type("123456"), true, "1234", true},
      {"another text left empty", u".", type(""), true, ".", true},
      {"another text given", u"--", leave, true, "--", true},
      {"cancel keeps the given one", u"/", type("x"), true, "/", false},
  };
  for (const SeparatorCase& c : cases) {
    SCOPED_TRACE(c.what);
    CDlgLongNameSeparator dialog(CStringLean(c.given), device.settings.get(), nullptr);
    bool otherChecked = false;
    RunModal(dialog, [&](QWidget* window) {
      c.steps(window);
      // Read before OK or Cancel is clicked, so it tells what the steps selected, whatever the
      // dialog does on closing.
      otherChecked = qel::test::IsChecked(window, CDlgLongNameSeparator::kOtherRadio);
      qel::test::ClickControl(window, c.ok ? IDOK : IDCANCEL);
    });
    EXPECT_EQ(otherChecked, c.otherChosen);
    EXPECT_EQ(Narrow(dialog.GetSeparator()), c.answer);
  }
}

}  // namespace
