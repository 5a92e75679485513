// The logging page and the log options dialog: the values they write for each module, the change
// counter raised after every group of writes, and the logging library following those values.

#include <gtest/gtest.h>

#include <QLineEdit>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "QelCommon/LogSite.h"
#include "QelCommon/RegistryKey.h"
#include "SheetTestSupport.h"
#include "app/QelDevSettings.h"
#include "app/dialogs/DlgLogOptions.h"
#include "app/dialogs/PropSheetDiag.h"
#include "support/TempDataFolder.h"
#include "wince/DevicePath.h"

namespace {

using qel::test::ClickControl;
using qel::test::FindControl;
using qel::test::IsChecked;
using qel::test::IsEnabled;
using qel::test::PressCancel;
using qel::test::RunModal;
using qel::test::RunSheet;
using qel::test::WhenNextModal;

// Index of the page the diagnostics sheet opens on in RunPage.
constexpr int kLoggingTab = 2;
// Control ids in the log options dialog: the protocol, errors, message box and details boxes, and
// the edit for the maximum file size, which is looked up as a QLineEdit.
constexpr int kProtocol = 1029, kErrors = 1026, kMessageBox = 1030, kDetails = 1028, kMaxSize = 1027;
// The six category values; AllCategories gives each of them one value, and every case below that
// writes categories uses all six.
const std::vector<std::u16string> kCategoryNames = {u"LevelProtocol",   u"LevelErrors", u"LevelWarnings",
                                                    u"LevelEnterLeave", u"LevelInfo",   u"LevelVerbose"};

// A module on the logging page, with the ids of its check box and of the button that opens its
// options; the literals 1021/1023 and 1020/1022 used below are the same ids.
struct ModuleRow {
  const char16_t* module;
  int check;
  int button;
};
// The two modules the page shows, in the order the tests run through them.
const std::vector<ModuleRow> kModules = {{u"QelDev", 1021, 1023}, {u"QelDevSync", 1020, 1022}};

// Both the page and the options dialog are checked against this key under HKEY_CURRENT_USER, for
// example SOFTWARE\Quellorax\QelDev\Logging.
std::u16string ModuleKey(const char16_t* module) {
  return std::u16string(u"SOFTWARE\\Quellorax\\") + module + u"\\Logging";
}

// The module's values that exist, by name.
std::map<std::u16string, DWORD> Values(const char16_t* module) {
  // Holds only the names found, so a test comparing whole maps also fails when an extra value was
  // written.
  std::map<std::u16string, DWORD> values;
  CRegistryKey key(HKEY_CURRENT_USER, ModuleKey(module).c_str(), false, true);
  for (const char16_t* name : {u"LevelProtocol", u"LevelErrors", u"LevelWarnings", u"LevelEnterLeave", u"LevelInfo",
                               u"LevelVerbose", u"MessageBoxOnError", u"MessageBoxOnWarning", u"MaxFileSize", u"Enabled"}) {
    // Stands for an absent value; a value stored as exactly this number is also reported as
    // absent.
    const DWORD missing = 0xDEADBEEF;
    if (const DWORD value = key.ReadDword(name, missing); value != missing) {
      values[name] = value;
    }
  }
  return values;
}

// Writes each pair as a DWORD and leaves values not in the map as they are, so callers reset the
// key first when leftovers matter.
void WriteValues(const char16_t* module, const std::map<std::u16string, DWORD>& values) {
  CRegistryKey key(HKEY_CURRENT_USER, ModuleKey(module).c_str(), true, false);
  for (const auto& [name, value] : values) {
    key.WriteDword(name.c_str(), value);
  }
}

// Opens the key the same way Values does; IsOpen tells whether the key exists.
bool KeyExists(const char16_t* module) {
  return CRegistryKey(HKEY_CURRENT_USER, ModuleKey(module).c_str(), false, true).IsOpen();
}

// The counter sits on the parent key shared by all modules; a missing counter reads as 0.
DWORD Counter() { return CRegistryKey(HKEY_CURRENT_USER, u"SOFTWARE\\Quellorax", false, true).ReadDword(u"LogChangeCounter", 0); }

// For example, AllCategories(1) maps LevelProtocol through LevelVerbose to 1.
std::map<std::u16string, DWORD> AllCategories(DWORD value) {
  std::map<std::u16string, DWORD> values;
  for (const std::u16string& name : kCategoryNames) {
    values[name] = value;
  }
  return values;
}

// Each test builds its own temporary data folder and settings object, which the sheet reads
// through RunPage.
class LoggingPageTest : public ::testing::Test {
 protected:
  // Widgets can only be created once a GUI application exists.
  void SetUp() override { qel::test::EnsureGuiApplication(); }

