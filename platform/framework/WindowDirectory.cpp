#include "framework/WindowDirectory.h"

#include <fcntl.h>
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
// and asked to. It is judged and its mode set to 0700 through a descriptor of the folder itself,
// so that what is changed is what was judged. A link is followed only when asked: the runtime
// folder the session names may be one; the one in the temporary folder that all users share, and
// the window directory in either, never are (another user could plant one there, pointing at a
// folder of this user's).
bool MakePrivate(const std::filesystem::path& folder, bool create, bool followLink) {
  if (create && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return false;
  }
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
  if (descriptor < 0) {
    return false;
  }
  struct stat info {};
  const bool own = ::fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
  const bool usable = own && ((info.st_mode & 0777) == 0700 || ::fchmod(descriptor, 0700) == 0);
  ::close(descriptor);
  return usable;
}

// The runtime folder the session names, if any.
QString SessionRuntimeFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return runtime.startsWith(u'/') ? runtime : QString();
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
  const QString runtime = SessionRuntimeFolder();
  if (!runtime.isEmpty()) {
    return runtime.toStdString();
  }
  // Where Qt and the desktop's other programs put it without the variable.
  return (QDir::tempPath() + QStringLiteral("/runtime-") + UserName()).toStdString();
}

std::filesystem::path WindowDirectory::Folder(bool create) {
  // A runtime folder that another user made (in a temporary folder all users share) could let
  // that user see, take or answer for the program's windows: it is not used.
  const std::filesystem::path runtime = RuntimeFolder();
  if (!MakePrivate(runtime, create, !SessionRuntimeFolder().isEmpty())) {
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
