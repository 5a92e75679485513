/*
 * Implements the file calls over the Linux file system. FindFirstFileW splits the pattern at its
 * last separator: a name with wildcards lists the folder through MatchingEntries and Matches, and
 * any other name goes to NamedEntry. Both fill entries from stat with FillEntry. The list is kept
 * in a FileSearch registered as a handle, from which FindNextFileW takes the rest. MissingError
 * and MissingFileError turn errno into device error codes.
 */
#include "wince/Files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "wince/DevicePath.h"
#include "wince/FileSearch.h"

namespace {

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr LONGLONG kUnixEpochAsFileTime = 116444736000000000LL;
constexpr LONGLONG kIntervalsPerSecond = 10000000LL;

// With tv_sec 0 and tv_nsec 0 the result is 116444736000000000, split into low and high DWORDs; a
// time before 1601 clamps to 0.
FILETIME ToFileTime(const timespec& time) {
  const LONGLONG intervals =
      kUnixEpochAsFileTime + time.tv_sec * kIntervalsPerSecond + time.tv_nsec / 100;
  const auto value = static_cast<ULONGLONG>(std::max<LONGLONG>(intervals, 0));
  return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Files get ARCHIVE, never NORMAL. A missing owner write bit adds READONLY, and a leading dot in
// the name adds HIDDEN.
DWORD AttributesOf(const struct stat& status, std::u16string_view name) {
  DWORD attributes = S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (!(status.st_mode & S_IWUSR)) {
    attributes |= FILE_ATTRIBUTE_READONLY;
  }
  if (!name.empty() && name.front() == u'.') {
    attributes |= FILE_ATTRIBUTE_HIDDEN;
  }
  return attributes;
}

// The error for a path that could not be reached: a missing file, or a missing folder on the way.
DWORD MissingError(int error) {
  return error == ENOENT                       ? ERROR_FILE_NOT_FOUND
         : error == ENOTDIR                    ? ERROR_PATH_NOT_FOUND
         : (error == EACCES || error == EPERM) ? ERROR_ACCESS_DENIED
                                               : ERROR_FILE_NOT_FOUND;
}

// ENOENT becomes ERROR_PATH_NOT_FOUND when the parent folder is not there, and
// ERROR_FILE_NOT_FOUND otherwise.
DWORD MissingFileError(int error, const std::filesystem::path& file) {
  std::error_code ignored;
  if (error == ENOENT && !std::filesystem::is_directory(file.parent_path(), ignored)) {
    return ERROR_PATH_NOT_FOUND;
  }
  return MissingError(error);
}

// Fills a find entry from the file's status; false when the file cannot be read or its name
// does not fit the entry.
bool FillEntry(const std::filesystem::path& file, std::u16string_view name,
               WIN32_FIND_DATAW& entry) {
  // Refusing MAX_PATH characters or more leaves room for the terminating zero, which the entry
  // zeroed below supplies after the copy.
  if (name.size() >= MAX_PATH) {
    errno = ENAMETOOLONG;
    return false;
  }
  struct stat status {};
  if (stat(file.c_str(), &status) != 0) {
    return false;
  }
  entry = WIN32_FIND_DATAW{};
  entry.dwFileAttributes = AttributesOf(status, name);
  entry.ftCreationTime = ToFileTime(status.st_ctim);
  entry.ftLastAccessTime = ToFileTime(status.st_atim);
  entry.ftLastWriteTime = ToFileTime(status.st_mtim);
  // Folders report size 0; the 64-bit size is split into its high and low halves.
  const auto size = static_cast<ULONGLONG>(S_ISDIR(status.st_mode) ? 0 : status.st_size);
  entry.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  entry.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  std::copy(name.begin(), name.end(), entry.cFileName);
  return true;
}

bool HasWildcard(std::u16string_view name) {
  return name.find_first_of(u"*?") != std::u16string_view::npos;
}

// The device's wildcard match: '*' any run of characters, '?' one character.
bool Matches(std::u16string_view pattern, std::u16string_view name) {
  // p and n walk the pattern and the name. starAt remembers the last '*', and resumeAt is the name
  // position that star currently covers up to.
  size_t p = 0, n = 0, starAt = std::u16string_view::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starAt = p++;
      resumeAt = n;
    } else if (starAt != std::u16string_view::npos) {
      // A mismatch after a '*' lets the star take one more name character and retries from just
      // after it. With "a*c" and "abcd", the star grows until n passes the end, p stops at the
      // 'c', and the match fails.
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  // Trailing stars may match nothing, so "ab*" matches "ab".
  while (p < pattern.size() && pattern[p] == u'*') {
    ++p;
  }
  return p == pattern.size();
}

// The entries of `folder` whose names match `pattern`, in name order.
std::vector<WIN32_FIND_DATAW> MatchingEntries(const std::filesystem::path& folder,
                                              std::u16string_view pattern, DWORD& error) {
  // Without this, "*.*" would need a dot and would skip names such as "README".
  if (pattern == u"*.*") {
    pattern = u"*";
  }
  std::error_code listing;
  // A folder that cannot be listed, whether missing or not, reports ERROR_PATH_NOT_FOUND.
  std::filesystem::directory_iterator entries(folder, listing);
  if (listing) {
    error = ERROR_PATH_NOT_FOUND;
    return {};
  }
  std::vector<std::pair<std::u16string, std::filesystem::path>> found;
  for (const auto& entry : entries) {
    std::u16string name = qel::WidePathText(entry.path().filename());
    if (Matches(pattern, name)) {
      found.emplace_back(std::move(name), entry.path());
    }
  }
  // Sorting the pairs orders them by the UTF-16 name, code unit by code unit.
  std::sort(found.begin(), found.end());
  std::vector<WIN32_FIND_DATAW> matching;
  for (const auto& [name, path] : found) {
    WIN32_FIND_DATAW entry;
    // An entry whose status cannot be read or whose name is too long is left out without an error.
    if (FillEntry(path, name, entry)) {
      matching.push_back(entry);
    }
  }
  error = matching.empty() ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
  return matching;
}

// The one entry a pattern without wildcards names.
std::vector<WIN32_FIND_DATAW> NamedEntry(std::u16string_view pattern, std::u16string_view name,
                                         DWORD& error) {
  const std::filesystem::path file = qel::ResolveDeviceFile(pattern);
  WIN32_FIND_DATAW entry;
  // A pattern that ends in a separator names no file.
  if (name.empty()) {
    error = ERROR_FILE_NOT_FOUND;
    return {};
  }
  // errno still holds FillEntry's failure (ENAMETOOLONG or stat's error) when MissingFileError
  // reads it.
  if (!FillEntry(file, name, entry)) {
    error = MissingFileError(errno, file);
    return {};
  }
  error = ERROR_SUCCESS;
  return {entry};
}

}  // namespace

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
  const std::filesystem::path folder = qel::ToLinuxPath(qel::WideView(path));
  if (folder.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // The mode is narrowed by the process umask.
  if (mkdir(folder.c_str(), 0777) == 0) {
    return TRUE;
  }
  const int error = errno;
  SetLastError(error == EEXIST                         ? ERROR_ALREADY_EXISTS
               : (error == ENOENT || error == ENOTDIR) ? ERROR_PATH_NOT_FOUND
               : error == ENOSPC                       ? ERROR_DISK_FULL
               : error == ENAMETOOLONG                 ? ERROR_INVALID_NAME
                                                       : ERROR_ACCESS_DENIED);
  return FALSE;
}

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::u16string_view text(pattern);
  // Finds the last separator of either kind, or npos when the pattern has none.
  const size_t separator = [&] {
    for (size_t i = text.size(); i > 0; --i) {
      if (IsSeparator(text[i - 1])) {
        return i - 1;
      }
    }
    return std::u16string_view::npos;
  }();
  const std::u16string_view name =
      separator == std::u16string_view::npos ? text : text.substr(separator + 1);
  DWORD error = ERROR_SUCCESS;
  std::vector<WIN32_FIND_DATAW> entries;
  if (HasWildcard(name)) {
    const std::u16string_view folder =
        separator == std::u16string_view::npos ? std::u16string_view() : text.substr(0, separator);
    // With no folder part, as in "*.txt" or "\*", the search lists "/".
    entries = MatchingEntries(
        folder.empty() ? std::filesystem::path("/") : qel::ToLinuxPath(folder), name, error);
  } else {
    entries = NamedEntry(text, name, error);
  }
  if (entries.empty()) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  // The first entry is consumed here, so the first FindNextFileW call returns the second one.
  auto search = std::make_unique<qel::FileSearch>(std::move(entries));
  search->Next(*data);
  return qel::RegisterHandle(std::move(search));
}

