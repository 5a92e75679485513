// The options sheet: each page shows the stored settings and stores what the user changes at
// once, except the flag names, which only OK stores, and only from a page that was shown.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <memory>
#include <string>
#include <vector>

#include "QelCommon/QelUtilLean.h"
#include "QelCommon/RegistryKey.h"
#include "SheetTestSupport.h"
#include "app/QelDevSettings.h"
#include "app/dialogs/PropSheetOptions.h"
#include "support/TempDataFolder.h"
#include "wince/Display.h"

namespace {

using qel::test::ClickControl;
using qel::test::ClickTab;
using qel::test::FindControl;
using qel::test::IsChecked;
using qel::test::IsEnabled;
using qel::test::PressCancel;
using qel::test::PressOK;
using qel::test::RunSheet;
using qel::test::TextOf;
using qel::test::TypeInto;
using qel::test::WhenNextModal;

// Caption id handed to the sheet; the test expects the title "Options" from it.
constexpr UINT kOptionsCaption = 65052;
// Tab indices in page order, also used as the page the sheet opens on.
enum Tab { kFormatTab = 0, kActivitiesTab = 1, kFlagsTab = 2, kViewTab = 3 };

class OptionsSheetTest : public ::testing::Test {
 protected:
  void SetUp() override { qel::test::EnsureGuiApplication(); }

  // Each read or write opens the settings key anew, so the tests see the registry as it is at that
  // moment, apart from settings_.
  static CRegistryKey SettingsKey() { return CRegistryKey(HKEY_LOCAL_MACHINE, CQelDevSettings::kSettingsKey, true, false); }
  static std::u16string StoredText(LPCWSTR name) {
    const CStringLean text = SettingsKey().ReadString(name);
    return text.IsNull() ? u"<none>" : std::u16string(text.GetBuffer());
  }
  static DWORD StoredDword(LPCWSTR name) { return SettingsKey().ReadDword(name, 0xDEAD); }

  // The sheet is built on settings_ and opened on startPage; the action receives the sheet window.
  INT_PTR Run(UINT startPage, std::function<void(QWidget*)> action) {
    CPropSheetOptions sheet(settings_.get(), kOptionsCaption, nullptr, startPage);
    return RunSheet(sheet, std::move(action));
  }

  qel::test::TempDataFolder device_;
  std::unique_ptr<CQelDevSettings> settings_ = std::make_unique<CQelDevSettings>();
};

TEST_F(OptionsSheetTest, SheetHasItsCaptionPagesInOrderAndContextHelp) {
  CPropSheetOptions sheet(settings_.get(), kOptionsCaption, nullptr, 0);
  QStringList tabs;
  QString title;
  DWORD exStyle = 0;
  QStringList buttons;
  RunSheet(sheet, [&](QWidget* window) {
    auto* tabWidget = window->findChild<QTabWidget*>();
    for (int i = 0; i < tabWidget->count(); ++i) {
      tabs << tabWidget->tabText(i);
    }
    title = window->windowTitle();
    exStyle = sheet.GetExStyle();
    // Every button's text is collected to check that none reads "Appliquer".
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
      buttons << button->text();
    }
    PressCancel(window);
  });
  EXPECT_EQ(tabs, (QStringList{"Format", "Activités", "Indicateurs", "Affichage"}));
  EXPECT_EQ(title, QString("Options"));
  EXPECT_NE(exStyle & WS_EX_CONTEXTHELP, 0u);
  EXPECT_FALSE(buttons.contains("Appliquer")) << "no page is applied before OK";
}

// ---- Flags: stored on OK only, from a page that was shown ----

struct FlagCase {
  const char* name;
  // Chooses the start page: the flags tab, or the format tab so the flags page is never shown.
  bool showFlagsPage;
  bool ok;
  const char16_t* expected1;
  const char16_t* expected2;
};

