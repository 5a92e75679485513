// The diagnostics sheet: record counts and the emptying of the three databases after a question,
// the synchronisation objects and the "New" menu extension (through the real extension library),
// each switched at once by its box.

#include <gtest/gtest.h>

#include <QLabel>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "QelCommon/JobLean.h"
#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelUtilLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/RegistryKey.h"
#include "QelDevCommon/JobDatabase.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "SheetTestSupport.h"
#include "app/QelDevSettings.h"
#include "app/dialogs/DiagRegistration.h"
#include "app/dialogs/PropSheetDiag.h"
#include "framework/core/MessageBoxSeam.h"
#include "support/TempDataFolder.h"
#include "wince/DevicePath.h"

namespace {

using qel::test::ClickControl;
using qel::test::FindControl;
using qel::test::IsChecked;
using qel::test::IsEnabled;
using qel::test::PressCancel;
using qel::test::PressOK;
using qel::test::RunSheet;
using qel::test::TextOf;

// Tests the diagnostics property sheet: its tabs and caption, the buttons that empty the
// favourites, activities and reference-data databases only after a yes/no question, and the
// extension page's boxes that register the synchronisation objects and the "New" menu extension in
// the registry. Each test runs the sheet modally through RunSheet with a callback that reads
// controls by id, clicks them and closes with OK or Cancel. MessageBoxSeam records every question
// and gives any scripted answer. The fixture gives each test a temporary device folder, fresh
// settings and two job databases opened in SetUp; table tests reset registry and databases at the
// start of each case.
constexpr UINT kDiagCaption = 65019;
// Start-page indices passed to CPropSheetDiag.
enum Tab { kDatabaseTab = 0, kExtensionsTab = 1 };
constexpr int kNewMenuCheck = 1018, kSyncCheck = 1017;
constexpr WCHAR kObjectsKey[] = u"Windows CE Services\\Synchronization\\Objects";
// The three objects that registration writes under kObjectsKey, each with its own "Store" value.
const std::vector<std::u16string> kObjects = {u"QelFavorites", u"QelActivities", u"QelTypes"};

// Opened with the flags the tests use for reading, so a missing key leaves IsOpen false instead of
// being created.
bool KeyExists(HKEY root, const std::u16string& path) { return CRegistryKey(root, path.c_str(), false, true).IsOpen(); }

std::u16string ObjectKey(const std::u16string& object) { return std::u16string(kObjectsKey) + u"\\" + object; }

std::u16string NewMenuClassKey() { return std::u16string(u"CLSID\\") + kNewMenuClassId; }
std::u16string NewMenuEntryKey() {
  return std::u16string(u"SOFTWARE\\Microsoft\\Shell\\Extensions\\NewMenu\\") + kNewMenuClassId;
}

// Points the recorded installation folder at an empty folder of the device: no library there.
void InstallIntoEmptyFolder(const std::filesystem::path& folder) {
  // The folder must exist even though nothing is put in it.
  std::filesystem::create_directories(folder);
  CRegistryKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax", true, false)
      .WriteString(u"InstallPath", CStringLean(qel::ToDevicePath(folder).c_str()));
}

class DiagnosticsSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::EnsureGuiApplication();
    // Both job databases are created and opened here; the test for a closed database closes one
    // again.
    activities_.OpenIfClosed(true);
    favourites_.OpenIfClosed(true);
  }

  // An ASSERT in this void helper ends only the helper; the test body goes on and its count checks
  // then fail.
  void AddJobs(CJobDatabase& database, int count) {
    for (int i = 0; i < count; ++i) {
      CJobLean job(true);
      job.SetTitle(u"Réunion");
      ASSERT_NE(database.AddJob(&job, true), 0u);
    }
  }

  // Written through the settings' own type database, the one the sheet counts and empties.
  void AddTypes(int count) {
    for (int i = 0; i < count; ++i) {
      CQelTypeLean item(true);
      item.SetKind(1);
      item.SetName(CStringLean(u"Conception"));
      ASSERT_NE(settings_->GetTypeDatabase()->AddQelType(&item, true), 0u);
    }
  }

  // The sheet shares the fixture's settings and databases, so what it empties can be read back
  // after it closes.
  INT_PTR Run(UINT startPage, std::function<void(QWidget*)> action) {
    CPropSheetDiag sheet(settings_.get(), &activities_, &favourites_, kDiagCaption, nullptr, startPage);
    return RunSheet(sheet, std::move(action));
  }

  qel::test::TempDataFolder device_;
  std::unique_ptr<CQelDevSettings> settings_ = std::make_unique<CQelDevSettings>();
  CJobDatabase activities_{u"QelDevJobs"};
  CJobDatabase favourites_{u"QelDevFavJobs"};
};

