/*
 * Tests the utility functions on the emulated device: ids built from the clock, tick count and a
 * counter, the installation folder read from the registry, module file names, file versions, file
 * and folder checks, creation of nested folders, the dark-toolbar and high-DPI decisions, the OS
 * version check and the localized build date. Each test that touches files or the registry sets up
 * its own TempDataFolder, and tests that change the caption colour or screen density restore them
 * at the end so later tests see the usual values. Helpers narrow UTF-16 results to std::string for
 * regex matching and failure messages.
 */
#include <gtest/gtest.h>

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "QelCommon/QelUtilLean.h"
#include "QelCommon/RegistryKey.h"
#include "support/ScopedTestClock.h"
#include "support/TempDataFolder.h"
#include "wince/DevicePath.h"
#include "wince/Time.h"

namespace {

namespace fs = std::filesystem;

// UTF-16 to std::string through QString, for regex matching and readable failure messages.
std::string Narrow(LPCWSTR text) { return QString::fromUtf16(text).toStdString(); }
std::string Narrow(const CStringLean& text) { return Narrow(text.GetBuffer()); }

// Lower-case hex without leading zeros, the form each id group must have; 16 chars hold the 8
// digits of a DWORD plus the terminator.
std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%x", static_cast<unsigned>(value));
  return text;
}

// The four groups after the prefix: high, low, counter, tick count.
std::vector<std::string> IdGroups(const std::string& id) {
  // Splits at every '-' and drops the prefix: "CE-1a-2b-0-ff" gives {"1a", "2b", "0", "ff"}.
  std::vector<std::string> groups;
  size_t start = id.find('-');
  while (start != std::string::npos) {
    const size_t next = id.find('-', start + 1);
    // For the last group next is npos, and a length of npos takes the rest of the string.
    groups.push_back(id.substr(start + 1, next == std::string::npos ? next : next - start - 1));
    start = next;
  }
  return groups;
}

// Each group is either "0" or one to eight hex digits starting with a non-zero one.
const std::regex kIdShape("CE(-(0|[1-9a-f][0-9a-f]{0,7})){4}");

TEST(CQelUtilLeanIds, IdIsThePrefixAndFourLowerCaseHexNumbersWithoutLeadingZeros) {
  // A moment whose low half is small, so that a leading zero would show.
  constexpr ULONGLONG kHigh = 0x01DA7000;
  // The first multiple of 10000 above kHigh << 32 lies at most 10000 past it, which keeps the low
  // half below 0x10000.
  constexpr ULONGLONG kTicks = ((kHigh << 32) / 10000 + 1) * 10000;  // whole milliseconds
  qel::test::ScopedTestClock clock(qel::TicksToFileTime(kTicks));
  const FILETIME now = qel::TicksToFileTime(kTicks);
  ASSERT_LT(now.dwLowDateTime, 0x10000u);

  const CStringLean first = CQelUtilLean::CreateGUID();
  const CStringLean second = CQelUtilLean::CreateGUID();
  for (const CStringLean* id : {&first, &second}) {
    EXPECT_TRUE(std::regex_match(Narrow(*id), kIdShape)) << Narrow(*id);
  }
  const std::vector<std::string> a = IdGroups(Narrow(first));
  const std::vector<std::string> b = IdGroups(Narrow(second));
  ASSERT_EQ(a.size(), 4u);
  ASSERT_EQ(b.size(), 4u);
  EXPECT_EQ(a[0], Hex(now.dwHighDateTime));
  EXPECT_EQ(a[1], Hex(now.dwLowDateTime));
  // The test clock also fixes the tick count, so the last group can be compared directly.
  EXPECT_EQ(a[3], Hex(GetTickCount()));
  // Same moment, same tick: only the counter tells them apart.
  EXPECT_NE(first, second);
  EXPECT_EQ(a[0], b[0]);
  EXPECT_EQ(a[1], b[1]);
  EXPECT_EQ(a[3], b[3]);
  // The counter is the only group that differs, going up by one per id.
  EXPECT_EQ(std::stoul(b[2], nullptr, 16), std::stoul(a[2], nullptr, 16) + 1);
}

