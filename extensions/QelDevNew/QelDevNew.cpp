// The registration functions of the shell "New" menu extension. The extension counts as
// registered when both its class key (HKEY_CLASSES_ROOT "CLSID\{...}") and its entry among the
// "New" menu extensions (HKEY_LOCAL_MACHINE "SOFTWARE\Microsoft\Shell\Extensions\NewMenu\{...}")
// exist; DllRegisterServer writes both, DllUnregisterServer removes both.

#include <string>

#include "wince/HResult.h"
#include "wince/Registry.h"

#define QEL_NEW_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The extension's class identifier; the program tests for the keys named after it.
constexpr WCHAR kClassId[] = u"{6F3C2A51-8E4B-4D7A-9C15-2B7E0D4A9F31}";
constexpr WCHAR kDescription[] = u"Quellorax";

std::u16string ClassKeyPath() { return std::u16string(u"CLSID\\") + kClassId; }
std::u16string NewMenuKeyPath() { return std::u16string(u"SOFTWARE\\Microsoft\\Shell\\Extensions\\NewMenu\\") + kClassId; }

// Creates the key and gives it the extension's description as its default value.
HRESULT WriteKey(HKEY root, const std::u16string& path) {
  HKEY key = nullptr;
  LONG result = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr);
  if (result != ERROR_SUCCESS) {
    return HRESULT_FROM_WIN32(static_cast<DWORD>(result));
  }
  const std::u16string text(kDescription);
  result = RegSetValueExW(key, u"", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
  return HRESULT_FROM_WIN32(static_cast<DWORD>(result));
}

// A key that is already gone counts as removed.
HRESULT DeleteKey(HKEY root, const std::u16string& path) {
  const LONG result = RegDeleteKeyW(root, path.c_str());
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND ? S_OK
                                                                    : HRESULT_FROM_WIN32(static_cast<DWORD>(result));
}

}  // namespace

QEL_NEW_EXPORT HRESULT DllRegisterServer() {
  const HRESULT classResult = WriteKey(HKEY_CLASSES_ROOT, ClassKeyPath());
  if (FAILED(classResult)) {
    return classResult;
  }
  return WriteKey(HKEY_LOCAL_MACHINE, NewMenuKeyPath());
}

QEL_NEW_EXPORT HRESULT DllUnregisterServer() {
  const HRESULT menuResult = DeleteKey(HKEY_LOCAL_MACHINE, NewMenuKeyPath());
  const HRESULT classResult = DeleteKey(HKEY_CLASSES_ROOT, ClassKeyPath());
  return FAILED(menuResult) ? menuResult : classResult;
}
