/*
 * Wraps one registry key, opened or created by path under a root handle or under a parent key's
 * handle, and reads and writes its string and DWORD values. Writes, value deletion, subkey listing
 * and key deletion first call Open, which creates the key when it is not open yet. The child list
 * is made on first use and held in children_, which is released before the key's own handle is
 * closed. GetSubKeys enumerates the subkeys into that list, GetSubKey finds a listed child by name
 * or adds a new one, and Delete can walk the list downwards.
 */
#include "QelCommon/RegistryKey.h"

#include <vector>

namespace {

constexpr DWORD kFirstValueBufferBytes = 256;
constexpr DWORD kFirstNameBufferChars = 100;
// No registry text is anywhere near this long; a larger answer is taken as a failure.
constexpr DWORD kLargestBuffer = 1u << 30;

// The root's text is the start of every full path built from this key; any root other than the two
// named gives "...".
CStringLean RootName(HKEY root) {
  if (root == HKEY_CURRENT_USER) {
    return CStringLean(u"HKEY_CURRENT_USER");
  }
  if (root == HKEY_LOCAL_MACHINE) {
    return CStringLean(u"HKEY_LOCAL_MACHINE");
  }
  return CStringLean(u"...");
}

// True when the name gives at least one component of a key path: a name that is empty or made
// of backslashes only (possible in a damaged registry) would open the parent key itself.
bool NamesAPathComponent(const WCHAR* name) {
  for (; *name != 0; ++name) {
    if (*name != u'\\') {
      return true;
    }
  }
  return false;
}

}  // namespace

// Access is KEY_READ only for a read-only key that is not being created; creating always asks for
// full access.
CRegistryKey::CRegistryKey(HKEY root, LPCWSTR path, bool create, bool readOnly)
    : root_(root),
      path_(path),
      rootName_(RootName(root)),
      readOnly_(readOnly),
      access_(readOnly && !create ? KEY_READ : KEY_ALL_ACCESS) {
  OpenOrCreate(create);
}

// A parent that is not open has its own key created first, so that its handle can serve as this
// key's root; the child's rootName_ is the parent's full path, so full paths nest level by level.
CRegistryKey::CRegistryKey(CRegistryKey* parent, LPCWSTR name, bool create, bool readOnly)
    : root_(nullptr),
      path_(name),
      readOnly_(readOnly),
      access_(readOnly && !create ? KEY_READ : KEY_ALL_ACCESS) {
  if (parent) {
    if (!parent->IsOpen()) {
      RegCreateKeyExW(parent->root_, parent->path_.GetBuffer(), 0, nullptr, 0, parent->access_,
                      nullptr, &parent->handle_, nullptr);
    }
    root_ = parent->handle_;
    rootName_ = parent->GetFullPath();
  }
  OpenOrCreate(create);
}

CRegistryKey::~CRegistryKey() {
  children_.reset();
  if (handle_) {
    RegCloseKey(handle_);
  }
}

void CRegistryKey::OpenOrCreate(bool create) {
  const LONG result = create ? RegCreateKeyExW(root_, path_.GetBuffer(), 0, nullptr, 0, access_,
                                               nullptr, &handle_, nullptr)
                             : RegOpenKeyExW(root_, path_.GetBuffer(), 0, access_, &handle_);
  // A failed open or create leaves handle_ null.
  if (result != ERROR_SUCCESS) {
    handle_ = nullptr;
  }
}

// Unlike the constructor with create false, this creates a missing key, so a write through a key
// that was only opened still makes it.
HRESULT CRegistryKey::Open() {
  if (IsOpen()) {
    return S_OK;
  }
  const LONG result =
      RegCreateKeyExW(root_, path_.GetBuffer(), 0, nullptr, 0, access_, nullptr, &handle_, nullptr);
  if (result != ERROR_SUCCESS) {
    handle_ = nullptr;
    return HRESULT_FROM_WIN32(static_cast<DWORD>(result));
  }
  return S_OK;
}

CStringLean CRegistryKey::ReadString(LPCWSTR valueName) {
  if (!IsOpen()) {
    return CStringLean();
  }
  // Two spare zero bytes behind the buffer: a value stored without its terminator still ends.
  std::vector<BYTE> buffer;
  DWORD capacity = kFirstValueBufferBytes;
  DWORD type = REG_NONE;
  DWORD size = 0;
  LONG result = ERROR_MORE_DATA;
  // The capacity doubles from 256 bytes while the value is larger: a 600-byte value fails at 256
  // and 512 and is read at 1024; each buffer has two spare bytes beyond the capacity.
  while (result == ERROR_MORE_DATA && capacity <= kLargestBuffer) {
    buffer.assign(capacity + sizeof(WCHAR), 0);
    size = capacity;
    result = RegQueryValueExW(handle_, valueName, nullptr, &type, buffer.data(), &size);
    capacity *= 2;
  }
  if (result != ERROR_SUCCESS || type != REG_SZ) {
    return CStringLean();
  }
  // size is at most the capacity, so both terminator bytes fall inside the buffer.
  buffer[size] = 0;
  buffer[size + 1] = 0;
  return CStringLean(reinterpret_cast<LPCWSTR>(buffer.data()));
}

