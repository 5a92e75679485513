#pragma once
// One registry key below a root key or below another CRegistryKey: the one class through which
// the program reads and writes the registry. The key is opened (or created) when the object is
// built; writes, deletions and enumeration open it on demand, creating it when it is missing;
// reads never do. Nothing is reported to the user: reads fall back to a default or a null
// string, the other operations answer with a flag.
//
// Objects are short-lived locals of the user-interface thread. A subkey object uses its parent's
// open handle, so it must not outlive its parent (the children a key lists die with it).

#include <memory>

#include "QelCommon/RegistryKeyList.h"
#include "QelCommon/StringLean.h"
#include "wince/HResult.h"
#include "wince/Registry.h"

class CRegistryKey {
 public:
  // The key `path` below a root key (or any open key). With create the key is created when
  // missing. A read-only object that was not asked to create opens with KEY_READ, every other one
  // with KEY_ALL_ACCESS, now and on every later open. A failed open leaves the object closed but
  // usable.
  CRegistryKey(HKEY root, LPCWSTR path, bool create, bool readOnly);
  // The subkey `name` of `parent`. A closed parent is first opened, and so created when missing.
  CRegistryKey(CRegistryKey* parent, LPCWSTR name, bool create, bool readOnly);
  ~CRegistryKey();
  CRegistryKey(const CRegistryKey&) = delete;
  CRegistryKey& operator=(const CRegistryKey&) = delete;

  bool IsOpen() const { return handle_ != nullptr; }
  // S_OK when open; otherwise opens the key, creating it when missing. A failure gives the
  // system error as an HRESULT.
  HRESULT Open();

  // The REG_SZ value's text, whatever its length; a null string when the key is closed, the value
  // is missing or of another type.
  CStringLean ReadString(LPCWSTR valueName);
  // The REG_DWORD value, else the default.
  DWORD ReadDword(LPCWSTR valueName, DWORD defaultValue);

  // Writes the value, opening the key on demand; false when the key cannot be opened or created
  // or the value was not written.
  bool WriteValue(LPCWSTR valueName, DWORD type, const BYTE* data, DWORD size);
  bool WriteString(LPCWSTR valueName, const CStringLean& text);
  bool WriteDword(LPCWSTR valueName, DWORD value);
  // Opens the key on demand; true when the value was deleted.
  bool DeleteValue(LPCWSTR valueName);

  const CStringLean& GetPath() const { return path_; }
  // The root's name ("HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "..." for another root, the
  // parent's full path for a subkey object), "\" and the path; a null string when either is
  // missing. Computed once.
  const CStringLean& GetFullPath();

  // The subkey objects. The first call enumerates the key's subkeys (opening it on demand);
  // later calls return the same list. A subkey whose name gives no path component (empty, or
  // backslashes only: a damaged registry) is left out, since opening it would open this key.
  CRegistryKeyList* GetSubKeys();
  // The child known so far whose path is exactly `name`; otherwise a new child, created in the
  // registry, added to the children.
  CRegistryKey* GetSubKey(LPCWSTR name);
  // GetSubKey(subKeyName), then the text written to it as a REG_SZ value; returns the child.
  CRegistryKey* WriteSubKeyString(LPCWSTR subKeyName, LPCWSTR valueName, const CStringLean& text);

  // Deletes the key (with recursive, first every child listed by GetSubKeys, depth first) and
  // leaves the object closed; true when the key was deleted.
  bool Delete(bool recursive);
  // Deletes an existing subkey; false, creating nothing, when it does not exist.
  bool DeleteSubKey(LPCWSTR name, bool recursive);

 private:
  void OpenOrCreate(bool create);
  CRegistryKeyList& Children();

  HKEY root_;
  HKEY handle_ = nullptr;
  CStringLean path_;
  std::unique_ptr<CRegistryKeyList> children_;
  CStringLean rootName_;
  CStringLean fullPath_;
  bool readOnly_;
  REGSAM access_;
};