// Only two tabs have an index in Tab, but the sheet shows three.
TEST_F(DiagnosticsSheetTest, SheetHasItsCaptionPagesInOrderAndContextHelp) {
  CPropSheetDiag sheet(settings_.get(), &activities_, &favourites_, kDiagCaption, nullptr, 0);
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
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
      buttons << button->text();
    }
    PressOK(window);
  });
  EXPECT_EQ(tabs, (QStringList{"Base de données", "Extensions", "Journalisation"}));
  EXPECT_EQ(title, QString("Diagnostic"));
  EXPECT_NE(exStyle & WS_EX_CONTEXTHELP, 0u);
  // Without an Apply button the pages take effect only through OK.
  EXPECT_FALSE(buttons.contains("Appliquer")) << "no page is applied before OK";
}

// ---- Database page ----

struct EmptyCase {
  const char* name;
  int button;
  int answer;  // 0: nothing scripted, the default button answers (Enter)
  std::vector<std::string> countsAfter;  // favourites, activities, reference data
  const char16_t* question;
};

// No undo brings an emptied database back: "Non" is the default answer.
TEST_F(DiagnosticsSheetTest, EachButtonEmptiesItsDatabaseAfterYesOnly) {
  // Appended to every question, whichever database it asks about.
  const std::u16string tail =
      u" Ceci les supprimera également de votre PC lors de la prochaine synchronisation - ou immédiatement si vous êtes "
      u"connecté.";
  // Buttons 1015, 1013 and 1018 empty the activities, favourites and reference data; only a Yes
  // answer changes a count.
  const std::vector<EmptyCase> cases = {
      {"activities, No", 1015, IDNO, {"2", "3", "4"}, u"Êtes-vous sûr de vouloir supprimer toutes les activités de la base de données ?"},
      {"activities, Yes", 1015, IDYES, {"2", "0", "4"}, u"Êtes-vous sûr de vouloir supprimer toutes les activités de la base de données ?"},
      {"favourites, Yes", 1013, IDYES, {"0", "3", "4"}, u"Êtes-vous sûr de vouloir supprimer tous les favoris de la base de données ?"},
      {"reference data, Yes", 1018, IDYES, {"2", "3", "0"}, u"Êtes-vous sûr de vouloir supprimer tous les types de la base de données ?"},
      {"activities, default", 1015, 0, {"2", "3", "4"}, u"Êtes-vous sûr de vouloir supprimer toutes les activités de la base de données ?"},
      {"favourites, default", 1013, 0, {"2", "3", "4"}, u"Êtes-vous sûr de vouloir supprimer tous les favoris de la base de données ?"},
      {"reference data, default", 1018, 0, {"2", "3", "4"}, u"Êtes-vous sûr de vouloir supprimer tous les types de la base de données ?"},
  };
  for (const EmptyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case first empties all three databases, so each starts from two favourites, three
    // activities and four types.
    for (CJobDatabase* database : {&activities_, &favourites_}) {
      database->DeleteAllRecords(true);
    }
    settings_->GetTypeDatabase()->DeleteAllRecords(true);
    AddJobs(favourites_, 2);
    AddJobs(activities_, 3);
    AddTypes(4);
    const int listedTypes = settings_->GetWorkTypes()->GetCount();
    // A seam per case, so Calls holds only that case's single question.
    qel::MessageBoxSeam seam;
    if (c.answer != 0) {
      seam.Answer(c.answer);
    }
    std::vector<std::string> before, after;
    Run(kDatabaseTab, [&](QWidget* window) {
      // Labels 1012, 1014 and 1017 show the favourites, activities and type counts in the order of
      // countsAfter.
      for (int id : {1012, 1014, 1017}) {
        before.push_back(TextOf(FindControl<QLabel>(window, id)));
      }
      window->grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/DiagDatabase.png"));
      // The question is asked during the click, so the labels read right after it already show the
      // new counts.
      ClickControl(window, c.button);
      for (int id : {1012, 1014, 1017}) {
        after.push_back(TextOf(FindControl<QLabel>(window, id)));
      }
      PressCancel(window);
    });
    EXPECT_EQ(before, (std::vector<std::string>{"2", "3", "4"}));
    EXPECT_EQ(after, c.countsAfter);
    // Read with a null buffer returns the record count, here turned into text to compare with the
    // label.
    EXPECT_EQ(std::to_string(favourites_.Read(nullptr, true)), c.countsAfter[0]);
    EXPECT_EQ(std::to_string(activities_.Read(nullptr, true)), c.countsAfter[1]);
    EXPECT_EQ(std::to_string(settings_->GetTypeDatabase()->Read(nullptr, true)), c.countsAfter[2]);
    // Emptying the type database leaves the work-type list in memory at its old length.
    EXPECT_EQ(settings_->GetWorkTypes()->GetCount(), listedTypes) << "the lists in memory are not told";
    ASSERT_EQ(seam.Calls().size(), 1u);
    EXPECT_EQ(seam.Calls()[0].text, c.question + tail);
    EXPECT_EQ(seam.Calls()[0].caption, u"Quellorax");
    // MB_DEFBUTTON2 makes No the default, which is why the unscripted cases keep all their
    // records.
    EXPECT_EQ(seam.Calls()[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
  }
}

TEST_F(DiagnosticsSheetTest, DatabaseThatIsNotOpenCountsMinusOne) {
  // A closed database shows "-1", and a Yes to emptying it leaves "-1".
  activities_.CloseDatabase();
  qel::MessageBoxSeam seam;
  seam.Answer(IDYES);
  std::string before, after;
  Run(kDatabaseTab, [&](QWidget* window) {
    before = TextOf(FindControl<QLabel>(window, 1014));
    ClickControl(window, 1015);
    after = TextOf(FindControl<QLabel>(window, 1014));
    PressCancel(window);
  });
  EXPECT_EQ(before, "-1");
  EXPECT_EQ(after, "-1");
}

// ---- Extensions page: synchronisation objects ----

struct SyncCase {
  const char* name;
  // Whether InstallPath points at the folder that holds the synchronisation library.
  bool providerInstalled;
  // Whether the object keys exist before the sheet opens.
  bool registeredBefore;
  bool click;
  bool shownTicked;
  bool enabled;
  bool registeredAfter;
};

TEST_F(DiagnosticsSheetTest, SyncBoxRegistersAndUnregistersTheThreeObjects) {
  const std::vector<SyncCase> cases = {
      {"ticking registers", true, false, true, false, true, true},
      {"unticking unregisters", true, true, true, true, true, false},
      {"without the provider: disabled, still ticked", false, true, false, true, false, true},
  };
  // The path the test environment installed; each case restores it, since the case without
  // provider points it at an empty folder.
  const CStringLean installedHere =
      CRegistryKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax", false, true).ReadString(u"InstallPath");
  for (const SyncCase& c : cases) {
    SCOPED_TRACE(c.name);
    CRegistryKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax", true, false).WriteString(u"InstallPath", installedHere);
    // Every case starts with no object registered.
    UnregisterSyncObjects();
    if (!c.providerInstalled) {
      InstallIntoEmptyFolder(device_.Path() / "install");
    }
    const std::u16string store = std::u16string(GetInstallPath().GetBuffer()) + u"QelDevSync.dll";
    if (c.registeredBefore) {
      for (const std::u16string& object : kObjects) {
        // A "Store" value unlike the real one, to show that ticking rewrites it and that the box
        // reads only whether the keys exist.
        CRegistryKey(HKEY_LOCAL_MACHINE, ObjectKey(object).c_str(), true, false).WriteString(u"Store", CStringLean(u"old"));
      }
    }
    // Set to the opposite of what is expected, so a callback that never runs fails the checks.
    bool ticked = !c.shownTicked, enabled = !c.enabled;
    CPropSheetDiag sheet(settings_.get(), nullptr, nullptr, kDiagCaption, nullptr, kExtensionsTab);
    RunSheet(sheet, [&](QWidget* window) {
      window->grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/DiagExtensions.png"));
      ticked = IsChecked(window, kSyncCheck);
      enabled = IsEnabled(window, kSyncCheck);
      if (c.click) {
        ClickControl(window, kSyncCheck);
      }
      PressCancel(window);
    });
    EXPECT_EQ(ticked, c.shownTicked);
    EXPECT_EQ(enabled, c.enabled);
    EXPECT_EQ(IsSyncRegistered(), c.registeredAfter);
    for (const std::u16string& object : kObjects) {
      CRegistryKey key(HKEY_LOCAL_MACHINE, ObjectKey(object).c_str(), false, true);
      EXPECT_EQ(key.IsOpen(), c.registeredAfter);
      // Only a click writes the Store path; without one the old value stays.
      if (c.registeredAfter && c.click) {
        EXPECT_EQ(std::u16string(key.ReadString(u"Store").GetBuffer()), store);
      }
    }
    if (c.registeredBefore || c.click) {
      // Unregistering removes the object keys but never their parent key.
      EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kObjectsKey)) << "the parent key stays";
    }
  }
}

