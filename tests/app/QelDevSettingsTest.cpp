// The settings object: defaults and reading rules, setters that write at once, the values kept
// only in the registry, the reference data loaded by kind and merged again as commands, and the
// summary of an hourly-rate exception's conditions.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "DocumentTestKit.h"
#include "QelCommon/CollaborationTypeLean.h"
#include "QelCommon/HourlyRateExceptionLean.h"
#include "QelCommon/HourlyRateLean.h"
#include "QelCommon/PersonLean.h"
#include "QelCommon/ProjectLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/RegistryKey.h"
#include "QelCommon/WorkTypeLean.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "app/commands/CommandHistory.h"
#include "app/commands/CommandSink.h"
#include "app/QelDevSettings.h"
#include "support/ScopedTestClock.h"
#include "support/TempDataFolder.h"
#include "wince/Time.h"

namespace {

using qel::test::MakeSystemTime;
using document_test::Narrow;

// Both overloads narrow the text so that gtest compares and prints std::string; the CStringLean
// one goes through GetBuffer, the CString one through GetString.
std::string Text(const CStringLean& text) { return Narrow(text.GetBuffer()); }
std::string Text(const CString& text) { return Narrow(text.GetString()); }

// GetFlagName fills an out parameter, so this wraps it into a returned string; an index with no
// flag, such as 2, yields the empty string.
std::string FlagName(const CQelDevSettings& settings, int index) {
  CString name;
  settings.GetFlagName(name, index);
  return Text(name);
}

// Opens the settings key with both flags false and is used only to look: IsOpen tells whether the
// key exists, and ReadDword or ReadString read back what a setter wrote. Writes in these tests
// open their own key with the third argument true.
CRegistryKey SettingsKey() {
  return CRegistryKey(HKEY_LOCAL_MACHINE, CQelDevSettings::kSettingsKey, false, false);
}

// Every test runs under a fixed zone and a fixed clock, so local times and clock advances give the
// same results on any machine; device_ lives for the whole test, while cases in loops construct
// their own TempDataFolder so that each starts without the values of the case before.
class SettingsTest : public ::testing::Test {
 protected:
  qel::test::TempDataFolder device_;
  qel::test::ScopedTestTimeZone zone_{"Europe/Paris"};
  qel::test::ScopedTestClock clock_{MakeSystemTime(2024, 3, 12, 9)};
};

// With nothing stored, a new settings object reports its defaults, creates its registry key and
// the reference database, and holds one list for each kind 1 to 5.
TEST_F(SettingsTest, WithoutAnyKeyTheDefaultsHoldAndTheKeyIsCreated) {
  CQelDevSettings settings;
  EXPECT_EQ(settings.GetDateFormat(), 1u);
  EXPECT_EQ(settings.GetTimeFormat(), 74u);
  EXPECT_EQ(settings.GetDurationFormat(), 582u);
  EXPECT_FALSE(settings.GetAutoEditActivity());
  EXPECT_EQ(settings.GetAdjustMode(), 0);
  EXPECT_FALSE(settings.GetAutoOptimizeColumnWidths());
  EXPECT_EQ(FlagName(settings, 0), "Revue");
  EXPECT_EQ(FlagName(settings, 1), "Facturée");
  EXPECT_EQ(FlagName(settings, 2), "");
  EXPECT_FALSE(settings.GetUseLargeIcons());
  EXPECT_TRUE(SettingsKey().IsOpen());
  for (int kind = 1; kind <= 5; ++kind) {
    ASSERT_NE(settings.GetListOfKind(kind), nullptr);
  }
  // A kind past 5 has no list: GetListOfKind answers nullptr instead of a list.
  EXPECT_EQ(settings.GetListOfKind(6), nullptr);
  EXPECT_TRUE(settings.GetTypeDatabase()->IsOpen()) << "the reference database is created";
}

// "id name billable/solo" of each listed item of a kind.
std::vector<std::string> Listed(const CQelDevSettings& settings, int kind) {
  std::vector<std::string> items;
  const CQelTypeListLean& list = *settings.GetListOfKind(kind);
  for (int i = 0; i < list.GetCount(); ++i) {
    const CQelTypeLean& item = *list.GetAt(i);
    std::string flags;
    // Work types always get a billable or not billable suffix, collaboration types get " solo"
    // only when solo, and every other kind gets none, so a non-solo collaboration type reads just
    // "id name".
    if (const auto* type = dynamic_cast<const CWorkTypeLean*>(&item)) {
      flags = type->IsBillable() ? " billable" : " not billable";
    } else if (const auto* collaboration = dynamic_cast<const CCollaborationTypeLean*>(&item)) {
      flags = collaboration->IsSolo() ? " solo" : "";
    }
    items.push_back(Text(item.GetId()) + " " + Text(item.GetName()) + flags);
  }
  return items;
}

// A database made by the settings themselves gets two work types and one collaboration type, and
// only these; the other three kinds start empty.
TEST_F(SettingsTest, ANewReferenceDatabaseHoldsThePredefinedItemsOnceInFrench) {
  const std::vector<std::string> workTypes = {"WT0 Non classée billable", "WT40 Pause not billable"};
  const std::vector<std::string> collaborationTypes = {"CT0 Seul solo"};
  {
    CQelDevSettings settings;
    EXPECT_EQ(Listed(settings, CQelTypeLean::kKindWorkType), workTypes);
    EXPECT_EQ(Listed(settings, CQelTypeLean::kKindCollaborationType), collaborationTypes);
    for (int kind : {CQelTypeLean::kKindProject, CQelTypeLean::kKindPerson, CQelTypeLean::kKindHourlyRate}) {
      EXPECT_EQ(settings.GetListOfKind(kind)->GetCount(), 0) << kind;
    }
    // Ordinary items: the user renames one, and the next start keeps the name.
    CQelTypeLean* pause = settings.GetWorkTypes()->FindById(CStringLean(u"WT40"));
    ASSERT_NE(pause, nullptr);
    pause->SetName(CStringLean(u"Café"));
    // ModifyQelType writes the rename to the store; without it the name would stay in this
    // object's list and the second object below would read "Pause" again.
    ASSERT_TRUE(settings.GetTypeDatabase()->ModifyQelType(pause, true));
  }
  // A second object opens the database that now exists: it shows the stored rename and no fresh
  // "Pause", so the predefined items are not added again at each start.
  CQelDevSettings again;
  EXPECT_EQ(Listed(again, CQelTypeLean::kKindWorkType),
            (std::vector<std::string>{"WT0 Non classée billable", "WT40 Café not billable"}))
      << "stored once, when the database was made";
  EXPECT_EQ(Listed(again, CQelTypeLean::kKindCollaborationType), collaborationTypes);
}

TEST_F(SettingsTest, AnExistingEmptyReferenceDatabaseGetsNothingAdded) {
  // Opening with true makes the database before any settings object exists; the settings then find
  // it existing and add none of their predefined items, so all five lists stay empty.
  ASSERT_TRUE(CQelTypeDatabase(u"QelDevTypes").OpenIfClosed(true));
  CQelDevSettings settings;
  for (int kind = 1; kind <= 5; ++kind) {
    EXPECT_EQ(settings.GetListOfKind(kind)->GetCount(), 0) << kind;
  }
}

// A value stored by another program (or an older version) and what the settings make of it.
struct StoredValueCase {
  // Label shown through SCOPED_TRACE when a case fails.
  const char* name;
  // Registry value under the settings key that the case writes.
  LPCWSTR valueName;
  // Raw DWORD written before the settings object is made.
  DWORD stored;
  // Getter as a plain function pointer, so one table covers getters returning DWORD, int or BOOL;
  // the adapters below cast each result to DWORD.
  DWORD (*read)(const CQelDevSettings&);
  // What the getter must return after reading the stored value.
  DWORD expected;
};

DWORD DateFormat(const CQelDevSettings& s) { return s.GetDateFormat(); }
DWORD TimeFormat(const CQelDevSettings& s) { return s.GetTimeFormat(); }
DWORD DurationFormat(const CQelDevSettings& s) { return s.GetDurationFormat(); }
// GetAdjustMode returns a signed value, cast so it compares with the DWORD in the table.
DWORD AdjustMode(const CQelDevSettings& s) { return static_cast<DWORD>(s.GetAdjustMode()); }
// The switch getters are compared with TRUE or FALSE after the cast, so for a stored 5 the getter
// must return 1, not 5.
DWORD AutoEdit(const CQelDevSettings& s) { return static_cast<DWORD>(s.GetAutoEditActivity()); }
DWORD AutoOptimize(const CQelDevSettings& s) {
  return static_cast<DWORD>(s.GetAutoOptimizeColumnWidths());
}
DWORD LargeIcons(const CQelDevSettings& s) { return static_cast<DWORD>(s.GetUseLargeIcons()); }

TEST_F(SettingsTest, StoredValuesFollowTheReadingRules) {
  // Worked cases: a stored DateFormat of 0xFFFFFFFF reads back as 1, the same as with no value,
  // while 0 for DurationFormat is kept; ReverseAutoUpdateActivities keeps 1 and 2, but 3 and all
  // ones both become 0, so only 0 to 2 survive.
  const StoredValueCase cases[] = {
      {"a duration format of 0 is taken", u"DurationFormat", 0, DurationFormat, 0},
      {"a date format of all ones counts as absent", u"DateFormat", 0xFFFFFFFFu, DateFormat, 1},
      {"a date format is taken", u"DateFormat", 3, DateFormat, 3},
      {"a time format is taken", u"TimeFormat", 0x2C, TimeFormat, 0x2C},
      {"mode 1", u"ReverseAutoUpdateActivities", 1, AdjustMode, 1},
      {"mode 2", u"ReverseAutoUpdateActivities", 2, AdjustMode, 2},
      {"a mode beyond 2 is taken as 0", u"ReverseAutoUpdateActivities", 3, AdjustMode, 0},
      {"a mode of all ones is taken as 0", u"ReverseAutoUpdateActivities", 0xFFFFFFFFu, AdjustMode,
       0},
      {"any switch value but 0 is on", u"AutoEditActivity", 5, AutoEdit, TRUE},
      {"a switch of 0 is off", u"AutoOptimizeColumnWidths", 0, AutoOptimize, FALSE},
      {"large icons", u"UseLargeIcons", 1, LargeIcons, TRUE},
  };
  // Each case writes one value into a fresh device and only then constructs the settings, so the
  // object sees that value and the defaults for every other one.
  for (const StoredValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    qel::test::TempDataFolder device;
    ASSERT_TRUE(CRegistryKey(HKEY_LOCAL_MACHINE, CQelDevSettings::kSettingsKey, true, false)
                    .WriteDword(c.valueName, c.stored));
    CQelDevSettings settings;
    EXPECT_EQ(c.read(settings), c.expected);
  }
}

// ActivityFlagName1 and ActivityFlagName2 hold the names of flag indexes 0 and 1; an empty stored
// string is ignored, a non-empty one replaces the default.
TEST_F(SettingsTest, AnEmptyStoredFlagNameKeepsTheDefault) {
  {
    // The block closes the writing key before the settings object reads the same values.
    CRegistryKey key(HKEY_LOCAL_MACHINE, CQelDevSettings::kSettingsKey, true, false);
    ASSERT_TRUE(key.WriteString(u"ActivityFlagName1", CStringLean(u"")));
    ASSERT_TRUE(key.WriteString(u"ActivityFlagName2", CStringLean(u"Urgent")));
  }
  CQelDevSettings settings;
  EXPECT_EQ(FlagName(settings, 0), "Revue");
  EXPECT_EQ(FlagName(settings, 1), "Urgent");
}

// Each setter stores its field and writes its value at once; a new object reads it back.
TEST_F(SettingsTest, SettersWriteAtOnce) {
  // Like StoredValueCase, but the value reaches the registry through a setter instead of a direct
  // write.
  struct SetterCase {
    LPCWSTR valueName;
    void (*set)(CQelDevSettings&);
    DWORD (*read)(const CQelDevSettings&);
    DWORD expected;
  };
  // SetAutoEditActivity(7) is read back and stored as 1, and SetAdjustMode(9) as 0, so the setters
  // normalise the value before storing it, both in the field and in the registry; that is why
  // ReverseAutoUpdateActivities appears twice.
  const SetterCase cases[] = {
      {u"DateFormat", [](CQelDevSettings& s) { s.SetDateFormat(2); }, DateFormat, 2},
      {u"TimeFormat", [](CQelDevSettings& s) { s.SetTimeFormat(0x64); }, TimeFormat, 0x64},
      {u"DurationFormat", [](CQelDevSettings& s) { s.SetDurationFormat(0); }, DurationFormat, 0},
      {u"AutoEditActivity", [](CQelDevSettings& s) { s.SetAutoEditActivity(7); }, AutoEdit, 1},
      {u"ReverseAutoUpdateActivities", [](CQelDevSettings& s) { s.SetAdjustMode(2); }, AdjustMode,
       2},
      {u"ReverseAutoUpdateActivities", [](CQelDevSettings& s) { s.SetAdjustMode(9); }, AdjustMode,
       0},
      {u"AutoOptimizeColumnWidths", [](CQelDevSettings& s) { s.SetAutoOptimizeColumnWidths(TRUE); },
       AutoOptimize, 1},
      {u"UseLargeIcons", [](CQelDevSettings& s) { s.SetUseLargeIcons(TRUE); }, LargeIcons, 1},
  };
  for (const SetterCase& c : cases) {
    SCOPED_TRACE(Narrow(c.valueName));
    // A fresh device per case keeps a value written by one setter from being read in the next
    // case.
    qel::test::TempDataFolder device;
    {
      // The inner block ends the first object before the second one reads, so the value must come
      // from the registry, not from a shared field.
      CQelDevSettings settings;
      c.set(settings);
      EXPECT_EQ(c.read(settings), c.expected);
      // 0xDEAD is returned only when the value is absent; as no case expects it, a setter that
      // stored only its field would fail here.
      EXPECT_EQ(SettingsKey().ReadDword(c.valueName, 0xDEADu), c.expected) << "written at once";
    }
    CQelDevSettings again;
    EXPECT_EQ(c.read(again), c.expected);
  }
}

// Indexes 0 and 1 are written to ActivityFlagName1 and ActivityFlagName2; index 2 is neither
// stored nor kept, so a new object still answers the empty string for it.
TEST_F(SettingsTest, FlagNamesAreWrittenAtOnceForTheirTwoIndexesOnly) {
  CQelDevSettings settings;
  settings.SetFlagName(0, u"Contrôlée");
  settings.SetFlagName(1, u"Payée");
  settings.SetFlagName(2, u"Ignorée");
  EXPECT_EQ(Text(SettingsKey().ReadString(u"ActivityFlagName1")), "Contrôlée");
  EXPECT_EQ(Text(SettingsKey().ReadString(u"ActivityFlagName2")), "Payée");
  CQelDevSettings again;
  EXPECT_EQ(FlagName(again, 0), "Contrôlée");
  EXPECT_EQ(FlagName(again, 1), "Payée");
  EXPECT_EQ(FlagName(again, 2), "");
}

TEST_F(SettingsTest, TheLongNameSeparatorIsADotUnlessOneIsStored) {
  CQelDevSettings settings;
  CStringLean separator;
  settings.GetLongNameSeparator(separator);
  EXPECT_EQ(Text(separator), ".");
  EXPECT_TRUE(CRegistryKey(HKEY_LOCAL_MACHINE, CQelDevSettings::kProjectDialogKey, false, true)
                  .IsOpen())
      << "the key is created";
  CRegistryKey key(HKEY_LOCAL_MACHINE, CQelDevSettings::kProjectDialogKey, true, false);
  ASSERT_TRUE(key.WriteString(u"Separator", CStringLean(u"")));
  // The same object gives a new answer after each write, so the separator is read from the
  // registry at every call, not kept from construction; an empty stored string still counts as
  // absent.
  settings.GetLongNameSeparator(separator);
  EXPECT_EQ(Text(separator), ".");
  ASSERT_TRUE(key.WriteString(u"Separator", CStringLean(u" / ")));
  settings.GetLongNameSeparator(separator);
  // The spaces around the slash are kept: a non-empty stored string is used as it stands.
  EXPECT_EQ(Text(separator), " / ");
}

TEST_F(SettingsTest, FavouriteCategorySettingsLiveInTheCategorysOwnKey) {
  CQelDevSettings settings;
  // The id holds no backslash, so it names exactly one subkey below the favourites dialog key, and
  // path is that subkey.
  const CStringLean category(u"CE-1a-2b-0-3c");
  const std::u16string path = std::u16string(CQelDevSettings::kFavoritesDialogKey) + u"\\" +
                              category.GetBuffer();
  CStringLean projectId;
  // Before any write the getters answer FALSE and a null id.
  EXPECT_FALSE(settings.GetShowCurrentProject(category));
  settings.GetCurrentProjectId(projectId, category);
  EXPECT_TRUE(projectId.IsNull());
  // This shows that the two getters above left the registry untouched: no subkey exists for the
  // category yet.
  EXPECT_FALSE(CRegistryKey(HKEY_LOCAL_MACHINE, path.c_str(), false, true).IsOpen())
      << "reading creates no key";

  settings.SetShowCurrentProject(category, TRUE);
  settings.SetCurrentProjectId(category, CStringLean(u"PR12"));
  EXPECT_TRUE(settings.GetShowCurrentProject(category));
  settings.GetCurrentProjectId(projectId, category);
  EXPECT_EQ(Text(projectId), "PR12");
  CRegistryKey key(HKEY_LOCAL_MACHINE, path.c_str(), false, true);
  // Default 7 tells an absent value from a stored 0: the setter wrote 1 for TRUE.
  EXPECT_EQ(key.ReadDword(u"ShowCurrentProject", 7), 1u);
  settings.SetShowCurrentProject(category, FALSE);
  // The key opened before this write sees the 0 at once, so SetShowCurrentProject writes straight
  // through.
  EXPECT_EQ(key.ReadDword(u"ShowCurrentProject", 7), 0u);
}

// A category id comes from stored favourites, which another program may have written: one that
// would address another key is refused.
TEST_F(SettingsTest, ACategoryIdThatWouldNameAnotherKeyIsRefused) {
  CQelDevSettings settings;
  // The empty id would point at the dialog key itself, and each of the others holds a backslash,
  // so it would name a path of more than one key; setters ignore all three and getters answer
  // FALSE and a null id.
  for (LPCWSTR id : {u"", u"..\\DlgModProj", u"a\\b"}) {
    SCOPED_TRACE(Narrow(id));
    settings.SetShowCurrentProject(CStringLean(id), TRUE);
    settings.SetCurrentProjectId(CStringLean(id), CStringLean(u"PR1"));
    EXPECT_FALSE(settings.GetShowCurrentProject(CStringLean(id)));
    CStringLean projectId;
    settings.GetCurrentProjectId(projectId, CStringLean(id));
    EXPECT_TRUE(projectId.IsNull());
  }
  CRegistryKey dialogKey(HKEY_LOCAL_MACHINE, CQelDevSettings::kFavoritesDialogKey, false, true);
  // Still the default 7: the empty id wrote nothing into the dialog key's own values.
  EXPECT_EQ(dialogKey.ReadDword(u"ShowCurrentProject", 7), 7u);
  // No subkey "a" was made for the id "a\b" either.
  EXPECT_FALSE(CRegistryKey(HKEY_LOCAL_MACHINE,
                            (std::u16string(CQelDevSettings::kFavoritesDialogKey) + u"\\a").c_str(),
                            false, true)
                   .IsOpen());
}

// --- Reference data ---

std::unique_ptr<CQelTypeLean> MakeItem(int kind, LPCWSTR name) {
  std::unique_ptr<CQelTypeLean> item;
  // Kinds 1 to 4 pick their own class; any other number, 5 included, makes an hourly rate, so the
  // switch never leaves the pointer empty.
  switch (kind) {
    case 1: item = std::make_unique<CWorkTypeLean>(true); break;
    case 2: item = std::make_unique<CProjectLean>(true); break;
    case 3: item = std::make_unique<CPersonLean>(true); break;
    case 4: item = std::make_unique<CCollaborationTypeLean>(true); break;
    default: item = std::make_unique<CHourlyRateLean>(true); break;
  }
  // Only the name is set; Add reads the id back from the item after AddQelType.
  item->SetName(CStringLean(name));
  return item;
}

// Names come in list order, which the comparisons depend on, for example an undone delete coming
// back at the end.
std::vector<std::string> Names(const CQelTypeListLean& list) {
  std::vector<std::string> names;
  for (int index = 0; index < list.GetCount(); ++index) {
    names.push_back(Text(list.GetAt(index)->GetName()));
  }
  return names;
}

// The store as another process sees it.
class TypeStore {
 public:
  // Made before the settings in each test that uses it, so the database already exists when they
  // load and none of their predefined items are added; this is why the work type list below holds
  // only "Réunion".
  TypeStore() { m_database.OpenIfClosed(true); }
  std::string Add(int kind, LPCWSTR name) {
    auto item = MakeItem(kind, name);
    // AddQelType answers 0 on failure; the returned id lets Rename and Delete find the record
    // later.
    EXPECT_NE(m_database.AddQelType(item.get(), true), 0u);
    return Text(item->GetId());
  }
  void Rename(const std::string& id, int kind, LPCWSTR name) {
    auto probe = MakeItem(kind, u"");
    // Each byte of the id becomes one UTF-16 unit, which gives back the stored id as long as it is
    // ASCII.
    probe->SetId(CStringLean(std::u16string(id.begin(), id.end()).c_str()));
    std::unique_ptr<CQelTypeLean> stored;
    // FindById fills stored with the record and returns its oid; 0 means no record has this id.
    const CEOID oid = FindById(*probe, stored);
    ASSERT_NE(oid, 0u);
    stored->SetName(CStringLean(name));
    // The change is written by oid into the store, not into any settings object; only a reload
    // shows it to them.
    ASSERT_TRUE(m_database.ModifyQelType(oid, stored.get(), true));
  }
  void Delete(const std::string& id, int kind) {
    auto probe = MakeItem(kind, u"");
    probe->SetId(CStringLean(std::u16string(id.begin(), id.end()).c_str()));
    std::unique_ptr<CQelTypeLean> stored;
    ASSERT_NE(FindById(*probe, stored), 0u);
    ASSERT_TRUE(m_database.DeleteQelType(stored.get(), true));
  }
  // Read with no list is used only for the record count it returns.
  int Count() { return m_database.Read(nullptr, true); }

