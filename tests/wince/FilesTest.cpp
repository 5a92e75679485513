/*
 * Checks how backslash device paths map to Linux paths and back, and the emulated file calls built
 * on that mapping. These are CreateDirectoryW, the FindFirstFileW, FindNextFileW and FindClose
 * search, GetFileAttributesW and GetVersionExW. Paths are made from a temporary folder's device
 * form. Errors are read through GetLastError after SetLastError(0), so a stale error cannot
 * satisfy an expectation.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempDataFolder.h"
#include "wince/DevicePath.h"
#include "wince/Files.h"
#include "wince/SystemInfo.h"

namespace {

// Converts device text to a narrow string so SCOPED_TRACE can print it.
std::string Narrow(const std::u16string& text) { return qel::PathFromWideText(text).string(); }

TEST(DevicePath, MapsBackslashPathsToLinuxAndBack) {
  struct Case {
    std::u16string device;
    std::filesystem::path linuxPath;
    std::u16string backAgain;  // the device form of the Linux path
  };
  // A relative path is read from the root. Doubled backslashes collapse, so "\\\\srv\\share"
  // becomes /srv/share. Mixed separators also collapse while a trailing one is kept. Accented
  // names survive the round trip, and empty stays empty.
  const std::vector<Case> cases = {
      {u"\\home\\ann\\notes.txt", "/home/ann/notes.txt", u"\\home\\ann\\notes.txt"},
      {u"home\\ann", "/home/ann", u"\\home\\ann"},  // read from the root, as the device did
      {u"\\\\srv\\share", "/srv/share", u"\\srv\\share"},
      {u"\\a/b\\\\c\\", "/a/b/c/", u"\\a\\b\\c\\"},
      {u"\\Données\\Été.txt", "/Données/Été.txt", u"\\Données\\Été.txt"},
      {u"\\", "/", u"\\"},
      {u"", "", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.device));
    EXPECT_EQ(qel::ToLinuxPath(c.device), c.linuxPath);
    EXPECT_EQ(qel::ToDevicePath(c.linuxPath), c.backAgain);
    EXPECT_EQ(qel::ToLinuxPath(qel::ToDevicePath(c.linuxPath)), c.linuxPath);
  }
}

TEST(DevicePath, LibraryNamesInTheInstallationFolder) {
  const std::u16string install = qel::InstallFolderDevicePath();
  const std::filesystem::path folder = qel::InstallFolder();
  struct Case {
    std::u16string device;
    std::filesystem::path file;
  };
  // Inside the installation folder a name ending in ".dll", in any letter case, becomes
  // lib<name>.so. ".exe" and a bare ".dll" keep their names. Outside it, nothing is renamed.
  const std::vector<Case> cases = {
      {install + u"QelDevLog.dll", folder / "libQelDevLog.so"},
      {install + u"QelDevSync.DLL", folder / "libQelDevSync.so"},
      {install + u"QelDev.exe", folder / "QelDev.exe"},
      {install + u".dll", folder / ".dll"},
      {u"\\tmp\\QelDevLog.dll", "/tmp/QelDevLog.dll"},  // elsewhere a name is what it says
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.device));
    EXPECT_EQ(qel::ResolveDeviceFile(c.device), c.file);
  }
  EXPECT_EQ(install.back(), u'\\');
  // The installation path ends in a backslash, so it maps to the folder with a trailing separator.
  EXPECT_EQ(qel::ToLinuxPath(install), folder / "");
}

TEST(Files, CreateDirectory) {
  qel::test::TempDataFolder folder;
  const std::u16string top = qel::ToDevicePath(folder.Path());
  std::ofstream(folder.Path() / "file.txt") << "x";
  struct Case {
    std::u16string path;
    BOOL created;
    DWORD error;
  };
  // Cases depend on order: the second and third need "Logging" from the first. Only one level is
  // made, so a missing parent or a file in the parent's place gives ERROR_PATH_NOT_FOUND.
  const std::vector<Case> cases = {
      {top + u"\\Logging", TRUE, 0},
      {top + u"\\Logging", FALSE, ERROR_ALREADY_EXISTS},
      {top + u"\\Logging\\Deeper\\", TRUE, 0},
      {top + u"\\Missing\\Deeper", FALSE, ERROR_PATH_NOT_FOUND},
      {top + u"\\file.txt\\Below", FALSE, ERROR_PATH_NOT_FOUND},
      {top.substr(1) + u"\\NoLeadingBackslash", TRUE, 0},
      {u"", FALSE, ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    SetLastError(0);
    EXPECT_EQ(CreateDirectoryW(c.path.c_str(), nullptr), c.created);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "Logging" / "Deeper"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "NoLeadingBackslash"));
}

class FindFiles : public ::testing::Test {
 protected:
  // Four 5-byte files, including a dot-file, plus two folders, one of them empty.
  void SetUp() override {
    for (const char* name : {"b.txt", "a.txt", "c.log", ".hidden"}) {
      std::ofstream(folder_.Path() / name) << "12345";
    }
    std::filesystem::create_directory(folder_.Path() / "sub");
    std::filesystem::create_directory(folder_.Path() / "empty");
    top_ = qel::ToDevicePath(folder_.Path());
  }

  // The names a search finds, or the error of FindFirstFileW.
  std::vector<std::u16string> Find(const std::u16string& pattern, DWORD& error) {
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW data;
    SetLastError(0);
    HANDLE search = FindFirstFileW(pattern.c_str(), &data);
    error = GetLastError();
    if (search == INVALID_HANDLE_VALUE) {
      return names;
    }
    do {
      names.emplace_back(data.cFileName);
    } while (FindNextFileW(search, &data));
    // After the last entry, FindNextFileW fails with ERROR_NO_MORE_FILES.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(search));
    return names;
  }

  qel::test::TempDataFolder folder_;
  std::u16string top_;
};

TEST_F(FindFiles, PatternsAndWhatTheyFind) {
  using Names = std::vector<std::u16string>;
  const Names all = {u".hidden", u"a.txt", u"b.txt", u"c.log", u"empty", u"sub"};
  struct Case {
    std::u16string pattern;
    Names names;
    DWORD error;
  };
  // "*.*" also matches names without a dot, such as "empty" and "sub". "*b*" matches "b.txt" and
  // "sub". A pattern ending in a bare backslash finds nothing.
  const std::vector<Case> cases = {
      {top_ + u"\\*", all, 0},
      {top_ + u"\\*.*", all, 0},
      {top_ + u"\\*.txt", {u"a.txt", u"b.txt"}, 0},
      {top_ + u"\\?.log", {u"c.log"}, 0},
      {top_ + u"\\*b*", {u"b.txt", u"sub"}, 0},
      {top_ + u"\\a.txt", {u"a.txt"}, 0},
      {top_ + u"\\sub", {u"sub"}, 0},
      {top_.substr(1) + u"\\a.txt", {u"a.txt"}, 0},      // without the leading backslash
      {top_ + u"\\empty\\*", {}, ERROR_FILE_NOT_FOUND},  // no "." or ".." entries
      {top_ + u"\\*.doc", {}, ERROR_FILE_NOT_FOUND},
      {top_ + u"\\nothing.txt", {}, ERROR_FILE_NOT_FOUND},
      {top_ + u"\\missing\\*", {}, ERROR_PATH_NOT_FOUND},
      {top_ + u"\\missing\\a.txt", {}, ERROR_PATH_NOT_FOUND},
      {top_ + u"\\", {}, ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.pattern));
    DWORD error = 0;
    EXPECT_EQ(Find(c.pattern, error), c.names);
    // The error is checked only when nothing was found. After a hit, Find's error is whatever
    // FindFirstFileW left.
    if (c.names.empty()) {
      EXPECT_EQ(error, c.error);
    }
  }
}

TEST_F(FindFiles, EntriesCarryAttributesAndSizes) {
  struct Case {
    const char16_t* name;
    DWORD attributes;
    DWORD size;
  };
  // Files carry ARCHIVE and a dot-file also HIDDEN. A folder is DIRECTORY with size 0.
  // GetFileAttributesW must agree with the search.
  const std::vector<Case> cases = {
      {u"a.txt", FILE_ATTRIBUTE_ARCHIVE, 5},
      {u".hidden", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN, 5},
      {u"sub", FILE_ATTRIBUTE_DIRECTORY, 0},
  };
  for (const Case& c : cases) {
    const std::u16string path = top_ + u"\\" + c.name;
    SCOPED_TRACE(Narrow(path));
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(path.c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, c.attributes);
    EXPECT_EQ(data.nFileSizeLow, c.size);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
    EXPECT_TRUE(FindClose(search));
    EXPECT_EQ(GetFileAttributesW(path.c_str()), c.attributes);
  }
  const std::u16string missing = top_ + u"\\missing.txt";
  SetLastError(0);
  EXPECT_EQ(GetFileAttributesW(missing.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FindFiles, SearchHandlesAreChecked) {
  WIN32_FIND_DATAW data;
  // The invalid handle, a null handle and a null pattern are all refused. A closed handle is
  // refused with ERROR_INVALID_HANDLE.
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
  EXPECT_FALSE(FindNextFileW(nullptr, &data));
  EXPECT_EQ(FindFirstFileW(nullptr, &data), INVALID_HANDLE_VALUE);
  HANDLE search = FindFirstFileW((top_ + u"\\*").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(FindClose(search));
  SetLastError(0);
  EXPECT_FALSE(FindClose(search));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Files, InstalledLibraryIsFoundByItsDeviceName) {
  const std::u16string library = qel::InstallFolderDevicePath() + u"QelTestModule.dll";
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(library.c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  // The search finds the library's .so file but reports the device name that was asked for.
  EXPECT_EQ(std::u16string(data.cFileName), u"QelTestModule.dll");
  EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_TRUE(FindClose(search));
}

TEST(SystemInfo, VersionOfALateDevice) {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  ASSERT_TRUE(GetVersionExW(&info));
  // The answer is version 5.2 on the CE platform. A size field one byte short is refused with
  // ERROR_INSUFFICIENT_BUFFER.
  EXPECT_EQ(info.dwMajorVersion, 5u);
  EXPECT_EQ(info.dwMinorVersion, 2u);
  EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_CE));
  info.dwOSVersionInfoSize = sizeof(info) - 1;
  SetLastError(0);
  EXPECT_FALSE(GetVersionExW(&info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_FALSE(GetVersionExW(nullptr));
}

}  // namespace
