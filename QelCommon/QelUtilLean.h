#pragma once
// Ids for new records, file versions, the installation folder, files and folders, and a few
// decisions about the device (old system, high-resolution screen, dark toolbar). Nothing here
// reports an error beyond its result: a missing file, version, key or value gives false, zero
// versions or a null string.

#include "QelCommon/StringLean.h"
#include "wince/Display.h"
#include "wince/FileVersion.h"
#include "wince/HResult.h"

// A file's version as the program shows it.
struct QelFileVersion {
  int major;
  int minor;
  int build;
};

class CQelUtilLean {
 public:
  CQelUtilLean() = delete;

  // A new id: the prefix, then "-" and four lower-case hexadecimal numbers without leading zeros
  // joined by "-": the high and low halves of the current UTC file time, the process's id counter
  // (0 for the first id, then counting up) and the tick count. The text is allocated with
  // CStringLean::AllocBuffer and owned by the caller (CStringLean(text, true) adopts it); null
  // for a null prefix.
  static LPWSTR CreateOwnGUID(LPCWSTR prefix);
  // CreateOwnGUID("CE") as a string: the id of every new activity and reference item.
  static CStringLean CreateGUID();

  // The file's fixed version information; S_OK, or the last error as an HRESULT (E_FAIL without
  // one).
  static HRESULT ReadFixedFileInfo(LPCWSTR filePath, VS_FIXEDFILEINFO* info);
  // Major, minor and build of the file's version; all 0 when it cannot be read.
  static QelFileVersion GetFileVersion(LPCWSTR filePath);
};

// The installation folder (HKEY_LOCAL_MACHINE "SOFTWARE\Quellorax" "InstallPath") ending in a
// backslash ("\" when the value is missing or empty); a null string when the key is missing.
CStringLean GetInstallPath();

// The module's full file path; a null string when it cannot be had.
CStringLean GetModuleFileNameText(HMODULE module);

// The compiler's build date ("Jun 19 2011") as the long date of the session's locale; any text
// that is not such a date comes back as it is.
CStringLean GetBuildDateText(const char* buildDate);

// True when the path names an existing file (not a folder).
bool FileExists(LPCWSTR path);
// True when the path names an existing folder, empty or not.
bool DirectoryExists(LPCWSTR path);
// Creates every missing level of a folder path; true when all levels exist afterwards. The first
// level (the first two after a leading "\\") is taken as existing; a single leading backslash is
// dropped, the device reading the rest from the root. Stops at the first level that can be
// neither found nor created and creates nothing deeper.
bool CreateDirectoryPath(LPCWSTR path);

// True on a system older than version 5.
bool IsOldOsVersion();

// Remembers whether the window's screen has more than 130 dots per inch horizontally.
void DetectHighDpi(HWND window);
bool IsHighDpi();

// Remembers whether the toolbar takes its dark style: when the active caption's colour is grey
// (equal red, green and blue), unless HKEY_LOCAL_MACHINE "SOFTWARE\Quellorax\QelDev"
// "UseDarkToolbar" says 1 (always) or 2 (never).
void DetectDarkToolbar();
bool UseDarkToolbarStyle();