DWORD CRegistryKey::ReadDword(LPCWSTR valueName, DWORD defaultValue) {
  if (!IsOpen()) {
    return defaultValue;
  }
  DWORD type = REG_NONE;
  DWORD value = 0;
  DWORD size = sizeof(value);
  const LONG result =
      RegQueryValueExW(handle_, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
  // The default is returned unless the value exists, is REG_DWORD and is exactly four bytes.
  return result == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value) ? value
                                                                               : defaultValue;
}

bool CRegistryKey::WriteValue(LPCWSTR valueName, DWORD type, const BYTE* data, DWORD size) {
  if (FAILED(Open())) {
    return false;
  }
  return RegSetValueExW(handle_, valueName, 0, type, data, size) == ERROR_SUCCESS;
}

bool CRegistryKey::WriteString(LPCWSTR valueName, const CStringLean& text) {
  return WriteValue(valueName, REG_SZ, reinterpret_cast<const BYTE*>(text.GetBuffer()),
                    text.GetByteSize());
}

bool CRegistryKey::WriteDword(LPCWSTR valueName, DWORD value) {
  return WriteValue(valueName, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

bool CRegistryKey::DeleteValue(LPCWSTR valueName) {
  if (FAILED(Open())) {
    return false;
  }
  return RegDeleteValueW(handle_, valueName) == ERROR_SUCCESS;
}

// Built once and then kept; it stays null while rootName_ or path_ is null, e.g.
// "HKEY_LOCAL_MACHINE\SOFTWARE\Quellorax".
const CStringLean& CRegistryKey::GetFullPath() {
  if (fullPath_.IsNull() && !rootName_.IsNull() && !path_.IsNull()) {
    fullPath_ = rootName_ + CStringLean(u"\\") + path_;
  }
  return fullPath_;
}

CRegistryKeyList& CRegistryKey::Children() {
  if (!children_) {
    children_ = std::make_unique<CRegistryKeyList>();
  }
  return *children_;
}

// Once the child list exists, whether from an earlier call or from GetSubKey, it is returned as it
// stands without a new enumeration.
CRegistryKeyList* CRegistryKey::GetSubKeys() {
  if (children_) {
    return children_.get();
  }
  CRegistryKeyList& children = Children();
  if (FAILED(Open())) {
    return &children;
  }
  std::vector<WCHAR> name;
  for (DWORD index = 0;; ++index) {
    DWORD capacity = kFirstNameBufferChars;
    LONG result = ERROR_MORE_DATA;
    while (result == ERROR_MORE_DATA && capacity <= kLargestBuffer) {
      name.assign(capacity, u'\0');
      DWORD length = capacity;
      result =
          RegEnumKeyExW(handle_, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
      capacity *= 2;
    }
    // Enumeration ends at the first index that fails, including the end of the subkeys.
    if (result != ERROR_SUCCESS) {
      break;
    }
    if (NamesAPathComponent(name.data())) {
      children.Add(new CRegistryKey(this, name.data(), false, readOnly_));
    }
  }
  return &children;
}

CRegistryKey* CRegistryKey::GetSubKey(LPCWSTR name) {
  CRegistryKeyList& children = Children();
  for (int i = 0; i < children.GetCount(); ++i) {
    CRegistryKey* child = children.GetAt(i);
    // Names are compared with the string's ==; a name not yet listed gets a new child, opened with
    // create.
    if (child && child->path_ == name) {
      return child;
    }
  }
  auto* child = new CRegistryKey(this, name, true, readOnly_);
  children.Add(child);
  return child;
}

CRegistryKey* CRegistryKey::WriteSubKeyString(LPCWSTR subKeyName, LPCWSTR valueName,
                                              const CStringLean& text) {
  CRegistryKey* child = GetSubKey(subKeyName);
  child->WriteString(valueName, text);
  return child;
}

bool CRegistryKey::Delete(bool recursive) {
  if (recursive) {
    CRegistryKeyList* children = GetSubKeys();
    for (int i = 0; i < children->GetCount(); ++i) {
      if (CRegistryKey* child = children->GetAt(i)) {
        child->Delete(true);
      }
    }
  }
  if (FAILED(Open())) {
    return false;
  }
  // The key's own handle is closed before the key is deleted by its path under root_.
  RegCloseKey(handle_);
  handle_ = nullptr;
  return RegDeleteKeyW(root_, path_.GetBuffer()) == ERROR_SUCCESS;
}

bool CRegistryKey::DeleteSubKey(LPCWSTR name, bool recursive) {
  // Opened without create, so a missing subkey gives false and nothing is made.
  CRegistryKey child(this, name, false, false);
  return child.IsOpen() && child.Delete(recursive);
}