BOOL FindNextFileW(HANDLE search, LPWIN32_FIND_DATAW data) {
  // Returns FALSE when HandleObject finds no FileSearch behind the handle.
  auto* found = qel::HandleObject<qel::FileSearch>(search);
  if (!found) {
    return FALSE;
  }
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!found->Next(*data)) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return TRUE;
}

BOOL FindClose(HANDLE search) {
  // Only search handles reach CloseHandle; any other handle fails here without being closed.
  if (!qel::HandleObject<qel::FileSearch>(search)) {
    return FALSE;
  }
  return CloseHandle(search);
}

DWORD GetFileAttributesW(LPCWSTR path) {
  const std::u16string_view text = qel::WideView(path);
  const std::filesystem::path file = qel::ResolveDeviceFile(text);
  struct stat status {};
  if (file.empty() || stat(file.c_str(), &status) != 0) {
    SetLastError(file.empty() ? ERROR_PATH_NOT_FOUND : MissingFileError(errno, file));
    return INVALID_FILE_ATTRIBUTES;
  }
  // The hidden flag depends on the last path component exactly as written.
  const size_t separator = text.find_last_of(u"\\/");
  const std::u16string_view name =
      separator == std::u16string_view::npos ? text : text.substr(separator + 1);
  return AttributesOf(status, name);
}
