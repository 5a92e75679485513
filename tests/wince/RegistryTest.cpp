/*
 * Exercises the emulated Windows CE registry through its W functions, each test inside a
 * qel::test::TempDataFolder that stands for one device whose registry is kept in registry.sqlite3
 * under its folder. Small helpers wrap the create, open, set and query calls and the two
 * enumerations, and Key closes each handle it holds when it leaves scope. The tests cover names
 * that ignore case but keep their first spelling, separate root keys, dispositions, the size and
 * ERROR_MORE_DATA rules of queries, stored types and terminators, name-ordered listings, recursive
 * deletion, handle checks, the values a new device starts with and the errors a damaged file
 * gives.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempDataFolder.h"
#include "wince/DevicePath.h"
#include "wince/Registry.h"
#include "wince/SystemInfo.h"

namespace {

// An open key, closed with the test.
class Key {
 public:
  Key() = default;
  // Takes over an open handle, which the destructor then closes.
  explicit Key(HKEY key) : key_(key) {}
  // Closes only a non-null handle, so a Key left null by a failed open, or cleared through Out(),
  // closes nothing.
  ~Key() {
    if (key_) {
      RegCloseKey(key_);
    }
  }
  // Copying is deleted so that no two Keys close the same handle.
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // Gives the registry calls the address to write a new handle into; the tests also write through
  // it directly to preset or detach a handle.
  HKEY* Out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// Opens the key at path below root with full access, creating it and any missing keys above it;
// disposition, when given, receives REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
LONG Create(HKEY root, const char16_t* path, Key& key, DWORD* disposition = nullptr) {
  return RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(),
                         disposition);
}

// Opens only a key that exists, for reading; it never creates one.
LONG Open(HKEY root, const char16_t* path, Key& key) {
  return RegOpenKeyExW(root, path, 0, KEY_READ, key.Out());
}

// Stores text as REG_SZ with its terminator counted: "now a text" has 10 units and is written as
// 22 bytes.
LONG SetString(HKEY key, const char16_t* name, const std::u16string& text) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

// Writes the four bytes of value as a REG_DWORD.
LONG SetDword(HKEY key, const char16_t* name, DWORD value) {
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                        sizeof(value));
}

// Reads a value whole: its type and bytes.
LONG Query(HKEY key, const char16_t* name, DWORD& type, std::vector<BYTE>& data) {
  // The first call passes no buffer and learns the value's size in bytes; a failure here, such as
  // a missing value, a deleted key or a damaged file, is returned unchanged.
  DWORD size = 0;
  if (LONG sized = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
      sized != ERROR_SUCCESS) {
    return sized;
  }
  // Filling with 0xCC leaves any byte that the second call does not write recognizable, and data
  // keeps the length the first call reported.
  data.assign(size, 0xCC);
  return RegQueryValueExW(key, name, nullptr, &type, data.data(), &size);
}

std::u16string QueryString(HKEY key, const char16_t* name) {
  DWORD type = 0;
  std::vector<BYTE> data;
  // Any failure, or a type other than REG_SZ, gives the marker text rather than an empty string,
  // so a failed read cannot pass for a stored empty text.
  if (Query(key, name, type, data) != ERROR_SUCCESS || type != REG_SZ) {
    return u"<unreadable>";
  }
  // Reads up to the first zero unit, which relies on the registry storing REG_SZ values with their
  // terminator.
  return std::u16string(reinterpret_cast<const char16_t*>(data.data()));
}

std::vector<std::u16string> SubKeys(HKEY key) {
  std::vector<std::u16string> names;
  // Walks indexes from 0 and stops at the first call that does not succeed: normally
  // ERROR_NO_MORE_ITEMS after the last key, or ERROR_MORE_DATA for a name needing more than 256
  // units.
  for (DWORD index = 0;; ++index) {
    WCHAR name[256];
    DWORD length = 256;
    if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      return names;
    }
    // On success length is the name's unit count without the terminator.
    names.emplace_back(name, length);
  }
}

// Same walk as SubKeys, over the key's value names.
std::vector<std::u16string> ValueNames(HKEY key) {
  std::vector<std::u16string> names;
  for (DWORD index = 0;; ++index) {
    WCHAR name[256];
    DWORD length = 256;
    if (RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      return names;
    }
    names.emplace_back(name, length);
  }
}

// Each case creates a key and a value under one spelling and reaches them under another, with
// leading or trailing separators and accented letters whose case differs.
TEST(Registry, KeyAndValueNamesAreCaseInsensitive) {
  qel::test::TempDataFolder device;
  struct Case {
    const char16_t* created;
    const char16_t* opened;
    const char16_t* written;
    const char16_t* read;
  };
  const std::vector<Case> cases = {
      {u"SOFTWARE\\Quellorax\\QelDev", u"software\\QUELLORAX\\qeldev", u"UseDarkToolbar",
       u"usedarktoolbar"},
      {u"\\ControlPanel\\Owner", u"controlpanel\\OWNER", u"Owner", u"OWNER"},
      {u"Réglages\\Écran", u"RÉGLAGES\\écran", u"Équipe", u"éQUIPE"},
      {u"Trailing\\", u"\\trailing", u"A", u"a"},
  };
  for (const Case& c : cases) {
    // Copies each UTF-16 unit into a char, only to label failures.
    SCOPED_TRACE(std::string(c.created, c.created + std::char_traits<char16_t>::length(c.created)));
    Key created;
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, c.created, created), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(created.get(), c.written, 7), ERROR_SUCCESS);

    Key opened;
    // A second handle, reached through the other spelling, must see the value written through the
    // first.
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, c.opened, opened), ERROR_SUCCESS);
    DWORD value = 0, size = sizeof(value), type = 0;
    EXPECT_EQ(RegQueryValueExW(opened.get(), c.read, nullptr, &type,
                               reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 7u);

    // Writing under another case replaces the value and keeps its first name.
    ASSERT_EQ(SetDword(opened.get(), c.read, 8), ERROR_SUCCESS);
    // The two handles are one key: listing through the first shows exactly one value.
    EXPECT_EQ(ValueNames(created.get()), std::vector<std::u16string>{c.written});
    DWORD disposition = 0;
    Key again;
    // Creating under the other spelling must find the key rather than make a sibling.
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, c.opened, again, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  }
  Key top;
  // A null path opens the root itself and hands back the root handle; the close that Key's
  // destructor then does is harmless, as roots need no closing.
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, nullptr, top), ERROR_SUCCESS);
  EXPECT_EQ(top.get(), HKEY_LOCAL_MACHINE);
  // Only these four keys sit under HKEY_LOCAL_MACHINE, ordered without regard to case and each
  // spelled as first created, so the separator-wrapped paths left no empty-named key.
  EXPECT_EQ(SubKeys(HKEY_LOCAL_MACHINE),
            (std::vector<std::u16string>{u"ControlPanel", u"Réglages", u"SOFTWARE", u"Trailing"}));
}

// A first U+FEFF or U+FFFE is a character of the name like any other, never a byte-order mark;
// every unit is kept as it stands.
TEST(Registry, NamesBeginningWithAByteOrderMarkCharacterAreNamesOfTheirOwn) {
  qel::test::TempDataFolder device;
  // With them, a lone surrogate and the pair it would make with a following unit's low bits.
  const std::vector<std::u16string> names = {u"a",      u"\uFFFE\u4100",          u"\uFEFFa",
                                             u"\uFFFEa", std::u16string{0xD800, u'a'}, u"\U00010061"};
  Key key;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax", key), ERROR_SUCCESS);
  for (size_t i = 0; i < names.size(); ++i) {
    // Name i gets the value i + 1 and a subkey of the same name that holds i + 1 again, so any
    // mix-up between names shows as a wrong number.
    ASSERT_EQ(SetDword(key.get(), names[i].c_str(), static_cast<DWORD>(i + 1)), ERROR_SUCCESS);
    Key child;
    ASSERT_EQ(Create(key.get(), names[i].c_str(), child), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(child.get(), u"Position", static_cast<DWORD>(i + 1)), ERROR_SUCCESS);
  }
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(i);
    DWORD value = 0, size = sizeof(value), type = 0;
    EXPECT_EQ(RegQueryValueExW(key.get(), names[i].c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, i + 1);
    Key child;
    ASSERT_EQ(Open(key.get(), names[i].c_str(), child), ERROR_SUCCESS);
    value = 0;
    size = sizeof(value);
    EXPECT_EQ(RegQueryValueExW(child.get(), u"Position", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, i + 1);
  }
  const std::vector<std::u16string> listed = ValueNames(key.get());
  for (const std::u16string& name : names) {
    // Each name must appear exactly once in the listing: no two collapse into one and none is
    // listed twice.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), name), 1);
  }
}

TEST(Registry, RootKeysAreDistinct) {
  qel::test::TempDataFolder device;
  const HKEY roots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
  // The same path is created under each root with the root's index as value; reading each index
  // back shows the three trees share no key.
  for (DWORD i = 0; i < 3; ++i) {
    Key key;
    ASSERT_EQ(Create(roots[i], u"CLSID\\{Same}", key), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key.get(), u"Root", i), ERROR_SUCCESS);
  }
  for (DWORD i = 0; i < 3; ++i) {
    Key key;
    ASSERT_EQ(Open(roots[i], u"CLSID\\{Same}", key), ERROR_SUCCESS);
    // 99 is none of the written values, so a read that leaves value alone fails the check.
    DWORD value = 99, size = sizeof(value);
    ASSERT_EQ(RegQueryValueExW(key.get(), u"Root", nullptr, nullptr,
                               reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, i);
  }
}

TEST(Registry, CreateReportsDispositionAndOpenFindsOnlyExistingKeys) {
  qel::test::TempDataFolder device;
  Key missing;
  *missing.Out() = reinterpret_cast<HKEY>(1);  // must come back null
  EXPECT_EQ(Open(HKEY_CURRENT_USER, u"SOFTWARE\\Quellorax\\Missing", missing),
            ERROR_FILE_NOT_FOUND);
  // A failed open must clear the output; this also keeps the destructor from closing the preset
  // value.
  EXPECT_EQ(missing.get(), nullptr);

  DWORD disposition = 0;
  Key created;
  // One call creates both missing levels and reports the deepest one as new.
  ASSERT_EQ(
      Create(HKEY_CURRENT_USER, u"SOFTWARE\\Quellorax\\Missing\\Deeper", created, &disposition),
      ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  Key parent;
  // The level created on the way exists in its own right.
  EXPECT_EQ(Open(HKEY_CURRENT_USER, u"SOFTWARE\\Quellorax\\Missing", parent), ERROR_SUCCESS);

  // A subkey below an open key, and the open key itself again.
  Key child, same;
  ASSERT_EQ(Create(parent.get(), u"Other", child, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  // An empty subkey path opens the parent key again as a new handle.
  ASSERT_EQ(Create(parent.get(), u"", same, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  // Deeper and Other both sit under the same key, listed by name.
  EXPECT_EQ(SubKeys(same.get()), (std::vector<std::u16string>{u"Deeper", u"Other"}));
}

TEST(Registry, QueryAnswersSizeAndMoreData) {
  qel::test::TempDataFolder device;
  Key key;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax", key), ERROR_SUCCESS);
  const std::u16string text(300, u'x');  // longer than the program's first 256-byte buffer
  ASSERT_EQ(SetString(key.get(), u"Long", text), ERROR_SUCCESS);
  // 300 units plus the terminator make 602 bytes.
  const DWORD needed = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));

  struct Case {
    const char* name;
    bool withBuffer;
    DWORD bufferSize;
    LONG result;
    DWORD sizeAfter;
    bool copied;
  };
  const std::vector<Case> cases = {
      {"size only", false, 0, ERROR_SUCCESS, needed, false},
      {"exact buffer", true, needed, ERROR_SUCCESS, needed, true},
      {"larger buffer", true, needed + 10, ERROR_SUCCESS, needed, true},
      {"buffer one byte short", true, needed - 1, ERROR_MORE_DATA, needed, false},
      {"256-byte buffer", true, 256, ERROR_MORE_DATA, needed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh buffer filled with 0xCC and larger than needed, so a copy left by an
    // earlier case cannot pass.
    std::vector<BYTE> buffer(needed + 10, 0xCC);
    // size holds the buffer's capacity on entry and the value's true size on return, whether or
    // not the data fit.
    DWORD size = c.bufferSize, type = 0;
    // The value was written as "Long"; querying "LONG" also relies on names ignoring case.
    EXPECT_EQ(RegQueryValueExW(key.get(), u"LONG", nullptr, &type,
                               c.withBuffer ? buffer.data() : nullptr, &size),
              c.result);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, c.sizeAfter);
    // Compares only the 602 bytes of the text; the ten spare bytes are not checked.
    const bool copied = std::memcmp(buffer.data(), text.c_str(), needed) == 0;
    EXPECT_EQ(copied, c.copied);
    if (!c.copied) {
      EXPECT_EQ(buffer[0], 0xCC) << "nothing is written on ERROR_MORE_DATA";
    }
  }
  DWORD size = 4;
  BYTE data[4];
  // A missing value fails even with a buffer that would fit.
  EXPECT_EQ(RegQueryValueExW(key.get(), u"Missing", nullptr, nullptr, data, &size),
            ERROR_FILE_NOT_FOUND);
  // A data buffer without a size pointer is refused.
  EXPECT_EQ(RegQueryValueExW(key.get(), u"Long", nullptr, nullptr, data, nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST(Registry, ValuesKeepTheirTypeAndBytes) {
  qel::test::TempDataFolder device;
  Key key;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Types", key), ERROR_SUCCESS);
  const DWORD dword = 0xDEADBEEF;
  const char16_t text[] = u"Quellorax";
  const char16_t list[] = u"un\0deux\0";  // with the array's own final zero: two terminators
  // The zeros inside and at the end check that binary data is stored by its length, not cut at a
  // zero byte.
  const BYTE binary[] = {0, 1, 0, 255, 0};
  struct Case {
    const char16_t* name;
    DWORD type;
    const void* data;
    DWORD size;
  };
  const std::vector<Case> cases = {
      {u"Dword", REG_DWORD, &dword, sizeof(dword)},
      {u"Text", REG_SZ, text, sizeof(text)},
      {u"EmptyText", REG_SZ, u"", sizeof(char16_t)},
      {u"List", REG_MULTI_SZ, list, sizeof(list)},
      {u"Binary", REG_BINARY, binary, sizeof(binary)},
      {u"EmptyBinary", REG_BINARY, nullptr, 0},
      {u"", REG_SZ, text, sizeof(text)},  // the key's default value
  };
  // Every value is written before any is read, so a later write must not disturb an earlier value.
  for (const Case& c : cases) {
    ASSERT_EQ(
        RegSetValueExW(key.get(), c.name, 0, c.type, static_cast<const BYTE*>(c.data), c.size),
        ERROR_SUCCESS);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    DWORD type = 0;
    std::vector<BYTE> data;
    // The texts here already end with their terminators, so data.size() shows that no byte was
    // added or dropped.
    ASSERT_EQ(Query(key.get(), c.name, type, data), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    ASSERT_EQ(data.size(), c.size);
    // The size check comes first so that the empty binary value, given as a null pointer, never
    // reaches memcmp.
    EXPECT_TRUE(c.size == 0 || std::memcmp(data.data(), c.data, c.size) == 0);
  }
  // A value may change its type.
  ASSERT_EQ(SetString(key.get(), u"Dword", u"now a text"), ERROR_SUCCESS);
  // The old DWORD is replaced whole; QueryString would give the marker text if the type were still
  // REG_DWORD.
  EXPECT_EQ(QueryString(key.get(), u"Dword"), u"now a text");
  // A null pointer is accepted only with size zero; claiming four bytes gets the call refused.
  EXPECT_EQ(RegSetValueExW(key.get(), u"Bad", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
}

TEST(Registry, TextsAreStoredWithTheirTerminator) {
  qel::test::TempDataFolder device;
  Key key;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Texts", key), ERROR_SUCCESS);
  struct Case {
    DWORD type;
    std::u16string written;  // bytes given, without terminator
    std::u16string stored;   // characters stored
  };
  // REG_SZ gains one zero unit; a REG_MULTI_SZ gains the zero ending its last string and the zero
  // ending the list, so "a\0b" of 3 units becomes 5, while a list of a single zero unit is kept as
  // it stands.
  const std::vector<Case> cases = {
      {REG_SZ, u"abc", std::u16string(u"abc\0", 4)},
      {REG_MULTI_SZ, std::u16string(u"a\0b", 3), std::u16string(u"a\0b\0\0", 5)},
      {REG_MULTI_SZ, std::u16string(u"\0", 1), std::u16string(u"\0", 1)},
  };
  for (const Case& c : cases) {
    // The size passed counts no terminator: "abc" is given as 6 bytes, and each write to "V"
    // replaces the one before.
    ASSERT_EQ(
        RegSetValueExW(key.get(), u"V", 0, c.type, reinterpret_cast<const BYTE*>(c.written.data()),
                       static_cast<DWORD>(c.written.size() * sizeof(char16_t))),
        ERROR_SUCCESS);
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(Query(key.get(), u"V", type, data), ERROR_SUCCESS);
    // Builds the string from the full byte count rather than up to the first zero, so every stored
    // terminator is compared.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(data.data()),
                             data.size() / sizeof(char16_t)),
              c.stored);
  }
}

TEST(Registry, EnumerationInNameOrderWithMoreData) {
  qel::test::TempDataFolder device;
  Key key;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Windows CE Services\\Synchronization\\Objects", key),
            ERROR_SUCCESS);
  // Created out of name order and in mixed case, to show that the listing sorts them.
  for (const char16_t* name : {u"QelTypes", u"QelFavorites", u"qelActivities"}) {
    Key child;
    ASSERT_EQ(Create(key.get(), name, child), ERROR_SUCCESS);
    ASSERT_EQ(SetString(child.get(), u"Store", u"\\bin\\QelDevSync.dll"), ERROR_SUCCESS);
  }
  // Ordering without regard to case puts qelActivities first, although its lowercase q would come
  // after the capitals in a plain comparison of code units.
  EXPECT_EQ(SubKeys(key.get()),
            (std::vector<std::u16string>{u"qelActivities", u"QelFavorites", u"QelTypes"}));

  WCHAR name[8];
  DWORD length = 8;  // "QelFavorites" needs 13 with its terminator
  // Index 1 is QelFavorites; with a buffer of 8 units the call fails, and length reports 13, the
  // units needed including the terminator.
  EXPECT_EQ(RegEnumKeyExW(key.get(), 1, name, &length, nullptr, nullptr, nullptr, nullptr),
            ERROR_MORE_DATA);
  EXPECT_EQ(length, 13u);
  // The three subkeys take indexes 0 to 2, so index 3 is past the end.
  EXPECT_EQ(RegEnumKeyExW(key.get(), 3, name, &length, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);

  Key child;
  ASSERT_EQ(Open(key.get(), u"QELTYPES", child), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(child.get(), u"b", 2), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(child.get(), u"A", 1), ERROR_SUCCESS);
  // A and b were written after Store yet are listed before it, again by name without regard to
  // case.
  EXPECT_EQ(ValueNames(child.get()), (std::vector<std::u16string>{u"A", u"b", u"Store"}));
  WCHAR valueName[16];
  DWORD valueNameLength = 16, type = 0, dataSize = 2;
  BYTE data[4];
  // Index 2 is Store: the name fits but two bytes cannot hold the text, and the call still reports
  // the type and the full byte size.
  EXPECT_EQ(
      RegEnumValueW(child.get(), 2, valueName, &valueNameLength, nullptr, &type, data, &dataSize),
      ERROR_MORE_DATA);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(dataSize, sizeof(u"\\bin\\QelDevSync.dll"));
}

TEST(Registry, DeleteRemovesTheWholeTreeAndReportsWhatIsMissing) {
  qel::test::TempDataFolder device;
  Key deep;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\QelDev\\DlgSelFavAct\\Travail", deep),
            ERROR_SUCCESS);
  ASSERT_EQ(SetDword(deep.get(), u"Position", 3), ERROR_SUCCESS);
  Key sibling;
  ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\Kept", sibling), ERROR_SUCCESS);

  // A lower-case path deletes QelDev together with the two levels below it, although they hold a
  // value.
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"software\\quellorax\\qeldev"), ERROR_SUCCESS);
  Key gone;
  EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\QelDev\\DlgSelFavAct", gone),
            ERROR_FILE_NOT_FOUND);
  // A handle of a deleted key says so instead of writing into nowhere.
  EXPECT_EQ(SetDword(deep.get(), u"Position", 4), ERROR_KEY_DELETED);
  DWORD size = 0;
  // Even a size-only query through the stale handle is refused.
  EXPECT_EQ(RegQueryValueExW(deep.get(), u"Position", nullptr, nullptr, nullptr, &size),
            ERROR_KEY_DELETED);
  // Re-creating the path does not bring back the old values.
  Key recreated;
  ASSERT_EQ(
      Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\QelDev\\DlgSelFavAct\\Travail", recreated),
      ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(recreated.get()), std::vector<std::u16string>{});
  Key kept;
  // Deleting QelDev left its sibling under the same parent.
  EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\Kept", kept), ERROR_SUCCESS);

  struct Case {
    const char* name;
    HKEY key;
    const char16_t* subKey;
    LONG result;
  };
  // A null subkey and a path made only of a separator are both refused, so a delete never reaches
  // the root itself; a handle value the registry never handed out gives ERROR_INVALID_HANDLE.
  const std::vector<Case> cases = {
      {"missing key", HKEY_LOCAL_MACHINE, u"SOFTWARE\\Nothing", ERROR_FILE_NOT_FOUND},
      {"null subkey", HKEY_LOCAL_MACHINE, nullptr, ERROR_INVALID_PARAMETER},
      {"empty subkey", HKEY_LOCAL_MACHINE, u"\\", ERROR_INVALID_PARAMETER},
      {"closed handle", reinterpret_cast<HKEY>(0x1234), u"x", ERROR_INVALID_HANDLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RegDeleteKeyW(c.key, c.subKey), c.result);
  }
  EXPECT_EQ(RegDeleteValueW(kept.get(), u"Nothing"), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(SetDword(kept.get(), u"Value", 1), ERROR_SUCCESS);
  // A value is deleted under another spelling of its name too.
  EXPECT_EQ(RegDeleteValueW(kept.get(), u"VALUE"), ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(kept.get()), std::vector<std::u16string>{});
}

// Runs SQL on the registry file as a damaging program would.
void DamageRegistry(const std::filesystem::path& folder, const char* sql) {
  sqlite3* db = nullptr;
  // Opens the very file the registry of this device uses.
  ASSERT_EQ(sqlite3_open((folder / "registry.sqlite3").c_str(), &db), SQLITE_OK);
  // Waits up to 5000 ms if the registry's own connection holds a lock on the file.
  sqlite3_busy_timeout(db, 5000);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// A damaged file may give a root key a parent below it: the root is still no one's subkey, so
// the keys below stay a tree whose walks and deletions end.
TEST(Registry, ARootKeyIsNeverASubkey) {
  qel::test::TempDataFolder device;
  {
    // Closed at the end of the block, so no handle is open while the file is changed.
    Key key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, u"SOFTWARE\\Quellorax\\QelDev", key), ERROR_SUCCESS);
  }
  // Makes the row with id 2 the child of the Quellorax key two levels below that same row, so
  // following parents from it runs in a cycle.
  DamageRegistry(device.Path(),
                 "UPDATE registry_keys SET parent = (SELECT q.id FROM registry_keys q JOIN registry_keys s "
                 "ON q.parent = s.id WHERE q.name = 'Quellorax' AND s.parent = 2) WHERE id = 2");
  Key quellorax;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, u"SOFTWARE\\Quellorax", quellorax), ERROR_SUCCESS);
  // The cycle does not make the root appear among Quellorax's subkeys.
  EXPECT_EQ(SubKeys(quellorax.get()), std::vector<std::u16string>{u"QelDev"});
  Key root;
  EXPECT_EQ(Open(quellorax.get(), u"HKEY_CURRENT_USER", root), ERROR_FILE_NOT_FOUND);

  // Deleting SOFTWARE must end in spite of the cycle, leaving only ControlPanel, where a new
  // device keeps the owner.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"SOFTWARE"), ERROR_SUCCESS);
  EXPECT_EQ(SubKeys(HKEY_CURRENT_USER), std::vector<std::u16string>{u"ControlPanel"});
  Key created;
  // The deleted path can be created again afterwards.
  EXPECT_EQ(Create(HKEY_CURRENT_USER, u"SOFTWARE", created), ERROR_SUCCESS);
}

TEST(Registry, HandlesAreCheckedAndRootsNeedNoClosing) {
  qel::test::TempDataFolder device;
  Key key;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Handles", key), ERROR_SUCCESS);
  HKEY raw = key.get();
  *key.Out() = nullptr;
  EXPECT_EQ(RegCloseKey(raw), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(raw), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SetDword(raw, u"x", 1), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
  // Closing a root reports success and leaves it usable, as the next write shows.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  EXPECT_EQ(SetDword(HKEY_CURRENT_USER, u"StillUsable", 1), ERROR_SUCCESS);
  // A null output pointer is refused before anything is opened.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Handles", 0, KEY_READ, nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST(Registry, NewDeviceRecordsInstallPathAndOwner) {
  qel::test::TempDataFolder device;
  Key install;
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax", install), ERROR_SUCCESS);
  const std::u16string installPath = QueryString(install.get(), u"InstallPath");
  EXPECT_EQ(installPath, qel::InstallFolderDevicePath());
  // Checked first so that front() and back() are never called on an empty string.
  ASSERT_FALSE(installPath.empty());
  EXPECT_EQ(installPath.front(), u'\\');
  EXPECT_EQ(installPath.back(), u'\\');
  EXPECT_EQ(qel::ToLinuxPath(installPath).parent_path(), qel::ProgramFile().parent_path());

  Key owner;
  // The leading separator is ignored here, as in the case-insensitivity test.
  ASSERT_EQ(Open(HKEY_CURRENT_USER, u"\\ControlPanel\\Owner", owner), ERROR_SUCCESS);
  EXPECT_EQ(QueryString(owner.get(), u"Owner"), qel::AccountOwnerName());
  EXPECT_FALSE(qel::AccountOwnerName().empty());

  // Recorded once, when the registry is new: a changed value stays.
  ASSERT_EQ(SetString(install.get(), u"InstallPath", u"\\elsewhere\\"), ERROR_SUCCESS);
  EXPECT_EQ(QueryString(install.get(), u"InstallPath"), u"\\elsewhere\\");
  // The registry is kept in registry.sqlite3 under the device's folder.
  EXPECT_TRUE(std::filesystem::exists(device.Path() / "registry.sqlite3"));
}

TEST(Registry, EachDeviceHasItsOwnRegistry) {
  qel::test::TempDataFolder first;
  Key firstKey;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Device", firstKey), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(firstKey.get(), u"Which", 1), ERROR_SUCCESS);
  {
    // A nested folder is a second device; while it lives, HKEY_CURRENT_USER resolves to its own
    // registry.
    qel::test::TempDataFolder second;
    Key missing;
    EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Device", missing), ERROR_FILE_NOT_FOUND);
    // A key opened on the first device still reaches the first device's registry.
    ASSERT_EQ(SetDword(firstKey.get(), u"Later", 2), ERROR_SUCCESS);
  }
  // After the second device is gone, the first device's key holds both values, listed by name.
  EXPECT_EQ(ValueNames(firstKey.get()), (std::vector<std::u16string>{u"Later", u"Which"}));
  Key again;
  // The root reaches the first device's registry again.
  EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Device", again), ERROR_SUCCESS);
}

TEST(Registry, DamagedFileGivesAnErrorInsteadOfACrash) {
  qel::test::TempDataFolder device;
  // 4096 bytes that are no SQLite database take the place of the registry file.
  std::ofstream(device.Path() / "registry.sqlite3") << std::string(4096, 'x');
  Key key;
  // The open fails with ERROR_BADDB and leaves the output null.
  EXPECT_EQ(Create(HKEY_CURRENT_USER, u"Anything", key), ERROR_BADDB);
  EXPECT_EQ(key.get(), nullptr);
  DWORD size = 0;
  // Even a root handle, which needs no opening, fails the same way once the file must be read.
  EXPECT_EQ(RegQueryValueExW(HKEY_CURRENT_USER, u"x", nullptr, nullptr, nullptr, &size),
            ERROR_BADDB);
}

}  // namespace
