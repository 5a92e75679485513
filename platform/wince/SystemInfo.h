#pragma once
// What the program asks about the system: the operating-system version and the owner's name.
//
// GetVersionExW reports version 5.2 (build 0) on the CE platform, the version of a late device:
// the program treats versions below 5 as old systems (no "New" menu extension there).

#include <string>

#include "wince/WinCETypes.h"

#define VER_PLATFORM_WIN32_CE 3

struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;  // set by the caller to sizeof(OSVERSIONINFOW)
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
using LPOSVERSIONINFOW = OSVERSIONINFOW*;

// FALSE with ERROR_INVALID_PARAMETER for null, ERROR_INSUFFICIENT_BUFFER when the size field is
// smaller than the structure.
BOOL GetVersionExW(LPOSVERSIONINFOW info);

namespace qel {

// The name of the Linux account running the program: the full name of its account entry (the
// first comma-separated field of the GECOS field), else the login name, else $USER / $LOGNAME.
// A new registry records it as the device owner's name.
std::u16string AccountOwnerName();

}  // namespace qel