 private:
  // The creation time leads the search; read every record to learn it.
  CEOID FindById(const CQelTypeLean& probe, std::unique_ptr<CQelTypeLean>& stored) {
    // Every record is read and compared by id; the matching loaded record, not the probe, is what
    // FindQelType receives.
    CQelTypeListLean all(true, 100);
    m_database.Read(&all, true);
    for (int index = 0; index < all.GetCount(); ++index) {
      if (all.GetAt(index)->GetId() == probe.GetId()) {
        return m_database.FindQelType(all.GetAt(index), stored, true);
      }
    }
    // 0 when no record carries the probe's id; callers assert on it.
    return 0;
  }

  // "QelDevTypes" is also the name the settings' store answers to, as the empty-database test and
  // the mutex holder show, so both sides reach the same records.
  CQelTypeDatabase m_database{u"QelDevTypes"};
};

// Items added in mixed kinds go to the list of their kind, in stored order within a kind: Anne
// before Bruno.
TEST_F(SettingsTest, StoredItemsAreLoadedIntoTheListOfTheirKind) {
  TypeStore store;
  store.Add(3, u"Anne");
  store.Add(1, u"Réunion");
  store.Add(3, u"Bruno");
  store.Add(2, u"Chantier");
  store.Add(4, u"Équipe");
  store.Add(5, u"Tarif normal");
  CQelDevSettings settings;
  EXPECT_EQ(Names(*settings.GetPersons()), (std::vector<std::string>{"Anne", "Bruno"}));
  EXPECT_EQ(Names(*settings.GetWorkTypes()), (std::vector<std::string>{"Réunion"}));
  EXPECT_EQ(Names(*settings.GetProjects()), (std::vector<std::string>{"Chantier"}));
  EXPECT_EQ(Names(*settings.GetCollaborationTypes()),
            (std::vector<std::string>{"Équipe"}));
  EXPECT_EQ(Names(*settings.GetHourlyRates()), (std::vector<std::string>{"Tarif normal"}));
}

// Records and executes what it receives, as the document does, and keeps the descriptions.
class RecordingSink : public CCommandSink {
 public:
  // Null, non-executable and failing commands are refused with FALSE and leave no trace; only a
  // command that ran is described and kept for undo.
  BOOL ExecuteCommand(std::unique_ptr<CCommand> command) override {
    if (!command || !command->CanExecute() || !command->Execute()) {
      return FALSE;
    }
    // The description is read before the command is moved into the history, after which command is
    // empty.
    descriptions.push_back(Text(command->GetDescription()));
    history.Add(std::move(command));
    return TRUE;
  }
  void UndoAll() {
    // TakeUndo hands back the commands one by one until it returns null, and each is taken back,
    // so the history is left with nothing to undo.
    while (CCommand* command = history.TakeUndo(FALSE)) {
      command->Unexecute();
    }
  }
  std::vector<std::string> descriptions;
  CCommandHistory history{200};
};

TEST_F(SettingsTest, AReloadMergesWhatAnotherProcessStoredAsCommandsThatNeverWrite) {
  TypeStore store;
  const std::string anne = store.Add(3, u"Anne");
  const std::string bruno = store.Add(3, u"Bruno");
  const std::string meeting = store.Add(1, u"Réunion");
  store.Add(2, u"Chantier");
  CQelDevSettings settings;

  // The clock moves one minute on, so every change below happens later than the settings' first
  // load.
  clock_.Advance(60000);
  store.Rename(anne, 3, u"Anne-Marie");
  store.Delete(bruno, 3);
  store.Add(3, u"Claire");
  store.Delete(meeting, 1);
  store.Add(5, u"Tarif de nuit");
  // Counted after the changes and before the merge, to show below that neither the merge nor its
  // undo adds or removes a record.
  const int storedCount = store.Count();

  RecordingSink sink;
  // ReloadTypes compares the store with the lists and hands each difference to the sink as a
  // command; the sink executes it, which is what changes the lists.
  settings.ReloadTypes(&sink);
  EXPECT_EQ(Names(*settings.GetPersons()), (std::vector<std::string>{"Anne-Marie", "Claire"}));
  EXPECT_EQ(Names(*settings.GetWorkTypes()), std::vector<std::string>{});
  EXPECT_EQ(Names(*settings.GetProjects()), (std::vector<std::string>{"Chantier"}));
  EXPECT_EQ(Names(*settings.GetHourlyRates()), (std::vector<std::string>{"Tarif de nuit"}));
  // Kind by kind: deletes, then adds and modifies in stored order.
  EXPECT_EQ(sink.descriptions,
            (std::vector<std::string>{"Supprimer un type d'activité",
                                      "Supprimer une personne", "Modifier une personne",
                                      "Créer une personne",
                                      "Créer un taux horaire"}));

  // Undoing every merge command restores the lists as first loaded: the rename is reverted, the
  // deleted person and work type return, the added person and rate go.
  sink.UndoAll();
  EXPECT_EQ(Names(*settings.GetPersons()), (std::vector<std::string>{"Anne", "Bruno"}))
      << "an undone delete comes back at the end";
  EXPECT_EQ(Names(*settings.GetWorkTypes()), (std::vector<std::string>{"Réunion"}));
  EXPECT_EQ(Names(*settings.GetHourlyRates()), std::vector<std::string>{});
  EXPECT_EQ(store.Count(), storedCount) << "neither the merge nor its undo writes the store";
}

// Right after the load the store and the lists agree, so the merge finds no difference and the
// sink receives nothing.
TEST_F(SettingsTest, AReloadThatFindsNothingChangedHandsOverNoCommand) {
  TypeStore store;
  store.Add(3, u"Anne");
  store.Add(2, u"Chantier");
  CQelDevSettings settings;
  RecordingSink sink;
  settings.ReloadTypes(&sink);
  EXPECT_TRUE(sink.descriptions.empty());
  EXPECT_EQ(Names(*settings.GetPersons()), (std::vector<std::string>{"Anne"}));
}

// A reload that cannot read the store (another process holds it longer than the wait) is no
// store without items: it hands over no command and the lists stay; the next one merges again.
TEST_F(SettingsTest, AReloadThatCannotReadTheStoreMergesNothing) {
  TypeStore store;
  store.Add(3, u"Anne");
  store.Add(1, u"Réunion");
  CQelDevSettings settings;
  // The first load read the store without error.
  ASSERT_EQ(settings.GetTypesReadError(), static_cast<DWORD>(ERROR_SUCCESS));
  store.Add(3, u"Bruno");
  RecordingSink sink;
  {
    // A child process holds the store's mutex for this block; ReloadTypes gives up after its wait
    // and answers FALSE.
    qel::test::MutexHoldingChild holder(u"QelDevTypes");
    ASSERT_TRUE(holder.Holds());
    EXPECT_FALSE(settings.ReloadTypes(&sink));
  }
  // The timeout stays reported after the holder is gone, until a later reload reads again.
  EXPECT_EQ(settings.GetTypesReadError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_TRUE(sink.descriptions.empty()) << testing::PrintToString(sink.descriptions);
  EXPECT_EQ(Names(*settings.GetPersons()), (std::vector<std::string>{"Anne"}));
  EXPECT_EQ(Names(*settings.GetWorkTypes()), (std::vector<std::string>{"Réunion"}));

  // The next reload, with the mutex free, merges Bruno, who was added before the failed one, as a
  // single create.
  EXPECT_TRUE(settings.ReloadTypes(&sink));
  EXPECT_EQ(settings.GetTypesReadError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(sink.descriptions, (std::vector<std::string>{"Créer une personne"}));
  EXPECT_EQ(Names(*settings.GetPersons()), (std::vector<std::string>{"Anne", "Bruno"}));
}

// --- Exception summaries ---

FILETIME LocalTimeOfDay(WORD hour, WORD minute) {
  // A fixed January day converted from local time to UTC under the fixture's zone, so 08:00 in
  // Paris becomes 07:00 UTC; the summaries show 08:00 again, so DescribeRateConditions turns the
  // times back into local ones.
  SYSTEMTIME local = MakeSystemTime(2005, 1, 1, hour, minute);
  FILETIME localFileTime{};
  FILETIME utc{};
  SystemTimeToFileTime(&local, &localFileTime);
  LocalFileTimeToFileTime(&localFileTime, &utc);
  return utc;
}

TEST_F(SettingsTest, AnExceptionsConditionsAreSummedUpOnOneLine) {
  TypeStore store;
  auto overtime = MakeItem(1, u"Heures sup");
  // The work type is stored with id WT14 before the settings load, so the legacy number "14" finds
  // it; "99" matches no type and is left out.
  overtime->SetId(CStringLean(u"WT14"));
  CQelTypeDatabase database(u"QelDevTypes");
  ASSERT_TRUE(database.OpenIfClosed(true));
  ASSERT_NE(database.AddQelType(overtime.get(), true), 0u);
  CQelDevSettings settings;

  struct SummaryCase {
    const char* name;
    DWORD timeFormat;
    void (*build)(CHourlyRateExceptionLean&);
    std::u16string expected;
  };
  // Parts are joined by ", " in a fixed order: days, times, then flags as name = Oui or Non, with
  // the activity type before the flags. Weekdays 0 to 4 give "Lu - Ve", so 0 is Monday; equal ends
  // give one day; an end of 7 drops the day part; a missing end time drops the time part.
  const SummaryCase cases[] = {
      {"no condition", 74, [](CHourlyRateExceptionLean&) {}, u""},
      {"weekdays, times and flag 1", 74,
       [](CHourlyRateExceptionLean& e) {
         e.SetWeekdayFrom(0);
         e.SetWeekdayTo(4);
         e.SetTimeFrom(LocalTimeOfDay(8, 0));
         e.SetTimeTo(LocalTimeOfDay(12, 0));
         e.SetFlagCondition(0, 1);
       },
       u"Lu - Ve, 08:00 - 12:00, Revue = Oui"},
      {"one weekday alone", 74,
       [](CHourlyRateExceptionLean& e) {
         e.SetWeekdayFrom(3);
         e.SetWeekdayTo(3);
       },
       u"Je"},
      {"a weekday out of range gives no day part", 74,
       [](CHourlyRateExceptionLean& e) {
         e.SetWeekdayFrom(2);
         e.SetWeekdayTo(7);
         e.SetHolidays(true);
       },
       u"Jours fériés"},
      {"hours only", 74,
       [](CHourlyRateExceptionLean& e) {
         e.SetTimeFrom(LocalTimeOfDay(18, 30));
         e.SetTimeTo(LocalTimeOfDay(23, 0));
       },
       u"18:30 - 23:00"},
      {"both flags", 74,
       [](CHourlyRateExceptionLean& e) {
         e.SetFlagCondition(0, 0);
         e.SetFlagCondition(1, 1);
       },
       u"Revue = Non, Facturée = Oui"},
      {"only one time gives no time part", 74,
       [](CHourlyRateExceptionLean& e) { e.SetTimeFrom(LocalTimeOfDay(8, 0)); }, u""},
      {"a 12-hour clock without marker shows the marker", 0x10,
       [](CHourlyRateExceptionLean& e) {
         e.SetTimeFrom(LocalTimeOfDay(8, 0));
         e.SetTimeTo(LocalTimeOfDay(13, 30));
       },
       u"8:00 AM - 1:30 PM"},
      {"the activity type by its legacy number, then flag 2", 74,
       [](CHourlyRateExceptionLean& e) {
         e.SetWorkTypeNumber(CStringLean(u"14"));
         e.SetFlagCondition(1, 0);
       },
       u"Heures sup, Facturée = Non"},
      {"an unknown activity type is left out", 74,
       [](CHourlyRateExceptionLean& e) {
         e.SetWorkTypeNumber(CStringLean(u"99"));
         e.SetHolidays(true);
       },
       u"Jours fériés"},
  };
  for (const SummaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The settings object is shared by all cases, so each case sets its own time format before the
    // summary is made.
    settings.SetTimeFormat(c.timeFormat);
    // A fresh exception per case, so no condition carries over.
    CHourlyRateExceptionLean exception(true);
    c.build(exception);
    CStringLean summary;
    // The result goes into an out parameter; no condition at all gives the empty string.
    settings.DescribeRateConditions(summary, &exception);
    EXPECT_EQ(Text(summary), Narrow(c.expected.c_str()));
  }
}

}  // namespace
