// Registry values written by other processes and damaged registry files: the registry the
// program keeps (its settings, column lists, favourite categories, toolbar visibility, logging
// levels), written once by the program itself, is copied into a fresh data folder for every
// input, then damaged or written to as the input says, and read, walked, changed and deleted
// through the program's registry key class. Every read must fall back to its default or a null
// string, every walk must end, nothing may crash or read outside a value.
//
// Input: a list of operations, each an operation byte and its arguments (FuzzReader.h):
//   0 pick column value   an integer column of registry_keys (id, parent) or registry_values
//                         (key, type) set, for the row picked (32-bit value)
//   1 pick bytes          a key's or value's name (with its folded form) replaced by the bytes
//   2 pick bytes          a value's data replaced by the bytes
//   3 pick bytes          a new key below the key picked, named by the bytes
//   4 pick                a key or value row deleted
//   5 path name type data a value written through RegSetValueExW as another program would, in
//                         a key (created) at the path given as UTF-16 units
//   6 offset byte         one byte of the registry file changed (xor)
// and 0xFF to end the list.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzDevice.h"
#include "FuzzReader.h"
#include "SqliteFiles.h"
#include "QelCommon/QelUtilLean.h"
#include "QelCommon/RegistryKey.h"
#include "support/TempDataFolder.h"
#include "wince/Registry.h"

namespace {

using qel::fuzz::FuzzReader;

constexpr const char* kRegistryFile = "registry.sqlite3";
constexpr LPCWSTR kSettings = u"SOFTWARE\\Quellorax\\QelDev";
// Depth of the walk over the keys: a registry the program wrote is far shallower.
constexpr int kMaxWalkDepth = 32;

// What the program keeps in the registry, in the shapes it writes.
void WriteProgramSettings() {
  CRegistryKey version(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax", true, false);
  version.WriteDword(u"DatabaseVersion", 74);
  CRegistryKey settings(HKEY_LOCAL_MACHINE, kSettings, true, false);
  settings.WriteDword(u"HourAdjustmentMode", 1);
  settings.WriteDword(u"DateFormat", 2);
  settings.WriteString(u"Flag1Name", CStringLean(u"Facturé"));
  settings.WriteString(u"Flag2Name", CStringLean(u"Urgent"));
  settings.WriteString(u"ProjectSeparator", CStringLean(u"."));
  settings.WriteDword(u"UseDarkToolbar", 0);
  settings.WriteSubKeyString(u"DayView\\ActivityList", u"Columns", CStringLean(u"Col00;Col01;Col03;Col10"));
  settings.WriteSubKeyString(u"DayView\\ActivityList", u"Widths", CStringLean(u"60;60;120;80"));
  settings.WriteSubKeyString(u"DlgModAct", u"LastTab", CStringLean(u"1"));
  CRegistryKey* categories = settings.GetSubKey(u"DlgSelFavAct");
  categories->WriteSubKeyString(u"CAT1", u"Name", CStringLean(u"Bureau"));
  categories->WriteSubKeyString(u"CAT2", u"Name", CStringLean(u"Chantier"));
  CRegistryKey visibility(HKEY_CURRENT_USER, u"SOFTWARE\\Quellorax\\QelDev\\DayViewToolbar\\Visibility", true,
                          false);
  visibility.WriteDword(u"32788", 1);
  visibility.WriteDword(u"32868", 0);
  CRegistryKey logging(HKEY_CURRENT_USER, u"SOFTWARE\\Quellorax\\QelDev\\Logging", true, false);
  logging.WriteDword(u"Level", 16);
  logging.WriteString(u"File", CStringLean(u"QelDev.log.txt"));
  const BYTE blob[] = {1, 2, 3, 4, 5};
  logging.WriteValue(u"Binary", REG_BINARY, blob, sizeof(blob));
}

const std::string& TemplateRegistry() {
  static const std::string bytes = [] {
    qel::test::TempDataFolder folder;
    WriteProgramSettings();
    return qel::fuzz::CheckpointedBytes(folder.Path() / kRegistryFile);
  }();
  return bytes;
}

void Exec(sqlite3* db, const std::string& sql, const std::string& bytes = {}, std::int64_t number = 0) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) return;
  sqlite3_bind_blob(statement, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(statement, 2, number);
  while (sqlite3_step(statement) == SQLITE_ROW) {
  }
  sqlite3_finalize(statement);
}

std::string Row(const char* table, uint8_t pick) {
  return std::string("(SELECT rowid FROM ") + table + " ORDER BY rowid LIMIT 1 OFFSET " +
         std::to_string(pick % 32) + ")";
}

void WriteAsAnotherProgram(FuzzReader& input) {
  const std::u16string path = input.Units();
  const std::u16string name = input.Units();
  const DWORD type = input.Byte() % 12;
  const std::string data = input.Bytes();
  HKEY key = nullptr;
  const HKEY root = input.Byte() % 2 == 0 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
    RegSetValueExW(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                   static_cast<DWORD>(data.size()));
    RegCloseKey(key);
  }
}

