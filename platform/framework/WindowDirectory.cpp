#include "framework/WindowDirectory.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <pwd.h>

#include <QCryptographicHash>
#include <QDir>

#include <vector>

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

// The folder must be a folder of this user that no one else may enter; it is made when missing
// and asked to, and its mode is set to 0700 when it is this user's. A link is followed only when
// asked (the runtime folder may be one; the window directory in it never is).
bool MakePrivate(const std::filesystem::path& folder, bool create, bool followLink) {
  if (create && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return false;
  }
  struct stat info {};
  const int found = followLink ? ::stat(folder.c_str(), &info) : ::lstat(folder.c_str(), &info);
  if (found != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
    return false;
  }
  if ((info.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
    return false;
  }
  return true;
}

QString UserName() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name) {
    return QString::fromLocal8Bit(found->pw_name);
  }
  return QString::number(::geteuid());
}

}  // namespace

std::filesystem::path WindowDirectory::RuntimeFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.startsWith(u'/')) {
    return runtime.toStdString();
  }
  // Where Qt and the desktop's other programs put it without the variable.
  return (QDir::tempPath() + QStringLiteral("/runtime-") + UserName()).toStdString();
}

std::filesystem::path WindowDirectory::Folder(bool create) {
  // A runtime folder that another user made (in a temporary folder all users share) could let
  // that user see, take or answer for the program's windows: it is not used.
  const std::filesystem::path runtime = RuntimeFolder();
  if (!MakePrivate(runtime, create, true)) {
    return {};
  }
  std::error_code error;
  std::filesystem::path device = std::filesystem::weakly_canonical(DataFolder(), error);
  if (error) {
    device = DataFolder();
  }
  const QString name = QStringLiteral("quellorax-") + ShortHash(QByteArray::fromStdString(device.string()));
  std::filesystem::path folder = runtime / name.toStdString();
  return MakePrivate(folder, create, false) ? folder : std::filesystem::path();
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
