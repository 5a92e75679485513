/*
 * Reads a module's logging settings from its HKEY_CURRENT_USER key through OpenKey, which opens
 * the key read-only and reads DWORD values, giving 0 for any value that is absent or has the wrong
 * type or size. Read keeps the defaults when the key cannot be opened. Once the key exists it
 * clears all levels, and each nonzero Level value then adds its level bits.
 */
#include "extensions/QelDevLog/LogSettings.h"

#include <string>

#include "QelCommon/LogLibrary.h"
#include "wince/Registry.h"

namespace qel::devlog {

namespace {

// An open registry key, closed when it goes out of scope; Open leaves it closed when the key
// is missing (nothing is created).
class OpenKey {
 public:
  OpenKey(HKEY root, const std::u16string& path) {
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key_) != ERROR_SUCCESS) {
      key_ = nullptr;
    }
  }
  ~OpenKey() {
    if (key_) {
      RegCloseKey(key_);
    }
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;

  bool IsOpen() const { return key_ != nullptr; }

  DWORD ReadDword(LPCWSTR name) const {
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LONG result =
        RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    // A value of another type or size counts as absent, so a string value never turns a level on.
    return result == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value) ? value : 0;
  }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

LogSettings LogSettings::Read(std::u16string_view module) {
  LogSettings settings;
  const OpenKey key(HKEY_CURRENT_USER,
                    u"SOFTWARE\\Quellorax\\" + std::u16string(module) + u"\\Logging");
  if (module.empty() || !key.IsOpen()) {
    return settings;
  }
  // With the key present and Enabled at 0, nothing is written, but MaxFileSize is still kept.
  settings.levels_ = 0;
  settings.maxFileSize_ = key.ReadDword(u"MaxFileSize");
  if (key.ReadDword(u"Enabled") == 0) {
    return settings;
  }
  const struct {
    LPCWSTR name;
    DWORD levels;
  } categories[] = {
      {u"LevelProtocol", kLogStartStop},  {u"LevelErrors", kLogFailure},
      {u"LevelWarnings", kLogUnexpected}, {u"LevelInfo", kLogProgress},
      {u"LevelVerbose", kLogVerbose},     {u"LevelEnterLeave", kLogArguments | kLogResults},
  };
  for (const auto& category : categories) {
    if (key.ReadDword(category.name) != 0) {
      settings.levels_ |= category.levels;
    }
  }
  // LevelEnterLeave adds the argument and result bits and also switches on the entry and exit
  // lines.
  settings.enterLeave_ = key.ReadDword(u"LevelEnterLeave") != 0;
  return settings;
}

DWORD LogSettings::ReadChangeCounter() {
  const OpenKey key(HKEY_CURRENT_USER, u"SOFTWARE\\Quellorax");
  return key.IsOpen() ? key.ReadDword(u"LogChangeCounter") : 0;
}

}  // namespace qel::devlog
