#pragma once
// The registry of one device: the SQLite file registry.sqlite3 in its data folder.
//
// Keys form a tree below three root keys; each key holds typed values. Names of keys and values
// keep the case they were created with and are compared case-insensitively (a lower-case folded
// copy with a unique index). The file is shared by every process of the user: WAL, a 10 s busy
// timeout, and every change in its own BEGIN IMMEDIATE transaction, so two processes writing at
// once wait for each other and lose nothing.
//
// A new registry records, as an installer would:
//   HKEY_LOCAL_MACHINE "SOFTWARE\Quellorax" "InstallPath" = the installation folder (device path
//     with a trailing backslash);
//   HKEY_CURRENT_USER "ControlPanel\Owner" "Owner" = the account's full name (or login name).

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "wince/SqliteFileCheck.h"
#include "wince/WinCETypes.h"

namespace qel {

using RegistryKeyId = std::int64_t;
struct RegistryFailure;

struct RegistryValue {
  std::u16string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

class RegistryDatabase {
  struct Token {};

 public:
  static constexpr RegistryKeyId kClassesRoot = 1;
  static constexpr RegistryKeyId kCurrentUser = 2;
  static constexpr RegistryKeyId kLocalMachine = 3;
  static constexpr const char* kFileName = "registry.sqlite3";
  // What the file must be to be opened (checked before anything is written to it).
  static SqliteFileFormat FileFormat();

  // The registry of the current device (DataFolder()). The connection is kept for that folder;
  // when the data folder changes (QUELLORAX_HOME points at another device) or the process has
  // forked, the next call opens the file anew. Null, with `error`, when the file cannot be opened
  // or is not a registry of this program (ERROR_BADDB: it is left as it is, and the reason is
  // told once on standard error).
  static std::shared_ptr<RegistryDatabase> ForCurrentDevice(LONG& error);
  static std::shared_ptr<RegistryDatabase> ForFolder(const std::filesystem::path& folder,
                                                     LONG& error);

  RegistryDatabase(Token, const std::filesystem::path& folder);
  ~RegistryDatabase();
  RegistryDatabase(const RegistryDatabase&) = delete;
  RegistryDatabase& operator=(const RegistryDatabase&) = delete;

  const std::filesystem::path& Folder() const { return folder_; }
  // False in a child process that inherited the connection: SQLite connections do not cross a
  // fork, so the child opens its own.
  bool OwnedByThisProcess() const;

  // Each returns ERROR_SUCCESS or the device's error code. `path` is the list of key names below
  // `from`; ERROR_KEY_DELETED when `from` no longer exists.
  LONG OpenKey(RegistryKeyId from, const std::vector<std::u16string>& path, RegistryKeyId& key);
  LONG CreateKey(RegistryKeyId from, const std::vector<std::u16string>& path, RegistryKeyId& key,
                 bool& created);
  // Deletes the key with its values and its whole subtree; root keys are refused.
  LONG DeleteKey(RegistryKeyId from, const std::vector<std::u16string>& path);
  LONG QueryValue(RegistryKeyId key, std::u16string_view name, RegistryValue& value);
  LONG SetValue(RegistryKeyId key, std::u16string_view name, DWORD type, const BYTE* data,
                size_t size);
  LONG DeleteValue(RegistryKeyId key, std::u16string_view name);
  // The index-th subkey name / value in case-insensitive name order; ERROR_NO_MORE_ITEMS past
  // the end.
  LONG SubKeyAt(RegistryKeyId key, DWORD index, std::u16string& name);
  LONG ValueAt(RegistryKeyId key, DWORD index, RegistryValue& value);

 private:
  void Open();
  // The connection, on the registry file or on a new one being built.
  void Connect(const std::filesystem::path& file);
  void CheckFormat();
  void EnterWalMode();
  void CreateIfNew();
  void Seed();
  void Exec(const char* sql, LONG fallback);
  template <typename Body>
  LONG Write(Body&& body);
  // A failure of the file: told on standard error with the file's name.
  LONG Failed(const RegistryFailure& failure, bool writing);
  template <typename Body>
  LONG Read(Body&& body);

  bool KeyExists(RegistryKeyId key);
  LONG MissingKeyOr(RegistryKeyId key, LONG otherwise);
  bool FindChild(RegistryKeyId parent, std::u16string_view name, RegistryKeyId& child);
  LONG WalkLocked(RegistryKeyId from, const std::vector<std::u16string>& path, RegistryKeyId& key);
  LONG CreateKeyLocked(RegistryKeyId from, const std::vector<std::u16string>& path,
                       RegistryKeyId& key, bool& created);
  LONG SetValueLocked(RegistryKeyId key, std::u16string_view name, DWORD type, const BYTE* data,
                      size_t size);

  struct Connection {
    void operator()(sqlite3* db) const;
  };

  std::filesystem::path folder_;
  int ownerPid_;
  std::mutex mutex_;
  std::unique_ptr<sqlite3, Connection> db_;
};

}  // namespace qel
