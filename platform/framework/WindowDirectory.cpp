#include "framework/WindowDirectory.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QStandardPaths>

#include "wince/DataFolder.h"
#include "wince/WideQString.h"

namespace qel {

namespace {

constexpr qsizetype kLongestPlainName = 64;
constexpr qsizetype kHashLength = 16;  // hexadecimal digits of the hash kept in names

QString ShortHash(const QByteArray& data) {
  return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().left(kHashLength));
}

bool IsPlainName(const QString& name) {
  if (name.isEmpty() || name.size() > kLongestPlainName || name.startsWith(u'.')) {
    return false;
  }
  for (const QChar c : name) {
    const bool plain = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'-';
    if (!plain) {
      return false;
    }
  }
  return true;
}

// The folder must be a real folder (no link) of this user that no one else may enter.
bool MakePrivate(const std::filesystem::path& folder, bool create) {
  if (create && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return false;
  }
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
    return false;
  }
  if ((info.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
    return false;
  }
  return true;
}

// The user's runtime folder does not change while the process runs; asked once (Qt makes and
// checks one in /tmp when XDG_RUNTIME_DIR is not set, and says so).
const QString& RuntimeFolder() {
  static const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return folder;
}

}  // namespace

std::filesystem::path WindowDirectory::Folder(bool create) {
  const QString& runtime = RuntimeFolder();
  if (runtime.isEmpty()) {
    return {};
  }
  std::error_code error;
  std::filesystem::path device = std::filesystem::weakly_canonical(DataFolder(), error);
  if (error) {
    device = DataFolder();
  }
  const QString name = QStringLiteral("quellorax-") + ShortHash(QByteArray::fromStdString(device.string()));
  std::filesystem::path folder = std::filesystem::path(runtime.toStdString()) / name.toStdString();
  return MakePrivate(folder, create) ? folder : std::filesystem::path();
}

QString WindowDirectory::SocketName(std::u16string_view name) {
  const QString text = WideToQString(name).toLower();
  if (IsPlainName(text)) {
    return text;
  }
  return u'#' + ShortHash(text.toUtf8());
}

QString WindowDirectory::SocketPath(std::u16string_view name, bool create) {
  const std::filesystem::path folder = Folder(create);
  if (folder.empty()) {
    return {};
  }
  const std::string path = (folder / SocketName(name).toStdString()).string();
  if (path.size() >= sizeof(sockaddr_un::sun_path)) {
    return {};
  }
  return QString::fromStdString(path);
}

void WindowDirectory::RemoveIfEmpty(const QString& socketPath) {
  const std::filesystem::path folder = std::filesystem::path(socketPath.toStdString()).parent_path();
  ::rmdir(folder.c_str());  // fails, as it should, while another window is published there
}

}  // namespace qel