// A fresh process has made no ids yet, so its first id must have counter 0, whatever other tests
// in this process created.
TEST(CQelUtilLeanIds, FirstIdOfAProcessHasCounterZero) {
  // The statement runs in a freshly started copy of this test program.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits with 0 only when the id has four groups and the counter is "0".
  EXPECT_EXIT(
      {
        const CStringLean id = CQelUtilLean::CreateGUID();
        const std::vector<std::string> groups = IdGroups(Narrow(id));
        std::exit(groups.size() == 4 && groups[2] == "0" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(CQelUtilLeanIds, OwnPrefixAndNullPrefix) {
  EXPECT_EQ(CQelUtilLean::CreateOwnGUID(nullptr), nullptr);
  const CStringLean id(CQelUtilLean::CreateOwnGUID(u"XY"), true);
  // This pattern also lets groups start with zero, so it checks only the prefix and the group
  // count.
  EXPECT_TRUE(std::regex_match(Narrow(id), std::regex("XY(-[0-9a-f]{1,8}){4}"))) << Narrow(id);
}

TEST(CQelUtilLean, InstallPathEndsInOneBackslash) {
  struct Case {
    const char* name;
    bool keyPresent;
    std::optional<std::u16string> value;  // none: no value
    bool isNull;
    std::u16string expected;
  };
  // A key without a value or with an empty one still gives a single backslash; only a missing key
  // gives a null string.
  const std::vector<Case> cases = {
      {"folder without backslash", true, u"\\opt\\quellorax", false, u"\\opt\\quellorax\\"},
      {"folder with backslash", true, u"\\opt\\quellorax\\", false, u"\\opt\\quellorax\\"},
      {"empty value", true, u"", false, u"\\"},
      {"no value", true, std::nullopt, false, u"\\"},
      {"no key", false, std::nullopt, true, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qel::test::TempDataFolder device;
    // Starts each case without the key, as a leftover from an earlier case would change the
    // answer.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax");
    if (c.keyPresent) {
      CRegistryKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax", true, false);
      if (c.value) {
        key.WriteString(u"InstallPath", CStringLean(c.value->c_str()));
      }
    }
    const CStringLean folder = GetInstallPath();
    EXPECT_EQ(folder.IsNull(), c.isNull);
    EXPECT_EQ(std::u16string(folder.GetBuffer()), c.expected);
  }
}

TEST(CQelUtilLean, NewDeviceRecordsTheProgramFolderAsInstallationFolder) {
  qel::test::TempDataFolder device;
  // On a fresh device the recorded installation folder is the program's own folder, and the module
  // name is that folder plus the program name.
  EXPECT_EQ(std::u16string(GetInstallPath().GetBuffer()), qel::InstallFolderDevicePath());
  EXPECT_EQ(std::u16string(GetModuleFileNameText(nullptr).GetBuffer()),
            qel::InstallFolderDevicePath() + u"test_QelCommon");
}

TEST(CQelUtilLean, FileVersionsReadAsMajorMinorBuild) {
  const std::u16string install = qel::InstallFolderDevicePath();
  struct Case {
    std::u16string file;
    HRESULT result;
    int major;
    int minor;
    int build;
  };
  // Where reading fails, the version reads as 0.0.0.
  const std::vector<Case> cases = {
      {install + u"QelTestModule.dll", S_OK, 1, 2, 345},
      {install + u"QelTestModuleBare.dll", HRESULT_FROM_WIN32(1812), 0, 0, 0},
      {install + u"Missing.dll", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.file.c_str()));
    VS_FIXEDFILEINFO info{};
    EXPECT_EQ(CQelUtilLean::ReadFixedFileInfo(c.file.c_str(), &info), c.result);
    const QelFileVersion version = CQelUtilLean::GetFileVersion(c.file.c_str());
    EXPECT_EQ(version.major, c.major);
    EXPECT_EQ(version.minor, c.minor);
    EXPECT_EQ(version.build, c.build);
  }
}

// A folder with an empty folder, a folder holding a file, and a file.
class FilesTest : public ::testing::Test {
 protected:
  // Files are made under the test's own temporary folder, which TempDataFolder provides.
  void SetUp() override {
    fs::create_directories(Root() / "empty");
    fs::create_directories(Root() / "full");
    std::ofstream(Root() / "full" / "notes.txt") << "x";
  }
  fs::path Root() const { return temp_.Path() / "files"; }
  // Turns a host path under the temporary folder into the path form the device functions take.
  std::u16string Device(const fs::path& path) const { return qel::ToDevicePath(path); }

  qel::test::TempDataFolder temp_;
};

TEST_F(FilesTest, FileAndFolderTests) {
  struct Case {
    const char* name;
    std::u16string path;
    bool file;
    bool folder;
  };
  // A path below a file is neither a file nor a folder.
  const std::vector<Case> cases = {
      {"file", Device(Root() / "full" / "notes.txt"), true, false},
      {"folder with a file", Device(Root() / "full"), false, true},
      {"empty folder", Device(Root() / "empty"), false, true},
      {"folder with trailing backslash", Device(Root() / "empty") + u"\\", false, true},
      {"missing", Device(Root() / "missing"), false, false},
      {"below a file", Device(Root() / "full" / "notes.txt" / "x"), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileExists(c.path.c_str()), c.file);
    EXPECT_EQ(DirectoryExists(c.path.c_str()), c.folder);
  }
}

TEST_F(FilesTest, CreateDirectoryPathCreatesEveryMissingLevel) {
  const std::u16string root = Device(Root());  // "\tmp\qeltest-...\files"
  struct Case {
    const char* name;
    std::u16string path;
    fs::path created;
  };
  const std::vector<Case> cases = {
      {"two missing levels", root + u"\\a\\b", Root() / "a" / "b"},
      {"trailing backslash", root + u"\\c\\d\\", Root() / "c" / "d"},
      {"existing levels only", root + u"\\full", Root() / "full"},
      // The device reads a path without its leading backslash from the root.
      {"no leading backslash", root.substr(1) + u"\\e\\f", Root() / "e" / "f"},
      // Two leading backslashes: the first two names are taken as they are.
      {"two leading backslashes", u"\\" + root + u"\\g", Root() / "g"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(CreateDirectoryPath(c.path.c_str()));
    EXPECT_TRUE(fs::is_directory(c.created));
  }
  // An empty path counts as success.
  EXPECT_TRUE(CreateDirectoryPath(u""));
}

TEST_F(FilesTest, CreateDirectoryPathStopsAtALevelThatCannotBeMade) {
  const std::u16string path = Device(Root() / "full" / "notes.txt" / "x" / "y");
  // A file stands where a folder is needed, so creation fails and leaves the file as it is.
  EXPECT_FALSE(CreateDirectoryPath(path.c_str()));
  EXPECT_TRUE(fs::is_regular_file(Root() / "full" / "notes.txt"));
  EXPECT_FALSE(fs::exists(Root() / "full" / "notes.txt" / "x"));
}

constexpr COLORREF kGreyCaption = 0x00808080;
constexpr COLORREF kBlueCaption = 0x00C06030;

void SetCaptionColour(COLORREF colour) {
  // Sets the active caption colour, which the dark-toolbar detection reads.
  const int element = COLOR_ACTIVECAPTION | SYS_COLOR_INDEX_FLAG;
  ASSERT_TRUE(SetSysColors(1, &element, &colour));
}

TEST(CQelUtilLeanDevice, DarkToolbarFollowsTheCaptionUnlessTheSettingForcesIt) {
  struct Case {
    const char* name;
    COLORREF caption;
    bool keyPresent;
    std::optional<DWORD> useDarkToolbar;
    bool dark;
  };
  // UseDarkToolbar 1 forces dark and 2 forces light; 0, 3 or no value leave the decision to the
  // caption colour.
  const std::vector<Case> cases = {
      {"grey caption", kGreyCaption, false, std::nullopt, true},
      {"coloured caption", kBlueCaption, false, std::nullopt, false},
      {"grey caption, no value", kGreyCaption, true, std::nullopt, true},
      {"grey caption, forced off", kGreyCaption, true, 2, false},
      {"coloured caption, forced on", kBlueCaption, true, 1, true},
      {"grey caption, 0 keeps the colour decision", kGreyCaption, true, 0, true},
      {"coloured caption, 3 keeps the colour decision", kBlueCaption, true, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qel::test::TempDataFolder device;
    SetCaptionColour(c.caption);
    if (c.keyPresent) {
      CRegistryKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\QelDev", true, false);
      if (c.useDarkToolbar) {
        key.WriteDword(u"UseDarkToolbar", *c.useDarkToolbar);
      }
    }
    DetectDarkToolbar();
    EXPECT_EQ(UseDarkToolbarStyle(), c.dark);
    // Detection only reads the registry: a key exists afterwards only where the case wrote one.
    EXPECT_EQ(
        CRegistryKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\QelDev", false, true).IsOpen(),
        c.keyPresent)
        << "the detection creates no key";
  }
  // Leaves the caption grey for the tests that follow.
  SetCaptionColour(kGreyCaption);
}

TEST(CQelUtilLeanDevice, HighDpiAboveOneHundredThirtyDotsPerInch) {
  struct Case {
    int dotsPerInch;
    bool high;
  };
  // 130 dots per inch is not yet high; 131 is.
  for (const Case& c : std::vector<Case>{{96, false}, {130, false}, {131, true}, {192, true}}) {
    SCOPED_TRACE(c.dotsPerInch);
    qel::SetScreenPixelsPerInch(c.dotsPerInch, c.dotsPerInch);
    DetectHighDpi(reinterpret_cast<HWND>(0x10));
    EXPECT_EQ(IsHighDpi(), c.high);
  }
  // Returns the screen to 96 dots per inch for later tests.
  qel::SetScreenPixelsPerInch(96, 96);
}

TEST(CQelUtilLeanDevice, CurrentSystemIsNotOld) { EXPECT_FALSE(IsOldOsVersion()); }

}  // namespace

namespace {

TEST(CQelUtilLean, BuildDateIsShownAsTheLocaleLongDate) {
  // LC_ALL=fr_FR.UTF-8 for every test.
  struct Case {
    const char* buildDate;
    std::string expected;
  };
  // Text around the date is trimmed, and anything that is not a real "Mon D YYYY" date is returned
  // unchanged.
  const std::vector<Case> cases = {
      {"Jun 19 2011", "dimanche 19 juin 2011"},
      {"Jan  1 2024", "lundi 1 janvier 2024"},  // the compiler pads a one-digit day
      {" \tDec 31 1999\n", "vendredi 31 décembre 1999"},
      {"Jun 19", "Jun 19"},
      {"2011-06-19", "2011-06-19"},
      {"Jun 19 2011 12:00", "Jun 19 2011 12:00"},
      {"jun 19 2011", "jun 19 2011"},  // month names match exactly
      {"Feb 30 2011", "Feb 30 2011"},
      {"Jun 19 67547", "Jun 19 67547"},  // no year of a date
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Narrow(GetBuildDateText(c.buildDate)), c.expected) << c.buildDate;
  }
  // A null input gives a null result instead of an empty string.
  EXPECT_TRUE(GetBuildDateText(nullptr).IsNull());
}

}  // namespace