  // Runs the diagnostics sheet on its logging page.
  void RunPage(std::function<void(QWidget*)> action) {
    // Opens the sheet on the logging page; the action must close it, which these tests do with
    // PressCancel.
    CPropSheetDiag sheet(settings_.get(), nullptr, nullptr, 65019, nullptr, kLoggingTab);
    RunSheet(sheet, std::move(action));
  }

  qel::test::TempDataFolder device_;
  std::unique_ptr<CQelDevSettings> settings_ = std::make_unique<CQelDevSettings>();
};

// Runs once for each module, so both rows are checked the same way.
TEST_F(LoggingPageTest, ModuleWithoutKeyIsOffAndTickingSwitchesEveryCategoryOn) {
  for (const ModuleRow& row : kModules) {
    // Narrows each char16_t to char, which keeps the ASCII module names readable in the trace.
    SCOPED_TRACE(std::string(row.module, row.module + std::char_traits<char16_t>::length(row.module)));
    for (const ModuleRow& other : kModules) {
      // Both keys are removed so that each pass starts with no stored values for either module.
      CRegistryKey(HKEY_CURRENT_USER, ModuleKey(other.module).c_str(), false, false).Delete(true);
    }
    // Set to the opposite of the expected results, so an action that never ran fails the checks.
    bool shown = true;
    DWORD counterOpened = 0;
    bool keyOnOpen = true;
    const DWORD counterBefore = Counter();
    RunPage([&](QWidget* window) {
      shown = IsChecked(window, row.check);
      counterOpened = Counter();
      keyOnOpen = KeyExists(row.module);
      // Ticking writes at once, so the values below are stored even though the sheet is then
      // cancelled.
      ClickControl(window, row.check);
      PressCancel(window);
    });
    EXPECT_FALSE(shown);
    EXPECT_FALSE(keyOnOpen) << "reading creates no key";
    EXPECT_EQ(counterOpened, counterBefore) << "a module without a key is not counted";
    // Ticking a module with no key stores all six categories as 1 and Enabled as 1.
    std::map<std::u16string, DWORD> expected = AllCategories(1);
    expected[u"Enabled"] = 1;
    EXPECT_EQ(Values(row.module), expected);
    // Opening read nothing for a module without a key, so the whole rise of 4 comes from the tick.
    EXPECT_EQ(Counter(), counterBefore + 4) << "three category writes and the click";
  }
}

TEST_F(LoggingPageTest, PageShowsEnabledAndReadingBothModulesRaisesTheCounter) {
  // QelDev is enabled and QelDevSync is not, each with one category set, so the page must show
  // Enabled rather than the categories.
  WriteValues(u"QelDev", {{u"Enabled", 1}, {u"LevelErrors", 1}});
  WriteValues(u"QelDevSync", {{u"Enabled", 0}, {u"LevelProtocol", 1}});
  bool qelDev = false, qelDevSync = true;
  QString folder;
  RunPage([&](QWidget* window) {
    window->grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/DiagLogging.png"));
    qelDev = IsChecked(window, 1021);
    qelDevSync = IsChecked(window, 1020);
    folder = FindControl<QLineEdit>(window, 1056)->text();
    PressCancel(window);
  });
  EXPECT_TRUE(qelDev);
  EXPECT_FALSE(qelDevSync) << "shows Enabled, not whether categories are on";
  // The absolute value 2 assumes the counter starts at 0 in this test, with one step added for
  // each module read.
  EXPECT_EQ(Counter(), 2u) << "nothing written, both modules read";
  // The folder field shows the installation folder joined with Logging.
  EXPECT_EQ(folder.toStdString(), (qel::InstallFolder() / "Logging").string()) << "a Linux path";
}

// Unticking writes only Enabled as 0; the categories already stored stay as they were.
TEST_F(LoggingPageTest, UntickingKeepsTheCategories) {
  WriteValues(u"QelDev", {{u"Enabled", 1}, {u"LevelProtocol", 1}, {u"LevelErrors", 0}});
  RunPage([](QWidget* window) {
    ClickControl(window, 1021);
    PressCancel(window);
  });
  EXPECT_EQ(Values(u"QelDev"), (std::map<std::u16string, DWORD>{{u"Enabled", 0}, {u"LevelProtocol", 1}, {u"LevelErrors", 0}}));
}

TEST_F(LoggingPageTest, EnabledFollowsTheCategoriesAfterTheOptions) {
  struct Case {
    const char* name;
    std::map<std::u16string, DWORD> stored;
    int click;  // in the options dialog; 0: none
    bool shownBefore;
    bool shownAfter;
  };
  // The first case needs no click, only closing the dialog; the second ticks the protocol box.
  const std::vector<Case> cases = {
      {"enabled without categories: off after the options", {{u"Enabled", 1}}, 0, true, false},
      {"a category ticked in the options switches the module on", {{u"Enabled", 0}}, kProtocol, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All categories are reset to 0 first, so values left from the previous case cannot turn the
    // module on.
    WriteValues(u"QelDev", AllCategories(0));
    WriteValues(u"QelDev", c.stored);
    bool before = !c.shownBefore, after = !c.shownAfter;
    RunPage([&](QWidget* window) {
      before = IsChecked(window, 1021);
      // Registered before the click, because the options dialog is modal and opens inside
      // ClickControl.
      WhenNextModal(window, [&c](QWidget* dialog) {
        if (c.click != 0) {
          ClickControl(dialog, c.click);
        }
        dialog->close();
      });
      // Opens QelDev's options; after the dialog closes, the page's box follows the categories.
      ClickControl(window, 1023);
      after = IsChecked(window, 1021);
      PressCancel(window);
    });
    EXPECT_EQ(before, c.shownBefore);
    EXPECT_EQ(after, c.shownAfter);
    // operator[] on the returned map gives 0 when Enabled is absent.
    EXPECT_EQ(Values(u"QelDev")[u"Enabled"], c.shownAfter ? 1u : 0u);
  }
}

// Which library files exist, and whether each module's check box and button should then be
// enabled.
struct LibraryCase {
  const char* name;
  std::vector<const char*> files;  // in the installation folder
  bool qelDevRow;
  bool syncRow;
};

TEST_F(LoggingPageTest, ModuleRowsNeedTheirLibraries) {
  const std::vector<LibraryCase> cases = {
      {"no library", {}, false, false},
      {"logging library only", {"QelDevLog.dll"}, true, false},
      {"provider only", {"QelDevSync.dll"}, false, false},
      {"both", {"QelDevLog.dll", "QelDevSync.dll"}, true, true},
  };
  for (const LibraryCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The case index names the folder, for example "install 2" for the provider-only case, so each
    // case starts with a folder of its own.
    const std::filesystem::path folder = device_.Path() / ("install " + std::to_string(&c - cases.data()));
    std::filesystem::create_directories(folder);
    for (const char* file : c.files) {
      std::ofstream(folder / file) << "x";
    }
    // The page looks for the libraries in the folder named by InstallPath under
    // HKEY_LOCAL_MACHINE.
    CRegistryKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax", true, false)
        .WriteString(u"InstallPath", CStringLean(qel::ToDevicePath(folder).c_str()));
    std::vector<bool> enabled;
    RunPage([&](QWidget* window) {
      // Order: QelDev's box and button, then QelDevSync's, which matches the expected vector.
      for (int id : {1021, 1023, 1020, 1022}) {
        enabled.push_back(IsEnabled(window, id));
      }
      PressCancel(window);
    });
    // The sync row needs the logging library as well as its own, as the provider-only case shows.
    EXPECT_EQ(enabled, (std::vector<bool>{c.qelDevRow, c.qelDevRow, c.syncRow, c.syncRow}));
  }
}

// ---- The log options dialog ----

struct OptionsCase {
  const char* name;
  std::map<std::u16string, DWORD> stored;
  std::vector<int> clicks;
  std::map<std::u16string, DWORD> expected;
  // How far the change counter rises over the whole dialog run.
  DWORD increments;
};

TEST_F(LoggingPageTest, OptionBoxesWriteTheirValuesAtOnce) {
  const std::map<std::u16string, DWORD> none = AllCategories(0);
  std::map<std::u16string, DWORD> all = AllCategories(1);
  // Ticking details from nothing turns all six categories on with 3 counter steps; each untick
  // drops the details and rises by 2.
  const std::vector<OptionsCase> cases = {
      {"all details imply the other categories", none, {kDetails}, all, 3},
      {"unticking the protocol removes the details",
       all,
       {kProtocol},
       {{u"LevelProtocol", 0}, {u"LevelErrors", 1}, {u"LevelWarnings", 1}, {u"LevelEnterLeave", 0}, {u"LevelInfo", 0},
        {u"LevelVerbose", 0}},
       2},
      {"unticking errors removes the details",
       all,
       {kErrors},
       {{u"LevelProtocol", 1}, {u"LevelErrors", 0}, {u"LevelWarnings", 0}, {u"LevelEnterLeave", 0}, {u"LevelInfo", 0},
        {u"LevelVerbose", 0}},
       2},
      {"errors and the message box",
       none,
       {kErrors, kMessageBox},
       {{u"LevelProtocol", 0}, {u"LevelErrors", 1}, {u"LevelWarnings", 1}, {u"LevelEnterLeave", 0}, {u"LevelInfo", 0},
        {u"LevelVerbose", 0}, {u"MessageBoxOnError", 1}, {u"MessageBoxOnWarning", 1}},
       2},
  };
  for (const OptionsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the key leaves only the case's stored values, so the whole-map comparison sees just
    // what the clicks wrote.
    CRegistryKey(HKEY_CURRENT_USER, ModuleKey(u"QelDev").c_str(), false, false).Delete(true);
    WriteValues(u"QelDev", c.stored);
    const DWORD before = Counter();
    CDlgLogOptions dialog(u"QelDev", nullptr);
    const INT_PTR result = RunModal(dialog, [&](QWidget* window) {
      for (int id : c.clicks) {
        ClickControl(window, id);
      }
      // Closing the window gives IDCANCEL, but the values clicked are already written.
      window->close();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Values(u"QelDev"), c.expected);
    EXPECT_EQ(Counter(), before + c.increments);
  }
}

TEST_F(LoggingPageTest, OptionsShowTheStoredValues) {
  // Errors is on but warnings is off, which tests the rule that the errors box needs both values.
  WriteValues(u"QelDev", {{u"LevelProtocol", 1}, {u"LevelErrors", 1}, {u"LevelWarnings", 0}, {u"MessageBoxOnError", 1},
                          {u"MessageBoxOnWarning", 1}, {u"LevelEnterLeave", 1}, {u"LevelInfo", 1}, {u"LevelVerbose", 1},
                          {u"MaxFileSize", 4096}});
  CDlgLogOptions dialog(u"QelDev", nullptr);
  std::vector<bool> checked;
  bool messageBoxEnabled = true;
  QString size;
  int maxLength = 0;
  QString title;
  RunModal(dialog, [&](QWidget* window) {
    window->grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/LogOptions.png"));
    for (int id : {kProtocol, kErrors, kMessageBox, kDetails}) {
      checked.push_back(IsChecked(window, id));
    }
    messageBoxEnabled = IsEnabled(window, kMessageBox);
    size = FindControl<QLineEdit>(window, kMaxSize)->text();
    maxLength = FindControl<QLineEdit>(window, kMaxSize)->maxLength();
    title = window->windowTitle();
    window->close();
  });
  // In the order of the ids read: protocol, errors, message box, details.
  EXPECT_EQ(checked, (std::vector<bool>{true, false, true, true})) << "errors need both values";
  // With the errors box unticked, the message box is disabled even though both message values are
  // 1.
  EXPECT_FALSE(messageBoxEnabled);
  EXPECT_EQ(size, QString("4096"));
  EXPECT_EQ(maxLength, 8);
  EXPECT_EQ(title, QString("Quellorax Journal"));
}

struct SizeCase {
  const char* name;
  const char* typed;
  bool ok;
  DWORD expected;  // 0xFFFFFFFF: no value
};

TEST_F(LoggingPageTest, MaximumSizeIsWrittenOnOkOnly) {
  // Marks an absent MaxFileSize, so one field can hold both the value and its absence.
  constexpr DWORD kNone = 0xFFFFFFFF;
  const std::vector<SizeCase> cases = {
      {"cleared: the limit goes", "", true, kNone},
      {"digits then letters: the digits", "12ab", true, 12},
      {"no leading digit: 0", "ab12", true, 0},
      {"cancelled: nothing written", "777", false, 500},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from 500, so the cancelled case can show that nothing changed.
    WriteValues(u"QelDev", {{u"MaxFileSize", 500}});
    const DWORD before = Counter();
    CDlgLogOptions dialog(u"QelDev", nullptr);
    const INT_PTR result = RunModal(dialog, [&](QWidget* window) {
      auto* edit = FindControl<QLineEdit>(window, kMaxSize);
      // Select all and Delete empty the field before typing, so only the typed text remains.
      edit->setFocus();
      edit->selectAll();
      QTest::keyClick(edit, Qt::Key_Delete);
      QTest::keyClicks(edit, c.typed);
      // Only OK writes the size; Cancel leaves the stored 500.
      c.ok ? ClickControl(window, IDOK) : ClickControl(window, IDCANCEL);
    });
    EXPECT_EQ(result, c.ok ? IDOK : IDCANCEL);
    const auto values = Values(u"QelDev");
    // An absent value reads as kNone, as the cleared case expects.
    EXPECT_EQ(values.count(u"MaxFileSize") ? values.at(u"MaxFileSize") : kNone, c.expected);
    // Only OK raises the counter, by one step.
    EXPECT_EQ(Counter(), before + (c.ok ? 1 : 0));
  }
}

// ---- The logging library follows the page ----

std::string ReadFile(const std::filesystem::path& path) {
  // A missing file gives an empty string, so each find below then misses.
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The library looks at the change counter at most once a second.
void WaitForTheLibraryToLookAgain() { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }

TEST_F(LoggingPageTest, LoggingLibraryFiltersByTheValuesThePageWrites) {
  const std::filesystem::path logFile = device_.Path() / "Logging" / "QelDev.log.txt";
  std::filesystem::create_directories(logFile.parent_path());
  // Resets the library before loading, so the test starts from a freshly bound library.
  qel::ResetLogLibraryForTest();
  LoadLogLibrary(u"QelDev", qel::ToDevicePath(logFile).c_str());
  // The library must be bound, or none of the writes can reach the file.
  ASSERT_NE(qel::BoundLogEntryPoints().write, nullptr) << "libQelDevLog.so next to the test";
  auto write = [](DWORD level, LPCWSTR text) { QEL_LOG_SITE("LoggingPageTest", level).Write(u"%s", text); };

  // The module has no values yet, so this verbose line must not reach the log.
  write(kLogVerbose, u"verbose before");
  RunPage([](QWidget* window) {
    ClickControl(window, 1021);  // on: every category
    PressCancel(window);
  });
  // Without the wait, the library might not yet see the new counter and would still filter by the
  // old values.
  WaitForTheLibraryToLookAgain();
  write(kLogVerbose, u"verbose while on");
  RunPage([](QWidget* window) {
    ClickControl(window, 1021);  // off
    PressCancel(window);
  });
  WaitForTheLibraryToLookAgain();
  // The untick wrote Enabled as 0, so even a failure is not logged.
  write(kLogFailure, u"failure while off");
  // Reset again before the file is read.
  qel::ResetLogLibraryForTest();

  const std::string log = ReadFile(logFile);
  EXPECT_EQ(log.find("verbose before"), std::string::npos) << log;
  // The line is expected with the bracketed prefix shown before its text.
  EXPECT_NE(log.find("[512] verbose while on"), std::string::npos) << log;
  EXPECT_EQ(log.find("failure while off"), std::string::npos) << log;
}

}  // namespace