// Registration stores the library's path in the install folder's device form; unregistering twice
// removes nothing more and leaves the parent key.
TEST_F(DiagnosticsSheetTest, SyncStoreIsTheInstalledProvider) {
  EXPECT_TRUE(IsSyncDllInstalled()) << "libQelDevSync.so next to the test";
  const QelFileVersion version = CQelUtilLean::GetFileVersion(GetInstalledFilePath(u"QelDevSync.dll").GetBuffer());
  EXPECT_GT(version.major + version.minor + version.build, 0) << "the stand-in carries a version";
  RegisterSyncObjects();
  ASSERT_TRUE(IsSyncRegistered());
  const CStringLean store =
      CRegistryKey(HKEY_LOCAL_MACHINE, ObjectKey(u"QelTypes").c_str(), false, true).ReadString(u"Store");
  EXPECT_EQ(std::u16string(store.GetBuffer()), qel::InstallFolderDevicePath() + u"QelDevSync.dll");
  UnregisterSyncObjects();
  EXPECT_FALSE(IsSyncRegistered());
  UnregisterSyncObjects();  // nothing left to remove
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kObjectsKey));
}

// ---- Extensions page: the "New" menu extension ----

TEST_F(DiagnosticsSheetTest, NewMenuBoxIsOffOnThisSystemWhateverTheRegistryHolds) {
  // Even with the extension registered, the box is shown unticked and disabled on a system that is
  // not old.
  ASSERT_FALSE(IsOldOsVersion());
  ASSERT_TRUE(RegisterNewMenu());
  bool ticked = true, enabled = true;
  Run(kExtensionsTab, [&](QWidget* window) {
    ticked = IsChecked(window, kNewMenuCheck);
    enabled = IsEnabled(window, kNewMenuCheck);
    PressCancel(window);
  });
  EXPECT_FALSE(ticked);
  EXPECT_FALSE(enabled);
  EXPECT_TRUE(IsNewMenuRegistered());
}

