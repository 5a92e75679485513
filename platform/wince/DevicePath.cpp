/*
 * Converts between the device's backslash paths and Linux paths and finds the running program's
 * folder. ToLinuxPath builds a rooted text separated by '/', and PathFromWideText turns it into a
 * path through QFile::encodeName; ToDevicePath goes back through QFile::decodeName.
 * ResolveDeviceFile adds the library renaming on top of ToLinuxPath, which needs InstallFolder,
 * itself derived from ProgramFile.
 */
#include "wince/DevicePath.h"

#include <QFile>
#include <QString>
#include <system_error>

#include "wince/WideQString.h"

namespace qel {

namespace {

constexpr char16_t kDeviceSeparator = u'\\';

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool EndsWithDll(std::u16string_view name) {
  // A bare ".dll" has no name before the suffix and does not count; the suffix is compared
  // regardless of case.
  if (name.size() <= 4) {
    return false;
  }
  std::u16string_view suffix = name.substr(name.size() - 4);
  return WideToQString(suffix).compare(u".dll", Qt::CaseInsensitive) == 0;
}

}  // namespace

std::filesystem::path PathFromWideText(std::u16string_view text) {
  const QByteArray bytes =
      QFile::encodeName(WideToQString(text));
  return std::filesystem::path(bytes.toStdString());
}

std::u16string WidePathText(const std::filesystem::path& path) {
  const QString text = QFile::decodeName(QByteArray::fromStdString(path.native()));
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<size_t>(text.size()));
}

std::u16string_view WideView(LPCWSTR text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

std::filesystem::path ToLinuxPath(std::u16string_view devicePath) {
  if (devicePath.empty()) {
    return {};
  }
  // Always from the root: the device read a path without a leading backslash from the root too.
  std::u16string result(1, u'/');
  result.reserve(devicePath.size() + 1);
  for (char16_t c : devicePath) {
    if (!IsSeparator(c)) {
      result.push_back(c);
    } else if (result.back() != u'/') {
      result.push_back(u'/');
    }
  }
  return PathFromWideText(result);
}

std::u16string ToDevicePath(const std::filesystem::path& linuxPath) {
  if (linuxPath.empty()) {
    return {};
  }
  std::error_code ignored;
  // When absolute fails it comes back empty, and the path is then written as given.
  std::filesystem::path absolute = std::filesystem::absolute(linuxPath, ignored);
  std::u16string device = WidePathText(absolute.empty() ? linuxPath : absolute);
  for (char16_t& c : device) {
    if (c == u'/') {
      c = kDeviceSeparator;
    }
  }
  return device;
}

std::filesystem::path ResolveDeviceFile(std::u16string_view devicePath) {
  std::filesystem::path path = ToLinuxPath(devicePath);
  const std::u16string name = WidePathText(path.filename());
  // The folder is normalized lexically and compared with the canonical install folder; with
  // Net.dll directly in it, the path becomes libNet.so in that same folder.
  if (!EndsWithDll(name) || path.parent_path().lexically_normal() != InstallFolder()) {
    return path;
  }
  std::u16string library = u"lib" + name.substr(0, name.size() - 4) + u".so";
  return path.parent_path() / PathFromWideText(library);
}

std::filesystem::path ProgramFile() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // Empty when the link cannot be read; InstallFolder then works from an empty folder.
  return error ? std::filesystem::path() : program;
}

std::filesystem::path InstallFolder() {
  std::filesystem::path folder = ProgramFile().parent_path();
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::canonical(folder, error);
  // canonical resolves symbolic links; where it fails, the unresolved folder is used.
  return error ? folder : resolved;
}

std::u16string InstallFolderDevicePath() {
  std::u16string folder = ToDevicePath(InstallFolder());
  // Ensures the trailing backslash, so an empty folder comes back as a lone backslash.
  if (folder.empty() || folder.back() != kDeviceSeparator) {
    folder.push_back(kDeviceSeparator);
  }
  return folder;
}

}  // namespace qel
