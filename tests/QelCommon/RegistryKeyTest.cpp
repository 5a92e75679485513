/*
 * Tests CRegistryKey against the platform's registry functions, whose keys are kept in a
 * registry.sqlite3 file inside the fixture's TempDataFolder. The tests cover reads that fall back
 * to defaults, keys that stay closed until a write opens them, full-path text, a sub-key list
 * enumerated once and then reused, and recursive deletion. They also check that nameless keys
 * written straight into the file by AddKeyFromOutside are tolerated.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "QelCommon/RegistryKey.h"
#include "support/TempDataFolder.h"

namespace {

// Uses the raw registry calls rather than CRegistryKey, opening read-only and closing at once, so
// the check itself creates nothing.
bool KeyExists(HKEY root, LPCWSTR path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

// Collects the children's paths in the order GetSubKeys lists them.
std::vector<std::u16string> SubKeyNames(CRegistryKey& key) {
  std::vector<std::u16string> names;
  CRegistryKeyList* children = key.GetSubKeys();
  for (int i = 0; i < children->GetCount(); ++i) {
    names.emplace_back(children->GetAt(i)->GetPath().GetBuffer());
  }
  return names;
}

class RegistryKeyTest : public ::testing::Test {
 protected:
  static constexpr LPCWSTR kSettings = u"SOFTWARE\\Quellorax\\QelDev";

  qel::test::TempDataFolder device_;
};

TEST_F(RegistryKeyTest, ReadsFallBackToTheDefaultOrANullString) {
  {
    // The writer lives in its own block, so it is destroyed before the reading keys are opened.
    CRegistryKey key(HKEY_LOCAL_MACHINE, kSettings, true, false);
    key.WriteString(u"Title", CStringLean(u"Réunion"));
    key.WriteString(u"Empty", CStringLean(u""));
    key.WriteDword(u"Mode", 2);
    const BYTE blob[4] = {1, 2, 3, 4};
    key.WriteValue(u"Blob", REG_BINARY, blob, sizeof(blob));
  }
  struct Case {
    const char* name;
    LPCWSTR path;
    LPCWSTR value;
    bool stringIsNull;
    std::u16string text;
    DWORD dword;  // ReadDword with the default 77
  };
  // Value names match in any case. Only string values read back as text, so DWORD, binary and
  // missing values give a null string. ReadDword returns the default 77 for every value that is
  // not a DWORD. An empty string is non-null, which sets it apart from a missing value.
  const std::vector<Case> cases = {
      {"string value", kSettings, u"Title", false, u"Réunion", 77},
      {"name in another case", kSettings, u"TITLE", false, u"Réunion", 77},
      {"empty string value", kSettings, u"Empty", false, u"", 77},
      {"DWORD value", kSettings, u"Mode", true, u"", 2},
      {"binary value", kSettings, u"Blob", true, u"", 77},
      {"missing value", kSettings, u"Missing", true, u"", 77},
      {"missing key", u"SOFTWARE\\Quellorax\\Missing", u"Mode", true, u"", 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opened with false, so a missing key is only looked at, as the check after the loop confirms.
    CRegistryKey key(HKEY_LOCAL_MACHINE, c.path, false, false);
    const CStringLean text = key.ReadString(c.value);
    EXPECT_EQ(text.IsNull(), c.stringIsNull);
    EXPECT_EQ(std::u16string(text.GetBuffer()), c.text);
    EXPECT_EQ(key.ReadDword(c.value, 77), c.dword);
  }
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\Missing"))
      << "reads never create the key";
}

TEST_F(RegistryKeyTest, LongStringsAreReadWhole) {
  // The lengths sit on both sides of 128 characters and far above, so a read cut short at a fixed
  // size would show.
  for (size_t length : {127u, 128u, 300u, 5000u}) {
    SCOPED_TRACE(length);
    std::u16string text;
    for (size_t i = 0; i < length; ++i) {
      // The letters a to z repeat, so any cut or shift changes the compared text.
      text.push_back(static_cast<char16_t>(u'a' + i % 26));
    }
    CRegistryKey key(HKEY_CURRENT_USER, u"SOFTWARE\\Quellorax", true, false);
    ASSERT_TRUE(key.WriteString(u"Long", CStringLean(text.c_str())));
    EXPECT_EQ(std::u16string(key.ReadString(u"Long").GetBuffer()), text);
  }
}

TEST_F(RegistryKeyTest, StringStoredWithoutTerminatorEndsAtItsSize) {
  // The value is stored as 400 raw bytes (200 chars × 2) with no terminating zero, and the read
  // must end at the stored size.
  CRegistryKey key(HKEY_CURRENT_USER, u"ControlPanel\\Owner", true, false);
  const std::u16string owner(200, u'x');
  ASSERT_TRUE(key.WriteValue(u"Owner", REG_SZ, reinterpret_cast<const BYTE*>(owner.data()),
                             static_cast<DWORD>(owner.size() * sizeof(char16_t))));
  EXPECT_EQ(std::u16string(key.ReadString(u"Owner").GetBuffer()), owner);
}

TEST_F(RegistryKeyTest, ClosedKeyIsCreatedByItsFirstWrite) {
  // With false the key stays closed: the read gives the default and nothing is created until the
  // first write opens it.
  CRegistryKey key(HKEY_LOCAL_MACHINE, kSettings, false, false);
  EXPECT_FALSE(key.IsOpen());
  EXPECT_EQ(key.ReadDword(u"Mode", 5), 5u);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kSettings));

  EXPECT_TRUE(key.WriteDword(u"Mode", 1));
  EXPECT_TRUE(key.IsOpen());
  // A separate key object reads back the 1, so the write really reached the store.
  EXPECT_EQ(CRegistryKey(HKEY_LOCAL_MACHINE, kSettings, false, true).ReadDword(u"Mode", 5), 1u);
}

TEST_F(RegistryKeyTest, DeleteValueOpensOnDemandAndTellsWhetherItDeleted) {
  CRegistryKey writer(HKEY_LOCAL_MACHINE, kSettings, true, false);
  writer.WriteDword(u"Mode", 1);

  CRegistryKey key(HKEY_LOCAL_MACHINE, kSettings, false, false);
  // The lower-case name still deletes "Mode", and the closed key is opened for the call; the
  // second call finds nothing and returns false.
  EXPECT_TRUE(key.DeleteValue(u"mode"));
  EXPECT_FALSE(key.DeleteValue(u"Mode"));
  EXPECT_EQ(key.ReadDword(u"Mode", 9), 9u);
}

TEST_F(RegistryKeyTest, WriteToAKeyDeletedMeanwhileIsReportedAsFailed) {
  CRegistryKey key(HKEY_LOCAL_MACHINE, kSettings, true, false);
  ASSERT_TRUE(key.IsOpen());
  // The key is removed behind the object's back, and writes through its open handle must then
  // report failure.
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, kSettings), ERROR_SUCCESS);
  EXPECT_FALSE(key.WriteDword(u"Mode", 1));
  EXPECT_FALSE(key.WriteString(u"Title", CStringLean(u"x")));
}

TEST_F(RegistryKeyTest, FullPathJoinsRootNameAndPath) {
  CRegistryKey settings(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax", true, false);
  CRegistryKey user(HKEY_CURRENT_USER, u"SOFTWARE\\Quellorax", false, false);
  CRegistryKey classes(HKEY_CLASSES_ROOT, u"CLSID", false, false);
  CRegistryKey* child = settings.GetSubKey(u"QelDev");
  CRegistryKey grandChild(child, u"DayView", false, false);
  struct Case {
    CRegistryKey* key;
    std::u16string fullPath;
  };
  // HKEY_CLASSES_ROOT has no name here and shows as "...". Keys made through GetSubKey or the
  // parent constructor append their path to the parent's full path.
  const std::vector<Case> cases = {
      {&settings, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Quellorax"},
      {&user, u"HKEY_CURRENT_USER\\SOFTWARE\\Quellorax"},
      {&classes, u"...\\CLSID"},
      {child, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Quellorax\\QelDev"},
      {&grandChild, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Quellorax\\QelDev\\DayView"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::u16string(c.key->GetFullPath().GetBuffer()), c.fullPath);
  }
}

TEST_F(RegistryKeyTest, SubKeysAreEnumeratedOnceAndFoundByExactName) {
  CRegistryKey parent(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\QelDev\\DlgSelFavAct", true,
                      false);
  for (LPCWSTR name : {u"Travail", u"appels", u"Déplacements"}) {
    parent.WriteSubKeyString(name, u"Title", CStringLean(name));
  }
  // Children made so far are known; enumeration happens only on a fresh object.
  CRegistryKey reader(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\QelDev\\DlgSelFavAct", false,
                      false);
  // The expected order is neither insertion order nor plain code-unit order; it matches a
  // comparison that ignores case.
  const std::vector<std::u16string> expected = {u"appels", u"Déplacements", u"Travail"};
  EXPECT_EQ(SubKeyNames(reader), expected);
  EXPECT_EQ(std::u16string(reader.GetSubKeys()->GetAt(2)->ReadString(u"Title").GetBuffer()),
            u"Travail");

  // Zed is created after reader has enumerated its children, so it must not appear in reader's
  // list.
  CRegistryKey added(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\QelDev\\DlgSelFavAct\\Zed", true,
                     false);
  EXPECT_EQ(SubKeyNames(reader), expected) << "later calls return the same list";

  CRegistryKey* known = reader.GetSubKey(u"Travail");
  EXPECT_EQ(known, reader.GetSubKeys()->GetAt(2));
  // A name in another case does not find the cached "Travail". It adds a fourth entry instead, and
  // the count of 4 shows that Zed was never added.
  CRegistryKey* otherCase = reader.GetSubKey(u"travail");
  EXPECT_NE(otherCase, known) << "the exact name only";
  EXPECT_EQ(reader.GetSubKeys()->GetCount(), 4);
}

TEST_F(RegistryKeyTest, EnumeratingAMissingKeyCreatesItEmpty) {
  // Unlike the reads above, GetSubKeys on a missing key creates it.
  CRegistryKey key(HKEY_CURRENT_USER, u"SOFTWARE\\Quellorax\\Nothing", false, false);
  EXPECT_EQ(key.GetSubKeys()->GetCount(), 0);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"SOFTWARE\\Quellorax\\Nothing"));
}

TEST_F(RegistryKeyTest, RecursiveDeleteRemovesTheWholeTree) {
  // These paths build A with two branches, one of them three levels deep, plus a sibling B.
  for (LPCWSTR path : {u"SOFTWARE\\Quellorax\\QelDev\\DlgSelFavAct\\A\\A1\\A11",
                       u"SOFTWARE\\Quellorax\\QelDev\\DlgSelFavAct\\A\\A2",
                       u"SOFTWARE\\Quellorax\\QelDev\\DlgSelFavAct\\B"}) {
    CRegistryKey(HKEY_LOCAL_MACHINE, path, true, false).WriteDword(u"Position", 1);
  }
  CRegistryKey tree(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\QelDev\\DlgSelFavAct", false, false);
  // Delete(true) removes every level, closes the object and leaves the parent key in place.
  EXPECT_TRUE(tree.Delete(true));
  EXPECT_FALSE(tree.IsOpen());
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\QelDev\\DlgSelFavAct"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\QelDev"));
}

// A key named `name` below the key named `parent`, as a damaged registry file may hold it.
void AddKeyFromOutside(const std::filesystem::path& file, const char* parent, const char* name) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // Waits up to 5000 ms for a lock on the file instead of failing at once.
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* insert = nullptr;
  // The SELECT inserts one row for each key named parent, storing the raw name in both name and
  // folded; the check of exactly 1 change needs a single key with that name.
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "INSERT INTO registry_keys(parent, name, folded) "
                               "SELECT id, ?2, ?2 FROM registry_keys WHERE name = ?1",
                               -1, &insert, nullptr),
            SQLITE_OK);
  // SQLITE_STATIC is enough because both strings outlive the statement.
  sqlite3_bind_text(insert, 1, parent, -1, SQLITE_STATIC);
  sqlite3_bind_text(insert, 2, name, -1, SQLITE_STATIC);
  EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
  EXPECT_EQ(sqlite3_changes(db), 1);
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

TEST_F(RegistryKeyTest, ASubKeyWithoutANameIsLeftOutOfTheTree) {
  // Each round tries one of three names: an empty name, one backslash and two backslashes.
  for (const char* name : {"", "\\", "\\\\"}) {
    SCOPED_TRACE(std::string("name '") + name + "'");
    // The tree is rebuilt every round, because the previous round deleted it.
    CRegistryKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\Tree\\Branch\\Leaf", true, false)
        .WriteDword(u"Position", 1);
    AddKeyFromOutside(device_.Path() / "registry.sqlite3", "Branch", name);

    CRegistryKey tree(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\Tree", false, false);
    CRegistryKey* branch = tree.GetSubKey(u"Branch");
    // Enumeration skips the nameless row, leaving only Leaf.
    EXPECT_EQ(SubKeyNames(*branch), std::vector<std::u16string>{u"Leaf"});
    // The recursive delete still removes the whole tree with the nameless row under Branch.
    EXPECT_TRUE(tree.Delete(true));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\Tree"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax"));
  }
}

TEST_F(RegistryKeyTest, DeleteSubKeyOfAMissingKeyFailsAndCreatesNothing) {
  CRegistryKey parent(HKEY_LOCAL_MACHINE, kSettings, true, false);
  parent.WriteSubKeyString(u"DlgModAct", u"LastTab", CStringLean(u"1"));
  struct Case {
    LPCWSTR name;
    bool deleted;
  };
  // Deleting a missing key fails, deleting an existing one succeeds, and deleting it again fails.
  const std::vector<Case> cases = {
      {u"Missing", false},
      {u"DlgModAct", true},
      {u"DlgModAct", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parent.DeleteSubKey(c.name, true), c.deleted);
    // Whatever the result, the delete leaves no key behind under that name.
    EXPECT_FALSE(
        KeyExists(HKEY_LOCAL_MACHINE, (std::u16string(kSettings) + u"\\" + c.name).c_str()));
  }
}

}  // namespace