struct NewMenuCase {
  const char* name;
  bool classKeyBefore;
  bool entryKeyBefore;
};

TEST_F(DiagnosticsSheetTest, NewMenuRegistrationGoesThroughTheExtensionLibrary) {
  ASSERT_TRUE(IsNewMenuDllInstalled()) << "libQelDevNew.so next to the test";
  const std::vector<NewMenuCase> cases = {
      {"nothing registered", false, false},
      {"class key only: counts as unregistered", true, false},
      {"entry only: counts as unregistered", false, true},
  };
  for (const NewMenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts unregistered before it creates its partial keys.
    ASSERT_TRUE(UnregisterNewMenu());
    if (c.classKeyBefore) {
      // Only one of the two keys: registration counts only when the class key and the menu entry
      // both exist.
      CRegistryKey(HKEY_CLASSES_ROOT, NewMenuClassKey().c_str(), true, false);
    }
    if (c.entryKeyBefore) {
      CRegistryKey(HKEY_LOCAL_MACHINE, NewMenuEntryKey().c_str(), true, false);
    }
    EXPECT_FALSE(IsNewMenuRegistered());
    EXPECT_TRUE(RegisterNewMenu());
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, NewMenuClassKey()));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, NewMenuEntryKey()));
    EXPECT_TRUE(IsNewMenuRegistered());
    EXPECT_TRUE(UnregisterNewMenu());
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, NewMenuClassKey()));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, NewMenuEntryKey()));
  }
}

TEST_F(DiagnosticsSheetTest, NewMenuWithoutItsLibraryRegistersNothing) {
  InstallIntoEmptyFolder(device_.Path() / "install");
  EXPECT_FALSE(IsNewMenuDllInstalled());
  // Without the library in the install folder, neither registering nor unregistering succeeds, and
  // no class key is created.
  EXPECT_FALSE(RegisterNewMenu());
  EXPECT_FALSE(UnregisterNewMenu());
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, NewMenuClassKey()));
}

}  // namespace
