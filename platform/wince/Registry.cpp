/*
 * Implements the registry calls over a RegistryDatabase per device. The three root HKEYs are
 * constants that map to fixed key ids and resolve to the current device's database on every call.
 * Any other HKEY is the address of a QelRegistryKey owned by a process-wide table under a mutex:
 * OpenHandle adds it and RegCloseKey removes it. Each call first resolves its handle through
 * Resolve, then asks the database. Names and values are copied out under ERROR_MORE_DATA size
 * rules, and texts are made to end in terminators before they are stored.
 */
#include "wince/Registry.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "wince/DevicePath.h"
#include "wince/RegistryDatabase.h"

// What an open HKEY stands for: a key of one device's registry. The handle keeps that device's
// database, so a key opened before the data folder changed still reaches its own registry.
struct QelRegistryKey {
  // Shared, so an open key keeps its device's database alive after the data folder changes.
  std::shared_ptr<qel::RegistryDatabase> database;
  qel::RegistryKeyId id = 0;
};

namespace {

using qel::RegistryDatabase;
using qel::RegistryKeyId;
using qel::RegistryValue;

// The table owns each key object. The HKEY handed out is the object's own address, which is the
// lookup key.
struct OpenKeys {
  std::mutex lock;
  std::unordered_map<HKEY, std::unique_ptr<QelRegistryKey>> keys;
};

// A function-local static, built at first use; C++ makes that initialization thread-safe.
OpenKeys& Table() {
  static OpenKeys table;
  return table;
}

// Only the three roots map to an id; any other handle gives false and leaves `id` as it was.
bool RootId(HKEY key, RegistryKeyId& id) {
  if (key == HKEY_CLASSES_ROOT) {
    id = RegistryDatabase::kClassesRoot;
  } else if (key == HKEY_CURRENT_USER) {
    id = RegistryDatabase::kCurrentUser;
  } else if (key == HKEY_LOCAL_MACHINE) {
    id = RegistryDatabase::kLocalMachine;
  } else {
    return false;
  }
  return true;
}

struct ResolvedKey {
  std::shared_ptr<RegistryDatabase> database;
  RegistryKeyId id = 0;
  LONG error = ERROR_SUCCESS;
};

ResolvedKey Resolve(HKEY key) {
  ResolvedKey resolved;
  // A root resolves to the current device each time, so a root handle follows a change of data
  // folder, unlike an opened key.
  if (RootId(key, resolved.id)) {
    resolved.database = RegistryDatabase::ForCurrentDevice(resolved.error);
    return resolved;
  }
  OpenKeys& table = Table();
  std::lock_guard guard(table.lock);
  auto found = table.keys.find(key);
  if (found == table.keys.end()) {
    resolved.error = ERROR_INVALID_HANDLE;
    return resolved;
  }
  QelRegistryKey& open = *found->second;
  // The reopen runs under the table lock. The new database replaces the old one in the table, so
  // later calls on this handle use it. On failure the error is returned with no database.
  if (!open.database->OwnedByThisProcess()) {
    // A handle inherited through fork: this process reaches the same file by its own connection.
    auto reopened = RegistryDatabase::ForFolder(open.database->Folder(), resolved.error);
    if (!reopened) {
      return resolved;
    }
    open.database = std::move(reopened);
  }
  resolved.database = open.database;
  resolved.id = open.id;
  return resolved;
}

// The object's address stays the same when the unique_ptr moves into the map, so the handle stays
// valid until RegCloseKey.
HKEY NewHandle(std::shared_ptr<RegistryDatabase> database, RegistryKeyId id) {
  auto open = std::make_unique<QelRegistryKey>(QelRegistryKey{std::move(database), id});
  HKEY handle = open.get();
  OpenKeys& table = Table();
  std::lock_guard guard(table.lock);
  table.keys.emplace(handle, std::move(open));
  return handle;
}

// Empty names are dropped, so "A\\\\B\\" gives A and B, and an empty path gives no names.
std::vector<std::u16string> SplitKeyPath(LPCWSTR path) {
  std::vector<std::u16string> names;
  std::u16string name;
  for (char16_t c : qel::WideView(path)) {
    if (c != u'\\') {
      name.push_back(c);
    } else if (!name.empty()) {
      names.push_back(std::move(name));
      name.clear();
    }
  }
  if (!name.empty()) {
    names.push_back(std::move(name));
  }
  return names;
}

bool IsStringType(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// True when the last `count` UTF-16 units are all zero bytes.
bool EndsWithZeroCharacters(const std::vector<BYTE>& bytes, size_t count) {
  const size_t needed = count * sizeof(char16_t);
  if (bytes.size() < needed) {
    return false;
  }
  for (size_t i = bytes.size() - needed; i < bytes.size(); ++i) {
    if (bytes[i] != 0) {
      return false;
    }
  }
  return true;
}

// The bytes to store: as given, except that a text is made to end in its terminator (two for a
// non-empty list of texts), so that no reader runs past its end.
std::vector<BYTE> StoredBytes(DWORD type, const BYTE* data, DWORD size) {
  std::vector<BYTE> bytes(data, data + size);
  if (!IsStringType(type)) {
    return bytes;
  }
  // A zero byte completes an odd last unit. For example, 'a', 0, 'b' becomes the units 'a' and
  // 'b'.
  if (bytes.size() % sizeof(char16_t) != 0) {
    bytes.push_back(0);
  }
  // A list of one zero unit is the empty list and keeps its single terminator.
  const bool emptyList =
      type == REG_MULTI_SZ && bytes.size() == sizeof(char16_t) && EndsWithZeroCharacters(bytes, 1);
  const size_t terminators = (type == REG_MULTI_SZ && !emptyList) ? 2 : 1;
  if (!EndsWithZeroCharacters(bytes, 1)) {
    bytes.insert(bytes.end(), sizeof(char16_t), 0);
  }
  // A REG_MULTI_SZ given as 'a', 0, 0, 0 ends in one zero unit but not two, so it grows to six
  // bytes. Zero bytes of REG_MULTI_SZ grow to four.
  if (terminators == 2 && !EndsWithZeroCharacters(bytes, 2)) {
    bytes.insert(bytes.end(), sizeof(char16_t), 0);
  }
  return bytes;
}

// Copies a name into the caller's buffer of *length characters (terminator included).
LONG DeliverName(const std::u16string& found, LPWSTR name, LPDWORD length) {
  // On success *length excludes the terminator; on ERROR_MORE_DATA it includes it. For "Run" with
  // *length 3: 4 is needed, so the call answers ERROR_MORE_DATA and sets 4.
  if (*length < found.size() + 1) {
    *length = static_cast<DWORD>(found.size() + 1);
    return ERROR_MORE_DATA;
  }
  std::memcpy(name, found.c_str(), (found.size() + 1) * sizeof(char16_t));
  *length = static_cast<DWORD>(found.size());
  return ERROR_SUCCESS;
}

bool DataFits(const RegistryValue& value, LPBYTE data, LPDWORD dataSize) {
  // Null `data` only asks for the size, so it always fits.
  return !data || *dataSize >= value.data.size();
}

// Hands a value's type and data to the caller, as RegQueryValueExW describes.
LONG DeliverValue(const RegistryValue& value, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  if (type) {
    *type = value.type;
  }
  // With no size pointer only the type is given.
  if (!dataSize) {
    return ERROR_SUCCESS;
  }
  const bool fits = DataFits(value, data, dataSize);
  *dataSize = static_cast<DWORD>(value.data.size());
  if (!fits) {
    return ERROR_MORE_DATA;
  }
  if (data && !value.data.empty()) {
    std::memcpy(data, value.data.data(), value.data.size());
  }
  return ERROR_SUCCESS;
}

// Opens or creates `subKey` below `key` and hands out a handle for it.
template <typename Reach>
LONG OpenHandle(HKEY key, LPCWSTR subKey, PHKEY result, Reach&& reach) {
  if (!result) {
    return ERROR_INVALID_PARAMETER;
  }
  *result = nullptr;
  ResolvedKey from = Resolve(key);
  if (from.error != ERROR_SUCCESS) {
    return from.error;
  }
  RegistryKeyId id = 0;
  const std::vector<std::u16string> path = SplitKeyPath(subKey);
  if (const LONG reached = reach(*from.database, from.id, path, id); reached != ERROR_SUCCESS) {
    return reached;
  }
  RegistryKeyId rootId = 0;
  // The root keys themselves are not opened again: their handles are constants.
  *result = (path.empty() && RootId(key, rootId)) ? key : NewHandle(from.database, id);
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
  return OpenHandle(
      key, subKey, result,
      [](RegistryDatabase& database, RegistryKeyId from, const std::vector<std::u16string>& path,
         RegistryKeyId& id) { return database.OpenKey(from, path, id); });
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                     PHKEY result, LPDWORD disposition) {
  bool created = false;
  const LONG opened =
      OpenHandle(key, subKey, result,
                 [&created](RegistryDatabase& database, RegistryKeyId from,
                            const std::vector<std::u16string>& path, RegistryKeyId& id) {
                   return database.CreateKey(from, path, id, created);
                 });
  // Set only on success.
  if (opened == ERROR_SUCCESS && disposition) {
    *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  }
  return opened;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize) {
  // Data without a size pointer cannot be bounded.
  if (data && !dataSize) {
    return ERROR_INVALID_PARAMETER;
  }
  ResolvedKey resolved = Resolve(key);
  if (resolved.error != ERROR_SUCCESS) {
    return resolved.error;
  }
  RegistryValue value;
  const LONG found = resolved.database->QueryValue(resolved.id, qel::WideView(valueName), value);
  return found == ERROR_SUCCESS ? DeliverValue(value, type, data, dataSize) : found;
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
  // Null data with size 0 is allowed; for a text type it is stored as a terminator alone.
  if (!data && size != 0) {
    return ERROR_INVALID_PARAMETER;
  }
  ResolvedKey resolved = Resolve(key);
  if (resolved.error != ERROR_SUCCESS) {
    return resolved.error;
  }
  const std::vector<BYTE> bytes = StoredBytes(type, data, size);
  return resolved.database->SetValue(resolved.id, qel::WideView(valueName), type, bytes.data(),
                                     bytes.size());
}

LONG RegDeleteValueW(HKEY key, LPCWSTR valueName) {
  ResolvedKey resolved = Resolve(key);
  if (resolved.error != ERROR_SUCCESS) {
    return resolved.error;
  }
  return resolved.database->DeleteValue(resolved.id, qel::WideView(valueName));
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  const std::vector<std::u16string> path = SplitKeyPath(subKey);
  // An empty path is refused, so "" or only backslashes never delete `key` itself.
  if (path.empty()) {
    return ERROR_INVALID_PARAMETER;
  }
  ResolvedKey resolved = Resolve(key);
  if (resolved.error != ERROR_SUCCESS) {
    return resolved.error;
  }
  return resolved.database->DeleteKey(resolved.id, path);
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD, LPWSTR keyClass,
                   LPDWORD classLength, PFILETIME lastWriteTime) {
  if (!name || !nameLength) {
    return ERROR_INVALID_PARAMETER;
  }
  ResolvedKey resolved = Resolve(key);
  if (resolved.error != ERROR_SUCCESS) {
    return resolved.error;
  }
  std::u16string found;
  if (const LONG result = resolved.database->SubKeyAt(resolved.id, index, found);
      result != ERROR_SUCCESS) {
    return result;
  }
  if (const LONG delivered = DeliverName(found, name, nameLength); delivered != ERROR_SUCCESS) {
    return delivered;
  }
  // Keys have no class or write time here: the class is empty and the time is zero.
  if (keyClass && classLength && *classLength > 0) {
    keyClass[0] = 0;
  }
  if (classLength) {
    *classLength = 0;
  }
  if (lastWriteTime) {
    *lastWriteTime = FILETIME{0, 0};
  }
  return ERROR_SUCCESS;
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameLength, LPDWORD,
                   LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  if (!valueName || !valueNameLength || (data && !dataSize)) {
    return ERROR_INVALID_PARAMETER;
  }
  ResolvedKey resolved = Resolve(key);
  if (resolved.error != ERROR_SUCCESS) {
    return resolved.error;
  }
  RegistryValue value;
  if (const LONG result = resolved.database->ValueAt(resolved.id, index, value);
      result != ERROR_SUCCESS) {
    return result;
  }
  // Nothing is copied unless both the name and the data fit; the caller learns both sizes.
  const bool nameFits = *valueNameLength >= value.name.size() + 1;
  if (!nameFits || (dataSize && !DataFits(value, data, dataSize))) {
    *valueNameLength = static_cast<DWORD>(value.name.size() + 1);
    if (type) {
      *type = value.type;
    }
    if (dataSize) {
      *dataSize = static_cast<DWORD>(value.data.size());
    }
    return ERROR_MORE_DATA;
  }
  // Its result is not checked: nameFits already showed the name fits.
  DeliverName(value.name, valueName, valueNameLength);
  return DeliverValue(value, type, data, dataSize);
}

LONG RegCloseKey(HKEY key) {
  RegistryKeyId rootId = 0;
  // Closing a root does nothing.
  if (RootId(key, rootId)) {
    return ERROR_SUCCESS;
  }
  // Declared before the guard, so the key, and perhaps the last reference to its database, is
  // destroyed after the table lock is released.
  std::unique_ptr<QelRegistryKey> closing;
  OpenKeys& table = Table();
  std::lock_guard guard(table.lock);
  auto found = table.keys.find(key);
  if (found == table.keys.end()) {
    return ERROR_INVALID_HANDLE;
  }
  closing = std::move(found->second);
  table.keys.erase(found);
  return ERROR_SUCCESS;
}
