/*
 * Checks and changes the registration of the program's companion libraries. The file checks join
 * the installation folder and a library name. The sync objects are plain registry keys under
 * HKEY_LOCAL_MACHINE that are written and removed here. The New menu extension is registered by
 * loading its library, calling one exported function and freeing the library. Whether something is
 * registered is tested by trying to open its key.
 */
#include "app/dialogs/DiagRegistration.h"

#include <array>

#include "QelCommon/QelUtilLean.h"
#include "QelCommon/RegistryKey.h"
#include "wince/HResult.h"
#include "wince/Modules.h"

const WCHAR kNewMenuClassId[] = u"{6F3C2A51-8E4B-4D7A-9C15-2B7E0D4A9F31}";

namespace {

constexpr WCHAR kSyncDll[] = u"QelDevSync.dll";
constexpr WCHAR kNewMenuDll[] = u"QelDevNew.dll";
constexpr WCHAR kLogDll[] = u"QelDevLog.dll";
constexpr WCHAR kSyncObjectsKey[] = u"Windows CE Services\\Synchronization\\Objects";
constexpr WCHAR kStoreValue[] = u"Store";
// The three objects are written, checked and deleted in this order; IsSyncRegistered stops at the
// first one that is missing.
constexpr std::array<LPCWSTR, 3> kSyncObjects{u"QelFavorites", u"QelActivities", u"QelTypes"};

bool KeyExists(HKEY root, const CStringLean& path) {
  // The key is opened only for the existence test; whether it opened is the answer.
  const CRegistryKey key(root, path.GetBuffer(), false, false);
  return key.IsOpen();
}

// Loads the extension library and calls one of its registration functions.
bool CallNewMenuRegistration(const char16_t* entryPoint) {
  const CStringLean path = GetInstalledFilePath(kNewMenuDll);
  // An empty path returns false without trying to load anything.
  if (path.IsEmpty()) {
    return false;
  }
  const HMODULE library = LoadLibraryW(path.GetBuffer());
  if (library == nullptr) {
    return false;
  }
  bool succeeded = false;
  using RegistrationFunction = HRESULT (*)();
  // A missing entry point leaves succeeded false, but the library is still freed below.
  if (const FARPROC function = GetProcAddressW(library, entryPoint)) {
    // SUCCEEDED counts any non-negative HRESULT, S_FALSE included, as success.
    succeeded = SUCCEEDED(reinterpret_cast<RegistrationFunction>(function)());
  }
  // Nothing of the library is used after the call.
  FreeLibrary(library);
  return succeeded;
}

}  // namespace

// The file name is appended directly to the installation path; no separator is added here.
CStringLean GetInstalledFilePath(LPCWSTR fileName) { return GetInstallPath() + CStringLean(fileName); }

bool IsSyncDllInstalled() { return FileExists(GetInstalledFilePath(kSyncDll).GetBuffer()); }
bool IsNewMenuDllInstalled() { return FileExists(GetInstalledFilePath(kNewMenuDll).GetBuffer()); }
bool IsLogDllInstalled() { return FileExists(GetInstalledFilePath(kLogDll).GetBuffer()); }

bool IsSyncRegistered() {
  for (LPCWSTR object : kSyncObjects) {
    // Each full path is the Objects key, a backslash and the object name, for example
    // "...\Objects\QelFavorites".
    if (!KeyExists(HKEY_LOCAL_MACHINE, CStringLean(kSyncObjectsKey) + CStringLean(u"\\") + CStringLean(object))) {
      return false;
    }
  }
  return true;
}

void RegisterSyncObjects() {
  const CStringLean providerPath = GetInstalledFilePath(kSyncDll);
  if (providerPath.IsEmpty()) {
    return;
  }
  // If the parent key cannot be opened for writing, nothing is written and no failure is reported.
  CRegistryKey objects(HKEY_LOCAL_MACHINE, kSyncObjectsKey, true, false);
  if (!objects.IsOpen()) {
    return;
  }
  for (LPCWSTR object : kSyncObjects) {
    // Each object gets its own subkey holding the provider path as its "Store" value.
    objects.WriteSubKeyString(object, kStoreValue, providerPath);
  }
}

void UnregisterSyncObjects() {
  CRegistryKey objects(HKEY_LOCAL_MACHINE, kSyncObjectsKey, false, false);
  if (!objects.IsOpen()) {
    return;
  }
  for (LPCWSTR object : kSyncObjects) {
    // Only the three object subkeys are deleted; the Objects key itself stays.
    objects.DeleteSubKey(object, false);
  }
}

bool IsNewMenuRegistered() {
  const CStringLean classId(kNewMenuClassId);
  // Both keys must exist; the NewMenu key is looked up only when the class key is found.
  return KeyExists(HKEY_CLASSES_ROOT, CStringLean(u"CLSID\\") + classId) &&
         KeyExists(HKEY_LOCAL_MACHINE, CStringLean(u"SOFTWARE\\Microsoft\\Shell\\Extensions\\NewMenu\\") + classId);
}

bool RegisterNewMenu() { return CallNewMenuRegistration(u"DllRegisterServer"); }
bool UnregisterNewMenu() { return CallNewMenuRegistration(u"DllUnregisterServer"); }
