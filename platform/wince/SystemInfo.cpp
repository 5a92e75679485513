/*
 * Answers the version query with fixed numbers and builds the account owner's name.
 * ReadAccountNames looks up the current user's password entry in a scratch buffer that grows as
 * needed. AccountOwnerName then tries the full name, then the login name, then the USER and
 * LOGNAME variables, and converts the chosen text to UTF-16 with ToWide.
 */
#include "wince/SystemInfo.h"

#include <pwd.h>
#include <unistd.h>

#include <QString>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr DWORD kMajorVersion = 5;
constexpr DWORD kMinorVersion = 2;

std::u16string ToWide(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<size_t>(text.size()));
}

// The account entry's full name and login name; both empty when the account has no entry.
struct AccountNames {
  QString fullName;
  QString login;
};

AccountNames ReadAccountNames() {
  // sysconf may answer -1 when it has no size to suggest; the buffer then starts at 16384 bytes.
  long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // ERANGE means the entry's strings did not fit. The buffer then doubles, 16384 to 32768 and so
  // on, and the last attempt is made with 1 MiB, whatever its result.
  while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  // found stays null both when the account has no entry and when every attempt failed, so both
  // cases give two empty names.
  if (!found) {
    return {};
  }
  const QString gecos = QString::fromLocal8Bit(found->pw_gecos ? found->pw_gecos : "");
  // Only the text before the first comma counts, trimmed: "Full Name,Office,," gives "Full Name".
  return {gecos.section(u',', 0, 0).trimmed(), QString::fromLocal8Bit(found->pw_name)};
}

}  // namespace

BOOL GetVersionExW(LPOSVERSIONINFOW info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The size field must cover the whole structure, szCSDVersion included, before any field is
  // written.
  if (info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->dwMajorVersion = kMajorVersion;
  info->dwMinorVersion = kMinorVersion;
  info->dwBuildNumber = 0;
  info->dwPlatformId = VER_PLATFORM_WIN32_CE;
  std::memset(info->szCSDVersion, 0, sizeof(info->szCSDVersion));
  return TRUE;
}

namespace qel {

std::u16string AccountOwnerName() {
  const AccountNames names = ReadAccountNames();
  if (!names.fullName.isEmpty()) {
    return ToWide(names.fullName);
  }
  if (!names.login.isEmpty()) {
    return ToWide(names.login);
  }
  for (const char* variable : {"USER", "LOGNAME"}) {
    if (const char* value = std::getenv(variable); value && *value) {
      return ToWide(QString::fromLocal8Bit(value));
    }
  }
  return {};
}

}  // namespace qel
