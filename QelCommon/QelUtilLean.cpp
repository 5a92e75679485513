#include "QelCommon/QelUtilLean.h"

#include <atomic>
#include <vector>

#include "QelCommon/DateTimeLean.h"
#include "QelCommon/LogSite.h"
#include "QelCommon/RegistryKey.h"
#include "QelCommon/StringTokenizerLean.h"
#include "wince/Files.h"
#include "wince/Modules.h"
#include "wince/SystemInfo.h"
#include "wince/Time.h"
#include "wince/WideFormat.h"
#include "wince/WideText.h"

namespace {

// Read and written by the user-interface thread; atomic so that a stray reader elsewhere is safe.
std::atomic<DWORD> idCounter{0};
std::atomic<bool> highDpi{false};
std::atomic<bool> darkToolbar{false};

constexpr int kHighDpiAbove = 130;
constexpr DWORD kDarkToolbarOn = 1;
constexpr DWORD kDarkToolbarOff = 2;
// Four groups of at most eight digits, each after a hyphen.
constexpr int kIdNumbersLength = 4 * 9;

bool EndsWithBackslash(const CStringLean& text) {
  return text.GetLength() > 0 && text.GetBuffer()[text.GetLength() - 1] == u'\\';
}

// The compiler's date text in wide characters: its characters are ASCII, and any other byte is
// taken as the Latin-1 character of that code, as the device's Western code page reads it.
CStringLean WidenBuildDate(const char* text) {
  std::u16string wide;
  for (const char* c = text; *c; ++c) {
    wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
  }
  return CStringLean(wide.c_str());
}

// 1 to 12 for "Jan" to "Dec" (exact), else 0.
int MonthOfAbbreviation(const CStringLean& name) {
  static constexpr LPCWSTR kMonths[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                        u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  for (int month = 1; month <= 12; ++month) {
    if (name == kMonths[month - 1]) {
      return month;
    }
  }
  return 0;
}

bool IsGrey(COLORREF colour) {
  const DWORD red = colour & 0xFF;
  const DWORD green = (colour >> 8) & 0xFF;
  const DWORD blue = (colour >> 16) & 0xFF;
  return red == green && green == blue;
}

}  // namespace

LPWSTR CQelUtilLean::CreateOwnGUID(LPCWSTR prefix) {
  LogEnter("CQelUtilLean::CreateOwnGUID");
  if (!prefix) {
    LogLeave("CQelUtilLean::CreateOwnGUID");
    return nullptr;
  }
  SYSTEMTIME now{};
  GetSystemTime(&now);
  FILETIME time{};
  SystemTimeToFileTime(&now, &time);
  const DWORD counter = idCounter.fetch_add(1);
  const int length = static_cast<int>(wcslen(prefix)) + kIdNumbersLength;
  WCHAR* id = CStringLean::AllocBuffer(length);
  _snwprintf(id, static_cast<size_t>(length) + 1, u"%s-%x-%x-%x-%x", prefix, time.dwHighDateTime,
             time.dwLowDateTime, counter, GetTickCount());
  LogLeave("CQelUtilLean::CreateOwnGUID");
  return id;
}

CStringLean CQelUtilLean::CreateGUID() {
  LogEnter("CQelUtilLean::CreateGUID");
  CStringLean guid(CreateOwnGUID(u"CE"), true);
  QEL_LOG_SITE("CQelUtilLean::CreateGUID", kLogResults).Write(u"Guid = %s", LogText(guid));
  LogLeave("CQelUtilLean::CreateGUID");
  return guid;
}

HRESULT CQelUtilLean::ReadFixedFileInfo(LPCWSTR filePath, VS_FIXEDFILEINFO* info) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(filePath, &handle);
  if (size > 0 && info) {
    std::vector<BYTE> block(size);
    LPVOID fixed = nullptr;
    UINT fixedLength = 0;
    if (GetFileVersionInfoW(filePath, handle, size, block.data()) &&
        VerQueryValueW(block.data(), u"\\", &fixed, &fixedLength) &&
        fixedLength >= sizeof(VS_FIXEDFILEINFO)) {
      *info = *static_cast<const VS_FIXEDFILEINFO*>(fixed);
      return S_OK;
    }
  }
  const LONG error = static_cast<LONG>(GetLastError());
  if (error > 0) {
    return HRESULT_FROM_WIN32(static_cast<DWORD>(error));
  }
  return error < 0 ? error : E_FAIL;
}