// Case 1: " Facturé " with its spaces and an empty name are stored on OK; case 2: Cancel leaves
// "changed elsewhere" and "Flag two"; case 3: OK without the page shown leaves them too.
TEST_F(OptionsSheetTest, FlagNamesAreStoredOnOkFromAShownPageOnly) {
  const std::vector<FlagCase> cases = {
      {"typed, another page, OK: stored as typed", true, true, u" Facturé ", u""},
      {"typed, Cancel: nothing stored", true, false, u"changed elsewhere", u"Flag two"},
      {"page never shown, OK: nothing rewritten", false, true, u"changed elsewhere", u"Flag two"},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both names are reset through the settings object at the start of each case.
    settings_->SetFlagName(0, u"Flag one");
    settings_->SetFlagName(1, u"Flag two");
    // A change behind the settings object's back shows whether the sheet writes the names.
    SettingsKey().WriteString(u"ActivityFlagName1", CStringLean(u"changed elsewhere"));
    QString shown1, shown2;
    const INT_PTR result = Run(c.showFlagsPage ? kFlagsTab : kFormatTab, [&](QWidget* window) {
      if (c.showFlagsPage) {
        // The shown names come from settings_, which still holds "Flag one", not the value written
        // behind its back.
        shown1 = FindControl<QLineEdit>(window, 1087)->text();
        shown2 = FindControl<QLineEdit>(window, 1088)->text();
        TypeInto(window, 1087, QString::fromStdU16String(u" Facturé "));
        TypeInto(window, 1088, QString());
        // Switching to another page before OK shows the names are stored from a page that is no
        // longer current.
        ClickTab(window, kViewTab);
      }
      c.ok ? PressOK(window) : PressCancel(window);
    });
    EXPECT_EQ(result, c.ok ? IDOK : IDCANCEL);
    if (c.showFlagsPage) {
      EXPECT_EQ(shown1, QString("Flag one"));
      EXPECT_EQ(shown2, QString("Flag two"));
    }
    EXPECT_EQ(StoredText(u"ActivityFlagName1"), c.expected1);
    EXPECT_EQ(StoredText(u"ActivityFlagName2"), c.expected2);
  }
}

// ---- Activities: the mode and the automatic properties, stored at every change ----

struct AdjustCase {
  const char* name;
  DWORD stored;                 // in the registry when the settings are read
  int shownIndex;               // -1: no entry selected
  std::vector<Qt::Key> keys;    // typed into the list
  bool ok;
  DWORD expectedStored;
  int expectedInMemory;
};

TEST_F(OptionsSheetTest, AdjustModeShowsTheModeAndStoresEveryChoice) {
  // Stored 3 shows index 0, keeps 3 on OK and holds 0 in memory; stored 0 with End gives 2, kept
  // after Cancel; stored 2 with Home then Down gives 1.
  const std::vector<AdjustCase> cases = {
      // The settings object reads a mode it does not know as mode 0; the page leaves the
      // stored value alone until the user chooses.
      {"unknown stored mode: left stored on OK", 3, 0, {}, true, 3, 0},
      {"Inactif chosen, then Cancel: stays stored", 0, 0, {Qt::Key_End}, false, 2, 2},
      {"next activity chosen, OK", 2, 2, {Qt::Key_Home, Qt::Key_Down}, true, 1, 1},
  };
  for (const AdjustCase& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsKey().WriteDword(u"ReverseAutoUpdateActivities", c.stored);
    // A new settings object is made after the registry write, so it reads c.stored.
    settings_ = std::make_unique<CQelDevSettings>();
    QStringList entries;
    // Starts at -2, neither an index nor -1, so an action that never runs fails the check.
    int shown = -2;
    const INT_PTR result = Run(kActivitiesTab, [&](QWidget* window) {
      window->grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/OptionsActivities.png"));
      auto* list = FindControl<QComboBox>(window, 1098);
      for (int i = 0; i < list->count(); ++i) {
        entries << list->itemText(i);
      }
      shown = list->currentIndex();
      // Focus makes the key clicks reach the list's own key handling.
      list->setFocus();
      for (Qt::Key key : c.keys) {
        QTest::keyClick(list, key);
      }
      c.ok ? PressOK(window) : PressCancel(window);
    });
    EXPECT_EQ(result, c.ok ? IDOK : IDCANCEL);
    EXPECT_EQ(entries, (QStringList{"Ajuster l'activité précédente", "Ajuster l'activité suivante", "Inactif"}));
    EXPECT_EQ(shown, c.shownIndex);
    EXPECT_EQ(StoredDword(u"ReverseAutoUpdateActivities"), c.expectedStored);
    EXPECT_EQ(settings_->GetAdjustMode(), c.expectedInMemory);
  }
}

