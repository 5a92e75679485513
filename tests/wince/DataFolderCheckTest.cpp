// Where the data folder lies and whether it can be used: the account's home folder when the
// environment names none, a folder made for its owner alone, and the folders and data files that
// are refused before anything is put into them. The program's data files are readable by their
// owner only, whatever the umask.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pwd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/ScopedVariable.h"
#include "support/TempDataFolder.h"
#include "wince/DataFolder.h"
#include "wince/DataFolderCheck.h"
#include "wince/ObjectStore.h"
#include "wince/Registry.h"
#include "wince/Synchronization.h"

namespace {

using qel::test::ScopedVariable;
using Kind = qel::FolderProblem::Kind;
namespace fs = std::filesystem;

// Sets the process umask for one scope and restores it on destruction. umask answers the previous
// mask, so one call both sets and saves it. Tests set 0 so that any owner-only mode must come from
// the code under test, not from the mask.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
  ~ScopedUmask() { umask(old_); }

 private:
  mode_t old_;
};

// Keeps the permission, setuid, setgid and sticky bits (07777) and drops the file-type bits.
// Answers 0 when stat fails.
mode_t Mode(const fs::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

// Lists only the folder's own entries, not deeper ones. Sorting makes before and after listings
// comparable whatever order the directory yields.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Variables are removed in order of precedence. QUELLORAX_HOME comes first, then an absolute
// XDG_DATA_HOME plus "Quellorax", then HOME plus ".local/share/Quellorax", and last the home
// folder recorded for the effective user's account.
TEST(DataFolderLocation, FollowsTheEnvironmentElseTheAccountsHomeFolder) {
  qel::test::TempDataFolder device;
  const passwd* account = getpwuid(geteuid());
  ASSERT_NE(account, nullptr);
  {
    ScopedVariable xdg("XDG_DATA_HOME", "/somewhere/data");
    EXPECT_EQ(qel::DataFolderLocation(), device.Path()) << "QUELLORAX_HOME first";
    // A nullptr value removes the variable for the scope, so the lookup falls through to
    // XDG_DATA_HOME.
    ScopedVariable home("QUELLORAX_HOME", nullptr);
    EXPECT_EQ(qel::DataFolderLocation(), fs::path("/somewhere/data/Quellorax"));
    ScopedVariable relative("XDG_DATA_HOME", "data");
    ScopedVariable user("HOME", "/home/ann");
    EXPECT_EQ(qel::DataFolderLocation(), fs::path("/home/ann/.local/share/Quellorax")) << "a relative one is ignored";
  }
  ScopedVariable home("QUELLORAX_HOME", nullptr);
  ScopedVariable xdg("XDG_DATA_HOME", nullptr);
  {
    ScopedVariable user("HOME", "/home/ann");
    EXPECT_EQ(qel::DataFolderLocation(), fs::path("/home/ann/.local/share/Quellorax"));
  }
  // With HOME gone as well, the home folder comes from getpwuid for the effective user id.
  ScopedVariable user("HOME", nullptr);
  EXPECT_EQ(qel::DataFolderLocation(), fs::path(account->pw_dir) / ".local/share/Quellorax")
      << "the account's home folder, never a folder shared by all users";
}

// The umask is 0, so 0700 on both new levels "a" and "b" proves the code chose the mode itself. A
// CheckDataFolder result converts to false when there is no problem.
TEST(DataFolder, MissingLevelsAreMadeForTheOwnerAloneWhateverTheUmask) {
  qel::test::TempDataFolder base;
  const fs::path folder = base.Path() / "a" / "b";
  ScopedVariable home("QUELLORAX_HOME", folder.c_str());
  ScopedUmask mask(0);
  EXPECT_EQ(qel::DataFolder(), folder);
  EXPECT_EQ(Mode(base.Path() / "a"), 0700u);
  EXPECT_EQ(Mode(folder), 0700u);
  EXPECT_FALSE(qel::CheckDataFolder(folder));
}

// Creating a registry key, an object-store database and a named mutex makes the registry file, the
// object store file and the locks folder appear. Every entry is then checked.
TEST(DataFolder, TheProgramsFilesAreReadableByTheirOwnerOnly) {
  qel::test::TempDataFolder device;
  ScopedUmask mask(0);
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Test", 0, nullptr, 0, 0, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  RegCloseKey(key);
  CEDBASEINFOEX info{};
  info.wVersion = CEDBASEINFOEX_VERSION;
  info.dwFlags = CEDB_VALIDNAME | CEDB_VALIDTYPE;
  // info is zero-initialised, so the copied 10 characters are followed by zeros within
  // szDbaseName.
  std::u16string(u"QelDevJobs").copy(info.szDbaseName, CEDB_MAXDBASENAMELEN);
  info.dwDbaseType = 1;
  ASSERT_NE(CeCreateDatabaseEx2(nullptr, &info), 0u);
  HANDLE mutex = CreateMutexW(nullptr, FALSE, u"QelDevDoc");
  ASSERT_NE(mutex, nullptr);
  CloseHandle(mutex);

  // Walks recursively, so entries inside "locks" are checked for group and other bits too.
  for (const auto& entry : fs::recursive_directory_iterator(device.Path())) {
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(Mode(entry.path()) & 077, 0u) << "open to nobody else";
  }
  EXPECT_EQ(Mode(device.Path() / "registry.sqlite3"), 0600u);
  EXPECT_EQ(Mode(device.Path() / "objectstore.sqlite3"), 0600u);
  EXPECT_EQ(Mode(device.Path() / "locks"), 0700u);
}

// Permission bits do not stop the superuser, and only the superuser gives a folder away.
enum class Runs { kAlways, kAsSuperuser, kAsUser };

// make prepares the condition under a fresh base folder and answers the path to hand to
// CheckDataFolder. runs says whether the case applies to the current user.
struct FolderCase {
  const char* what;
  std::function<fs::path(const fs::path& base)> make;  // answers the folder to check
  Kind kind;
  Runs runs = Runs::kAlways;
};

TEST(CheckDataFolder, RefusesWhatCannotServeAsThisUsersDataFolderAndChangesNothing) {
  const bool superuser = geteuid() == 0;
  const std::vector<FolderCase> cases = {
      {"a usable folder", [](const fs::path& base) { return base; }, Kind::kNone},
      {"a missing folder is made",
       [](const fs::path& base) { return base / "new" / "Quellorax"; }, Kind::kNone},
      {"a trial file left by a start killed during its trial, under this process's id",
       [](const fs::path& base) {
         // A trial file under this process's own id is left by an interrupted start. The check
         // must still answer kNone.
         std::ofstream(base / (".write-trial-" + std::to_string(::getpid()))).flush();
         return base;
       },
       Kind::kNone},
      {"a file in its place",
       [](const fs::path& base) {
         std::ofstream(base / "notes") << "mine";
         return base / "notes";
       },
       Kind::kNotAFolder},
      {"a file in the place of a level above",
       [](const fs::path& base) {
         // Because "notes" is a file, the folder below it is refused as kNotAFolder rather than as
         // a folder that cannot be created.
         std::ofstream(base / "notes") << "mine";
         return base / "notes" / "Quellorax";
       },
       Kind::kNotAFolder},
      {"writable by everybody",
       [](const fs::path& base) {
         // fs::perms::all is 0777, so group and others may write.
         fs::permissions(base, fs::perms::all);
         return base;
       },
       Kind::kOpenToOthers},
      {"writable by the group",
       [](const fs::path& base) {
         fs::permissions(base, fs::perms::owner_all | fs::perms::group_all);
         return base;
       },
       Kind::kOpenToOthers},
      {"belongs to another user",
       [](const fs::path& base) {
         // Hands the folder to uid and gid 65534, which differ from the superuser's 0. Only the
         // superuser can make this change, hence kAsSuperuser.
         EXPECT_EQ(::chown(base.c_str(), 65534, 65534), 0);
         return base;
       },
       Kind::kForeignOwner, Runs::kAsSuperuser},
      {"read only",
       [](const fs::path& base) {
         // Read and search but no write for the owner. The superuser ignores these bits, so the
         // case runs only as an ordinary user.
         fs::permissions(base, fs::perms::owner_read | fs::perms::owner_exec);
         return base;
       },
       Kind::kNotWritable, Runs::kAsUser},
      {"cannot be created",
       [](const fs::path& base) {
         // Here the parent is read only, so the missing "Quellorax" below it cannot be made. That
         // gives kCannotCreate, not kNotWritable.
         fs::permissions(base, fs::perms::owner_read | fs::perms::owner_exec);
         return base / "Quellorax";
       },
       Kind::kCannotCreate, Runs::kAsUser},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.what);
    if ((c.runs == Runs::kAsSuperuser && !superuser) || (c.runs == Runs::kAsUser && superuser)) {
      continue;  // the read-only cases of the superuser are the end-to-end tests' (a read-only mount)
    }
    qel::test::TempDataFolder base;
    const fs::path folder = c.make(base.Path());
    const std::vector<std::string> before = Entries(base.Path());
    const qel::FolderProblem problem = qel::CheckDataFolder(folder);
    EXPECT_EQ(problem.kind, c.kind);
    // On success the folder exists, made if it was missing, and has no group or other bits.
    if (c.kind == Kind::kNone) {
      EXPECT_TRUE(fs::is_directory(folder));
      EXPECT_EQ(Mode(folder) & 077, 0u);
    } else {
      EXPECT_EQ(Entries(base.Path()), before) << "nothing made, nothing left behind";
    }
    ::chown(base.Path().c_str(), geteuid(), getegid());
    fs::permissions(base.Path(), fs::perms::owner_all);
  }
  // An empty path stands for no home folder at all and answers kNoHome.
  EXPECT_EQ(qel::CheckDataFolder({}).kind, Kind::kNoHome);
}

TEST(CheckDataFile, AFileMustBeAFileThatCanBeReadAndWritten) {
  qel::test::TempDataFolder device;
  // A missing data file is no problem. A folder in its place is kNotAFile. A read-only file is
  // kNotWritable, checked only when not the superuser, whom the bits do not stop.
  EXPECT_FALSE(qel::CheckDataFile(device.Path() / "registry.sqlite3")) << "not there yet";
  fs::create_directory(device.Path() / "registry.sqlite3");
  EXPECT_EQ(qel::CheckDataFile(device.Path() / "registry.sqlite3").kind, Kind::kNotAFile);
  std::ofstream(device.Path() / "objectstore.sqlite3") << "x";
  EXPECT_FALSE(qel::CheckDataFile(device.Path() / "objectstore.sqlite3"));
  if (geteuid() != 0) {
    fs::permissions(device.Path() / "objectstore.sqlite3", fs::perms::owner_read);
    EXPECT_EQ(qel::CheckDataFile(device.Path() / "objectstore.sqlite3").kind, Kind::kNotWritable);
  }
}

}  // namespace