void Damage(FuzzReader& input, const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return;
  }
  for (int operations = 0; operations < 16 && !input.Empty(); ++operations) {
    const uint8_t operation = input.Byte();
    if (operation == 0xFF) {
      break;
    }
    const bool keys = input.Byte() % 2 == 0;
    const char* table = keys ? "registry_keys" : "registry_values";
    const uint8_t pick = input.Byte();
    switch (operation % 7) {
      case 0: {
        const char* column = keys ? (input.Byte() % 2 ? "parent" : "id") : (input.Byte() % 2 ? "key" : "type");
        Exec(db, std::string("UPDATE ") + table + " SET " + column + " = ?2 WHERE rowid = " + Row(table, pick), {},
             static_cast<std::int32_t>(input.Number32()));
        break;
      }
      case 1: {
        const std::string name = input.Bytes();
        Exec(db, std::string("UPDATE ") + table + " SET name = CAST(?1 AS TEXT), folded = lower(CAST(?1 AS TEXT)) " +
                     "WHERE rowid = " + Row(table, pick),
             name);
        break;
      }
      case 2:
        Exec(db, "UPDATE registry_values SET data = ?1 WHERE rowid = " + Row("registry_values", pick), input.Bytes());
        break;
      case 3:
        Exec(db, "INSERT INTO registry_keys(parent, name, folded) SELECT id, CAST(?1 AS TEXT), "
                 "lower(CAST(?1 AS TEXT)) FROM registry_keys WHERE rowid = " + Row("registry_keys", pick),
             input.Bytes());
        break;
      case 4:
        Exec(db, std::string("DELETE FROM ") + table + " WHERE rowid = " + Row(table, pick));
        break;
      case 5:
        sqlite3_close(db);
        db = nullptr;
        WriteAsAnotherProgram(input);
        sqlite3_open(file.c_str(), &db);
        break;
      default: {
        sqlite3_close(db);
        db = nullptr;
        const uint32_t offset = input.Number32();
        qel::fuzz::ChangeFileByte(file, offset, input.Byte());
        sqlite3_open(file.c_str(), &db);
        break;
      }
    }
  }
  sqlite3_close(db);
}

// Every value of the key read as the program reads its settings.
void ReadValues(CRegistryKey& key, HKEY handle) {
  for (DWORD index = 0; index < 64; ++index) {
    WCHAR name[256];
    DWORD length = 256;
    if (RegEnumValueW(handle, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
      break;
    }
    key.ReadString(name);
    key.ReadDword(name, 7);
  }
}

// The tree below a key, as far as the program's key class lists it, every value read.
void Walk(CRegistryKey& key, HKEY root, const std::u16string& path, int depth) {
  key.GetFullPath();
  HKEY handle = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &handle) == ERROR_SUCCESS) {
    ReadValues(key, handle);
    RegCloseKey(handle);
  }
  if (depth >= kMaxWalkDepth) {
    return;
  }
  CRegistryKeyList* children = key.GetSubKeys();
  for (int i = 0; i < children->GetCount(); ++i) {
    CRegistryKey* child = children->GetAt(i);
    Walk(*child, root, path + u"\\" + child->GetPath().GetBuffer(), depth + 1);
  }
}

void UseRegistry(FuzzReader& input) {
  {
    CRegistryKey settings(HKEY_LOCAL_MACHINE, kSettings, false, false);
    for (LPCWSTR name : {u"HourAdjustmentMode", u"DateFormat", u"Flag1Name", u"Flag2Name", u"ProjectSeparator"}) {
      settings.ReadString(name);
      settings.ReadDword(name, 0);
    }
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSettings, 0, KEY_READ, &handle) == ERROR_SUCCESS) {
      ReadValues(settings, handle);
      RegCloseKey(handle);
    }
    settings.GetSubKey(u"DayView\\ActivityList")->ReadString(u"Columns");
    CRegistryKey* categories = settings.GetSubKey(u"DlgSelFavAct");
    CRegistryKeyList* list = categories->GetSubKeys();
    for (int i = 0; i < list->GetCount(); ++i) {
      list->GetAt(i)->ReadString(u"Name");
    }
  }
  GetInstallPath();
  DetectDarkToolbar();
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    CRegistryKey software(root, u"SOFTWARE", false, true);
    Walk(software, root, u"SOFTWARE", 0);
  }
  CRegistryKey settings(HKEY_LOCAL_MACHINE, kSettings, true, false);
  settings.WriteDword(u"HourAdjustmentMode", input.Byte());
  settings.DeleteValue(u"DateFormat");
  settings.DeleteSubKey(u"DlgSelFavAct", input.Byte() % 2 == 0);
  CRegistryKey quellorax(input.Byte() % 2 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, u"SOFTWARE\\Quellorax", false,
                         false);
  quellorax.Delete(true);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TemplateRegistry();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzReader input(data, size);
  qel::fuzz::InputDevice device;
  const std::filesystem::path file = device.Path() / kRegistryFile;
  qel::fuzz::WriteFileBytes(file, TemplateRegistry());
  Damage(input, file);
  UseRegistry(input);
  return 0;
}