// A click on control 1047 stores the value at once, so after Cancel both the registry and
// settings_ hold TRUE.
TEST_F(OptionsSheetTest, AutomaticPropertiesFollowEveryClickEvenWhenCancelled) {
  settings_->SetAutoEditActivity(FALSE);
  bool shown = true;
  bool afterClick = false;
  Run(kActivitiesTab, [&](QWidget* window) {
    shown = IsChecked(window, 1047);
    ClickControl(window, 1047);
    // Read while the sheet is still open, so the value was stored by the click and not by closing.
    afterClick = StoredDword(u"AutoEditActivity") != 0;
    PressCancel(window);
  });
  EXPECT_FALSE(shown);
  EXPECT_TRUE(afterClick);
  EXPECT_TRUE(settings_->GetAutoEditActivity());
}

// ---- View ----

struct ViewCase {
  const char* name;
  int dpi;
  bool largeIconsEnabled;
};

// At 96 and 192 dpi the large-icons box shows the stored TRUE, but is enabled only at 192; the
// click on control 1089 is stored although the sheet is cancelled.
TEST_F(OptionsSheetTest, LargeIconsAreOfferedOnHighResolutionScreensOnly) {
  const std::vector<ViewCase> cases = {
      {"96 dpi: disabled, still showing the stored choice", 96, false},
      {"192 dpi: offered", 192, true},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The screen resolution is set before DetectHighDpi, so the sheet built next sees it.
    qel::SetScreenPixelsPerInch(c.dpi, c.dpi);
    DetectHighDpi(nullptr);
    settings_->SetUseLargeIcons(TRUE);
    settings_->SetAutoOptimizeColumnWidths(FALSE);
    // Each flag starts at the opposite of its expected value, so an action that never runs fails
    // the checks.
    bool largeIcons = false, enabled = !c.largeIconsEnabled, autoWidths = true;
    Run(kViewTab, [&](QWidget* window) {
      largeIcons = IsChecked(window, 2082);
      enabled = IsEnabled(window, 2082);
      autoWidths = IsChecked(window, 1089);
      ClickControl(window, 1089);
      PressCancel(window);
    });
    EXPECT_TRUE(largeIcons);
    EXPECT_EQ(enabled, c.largeIconsEnabled);
    EXPECT_FALSE(autoWidths);
    EXPECT_EQ(StoredDword(u"AutoOptimizeColumnWidths"), 1u) << "stored at the click";
  }
}

// ---- Format ----

struct FormatCase {
  const char* name;
  // Nonzero values are the radio control clicked in the nested format dialog before its OK.
  int radio;  // 0: the format dialog is cancelled
  DWORD expectedStyle;
  const char* expectedSample;
};

// With date format 1 the sample reads "mardi 8 février 2005"; choosing control 1044 gives style 0
// and "08/02/2005", stored even though the sheet is cancelled.
TEST_F(OptionsSheetTest, DateFormatDialogStoresOnOkAndRedrawsTheSample) {
  const std::vector<FormatCase> cases = {
      {"cancelled: nothing changes", 0, 1, "mardi 8 février 2005"},
      {"short date chosen", 1044, 0, "08/02/2005"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    settings_->SetDateFormat(1);
    std::string before, after, timeSample;
    Run(kFormatTab, [&](QWidget* window) {
      window->grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/OptionsFormat.png"));
      before = TextOf(FindControl<QLabel>(window, 1058));
      timeSample = TextOf(FindControl<QLabel>(window, 1060));
      // Registered before the click on control 1055, which opens the format dialog modally.
      WhenNextModal(window, [&c](QWidget* dialog) {
        if (c.radio != 0) {
          ClickControl(dialog, c.radio);
          ClickControl(dialog, IDOK);
        } else {
          dialog->close();
        }
      });
      ClickControl(window, 1055);
      // Read after the nested dialog has ended, so it shows the redrawn sample.
      after = TextOf(FindControl<QLabel>(window, 1058));
      PressCancel(window);
    });
    EXPECT_EQ(before, "mardi 8 février 2005");
    EXPECT_EQ(after, c.expectedSample);
    EXPECT_EQ(StoredDword(u"DateFormat"), c.expectedStyle) << "kept although the sheet was cancelled";
    EXPECT_NE(timeSample.find("13"), std::string::npos) << timeSample;
  }
}

}  // namespace