QelFileVersion CQelUtilLean::GetFileVersion(LPCWSTR filePath) {
  VS_FIXEDFILEINFO info{};
  if (FAILED(ReadFixedFileInfo(filePath, &info))) {
    return {0, 0, 0};
  }
  return {static_cast<int>(info.dwFileVersionMS >> 16),
          static_cast<int>(info.dwFileVersionMS & 0xFFFF),
          static_cast<int>(info.dwFileVersionLS & 0xFFFF)};
}

CStringLean GetInstallPath() {
  CRegistryKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax", false, true);
  if (!key.IsOpen()) {
    return CStringLean();
  }
  CStringLean folder = key.ReadString(u"InstallPath");
  if (!EndsWithBackslash(folder)) {
    folder.Append(CStringLean(u"\\"));
  }
  return folder;
}

CStringLean GetModuleFileNameText(HMODULE module) {
  // Linux paths may be longer than the device's MAX_PATH: grow until the whole path fits.
  std::vector<WCHAR> buffer(MAX_PATH);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = GetModuleFileNameW(module, buffer.data(), size);
    if (length == 0) {
      return CStringLean();
    }
    if (length < size) {
      return CStringLean(buffer.data());
    }
    buffer.resize(buffer.size() * 2);
  }
}

CStringLean GetBuildDateText(const char* buildDate) {
  if (!buildDate) {
    return CStringLean();
  }
  const CStringLean text = WidenBuildDate(buildDate);
  CStringTokenizerLean scanner(text.GetBuffer());
  CStringArrayLean parts;
  scanner.Split(parts, u" \t\n", true, true);
  if (parts.GetCount() != 3) {
    return text;
  }
  const LONG day = parts.GetAt(1).ToInt();
  const LONG year = parts.GetAt(2).ToInt();
  SYSTEMTIME date{};
  date.wMonth = static_cast<WORD>(MonthOfAbbreviation(parts.GetAt(0)));
  date.wDay = static_cast<WORD>(day);
  date.wYear = static_cast<WORD>(year);
  FILETIME time{};
  // A month, day or year that makes no date: the text as it came.
  if (day != date.wDay || year != date.wYear || !SystemTimeToFileTime(&date, &time)) {
    return text;
  }
  return FormatDate(time, true, kDateStyleLong);
}

bool FileExists(LPCWSTR path) {
  WIN32_FIND_DATAW data{};
  const HANDLE search = FindFirstFileW(path, &data);
  if (search == INVALID_HANDLE_VALUE) {
    return false;
  }
  FindClose(search);
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(LPCWSTR path) {
  // Asking for the folder's own attributes, not for an entry inside it: the device lists neither
  // "." nor "..", so a search for "folder\*" finds nothing in an empty folder.
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateDirectoryPath(LPCWSTR path) {
  CStringTokenizerLean scanner(path);
  CStringLean built(u"");
  int levelsTakenAsExisting = 1;
  // A failed match of "\\" consumes a single leading backslash: the rest is read from the root.
  if (scanner.Expect(u"\\\\", false)) {
    built = CStringLean(u"\\\\");
    levelsTakenAsExisting = 2;
  }
  CStringLean component;
  for (int level = 0; scanner.ReadUntil(component, u'\\'); ++level) {
    built.Append(component);
    if (level >= levelsTakenAsExisting && !DirectoryExists(built.GetBuffer()) &&
        !CreateDirectoryW(built.GetBuffer(), nullptr)) {
      return false;
    }
    built.Append(CStringLean(u"\\"));
  }
  return true;
}

bool IsOldOsVersion() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  return GetVersionExW(&info) && info.dwMajorVersion < 5;
}

void DetectHighDpi(HWND window) {
  const HDC dc = GetDC(window);
  highDpi = GetDeviceCaps(dc, LOGPIXELSX) > kHighDpiAbove;
  ReleaseDC(window, dc);
}

bool IsHighDpi() { return highDpi; }

void DetectDarkToolbar() {
  bool dark = IsGrey(GetSysColor(COLOR_ACTIVECAPTION | SYS_COLOR_INDEX_FLAG));
  CRegistryKey settings(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\QelDev", false, false);
  if (settings.IsOpen()) {
    const DWORD choice = settings.ReadDword(u"UseDarkToolbar", 0);
    if (choice == kDarkToolbarOn) {
      dark = true;
    } else if (choice == kDarkToolbarOff) {
      dark = false;
    }
  }
  darkToolbar = dark;
}

bool UseDarkToolbarStyle() { return darkToolbar; }
