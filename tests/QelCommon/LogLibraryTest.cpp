// The tracing bridge with no library, with a library that exports QelLogWrite alone, and with
// the real logging library (level filtering by the registry, the log file's lines).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "QelCommon/LogSite.h"
#include "QelCommon/RegistryKey.h"
#include "support/TempDataFolder.h"
#include "wince/DevicePath.h"

namespace {

namespace fs = std::filesystem;

// Line terminators are dropped by getline. A missing file gives a failed stream and an empty
// vector, which the tests read as nothing written.
std::vector<std::string> ReadLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// The size check comes first, so the subtraction cannot wrap for a text shorter than its end.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// What the bridge makes of each kind of call; a bound library sees each of them once.
void TraceOneOfEach() {
  // The write-only library's call file shows no entry for enter or leave; the real library writes
  // them as "[enter]" and "[leave]" records.
  LogEnter("CTraced::Method");
  QEL_LOG_SITE("CTraced::Method", kLogArguments).Write(u"argument %d", 4);
  QEL_LOG_SITE("CTraced::Method", kLogResults).Write(u"result %d", 8);
  // WriteLevel overrides the site's kLogProgress: the record carries 16, not 256, as the expected
  // lines show.
  QEL_LOG_SITE("CTraced::Method", kLogProgress).WriteLevel(kLogFailure, u"failure %d", 16);
  QEL_LOG_SITE("CTraced::Method", kLogProgress).WriteLevel(kLogUnexpected, u"unexpected %d", 64);
  QEL_LOG_SITE("CTraced::Method", kLogProgress).Write(u"progress %d", 256);
  QEL_LOG_SITE("CTraced::Method", kLogVerbose).Write(u"verbose %d", 512);
  QEL_LOG_SITE("CTraced::Method", kLogStartStop).Write(u"start %d", 1024);
  LogLeave("CTraced::Method");
}

// A fresh device whose installation folder is the test program's (bin/, where the logging
// libraries are built), a log folder in it, and an unbound bridge.
class LogLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Unbinding first keeps a library bound by an earlier test out of this one; TearDown does the
    // same for the next test.
    qel::ResetLogLibraryForTest();
    // Only the file's path is handed to the library; the folder that holds it is made here.
    fs::create_directories(LogFolder());
  }
  void TearDown() override { qel::ResetLogLibraryForTest(); }

  fs::path LogFolder() const { return device_.Path() / "Logging"; }
  fs::path LogFile() const { return LogFolder() / "QelDev.log.txt"; }
  std::u16string LogFileDevicePath() const { return qel::ToDevicePath(LogFile()); }

  void LoadRealLibrary() {
    LoadLogLibrary(u"QelDev", LogFileDevicePath().c_str());
    // An ASSERT in a helper returns only from the helper, so the calling test carries on after a
    // failure.
    ASSERT_NE(qel::BoundLogEntryPoints().module, nullptr) << "libQelDevLog.so next to the test";
  }

  // Each write is asserted, so a failed write stops the helper and marks the test failed.
  static void WriteLogging(std::initializer_list<std::pair<LPCWSTR, DWORD>> values) {
    CRegistryKey key(HKEY_CURRENT_USER, u"SOFTWARE\\Quellorax\\QelDev\\Logging", true, false);
    for (const auto& [name, value] : values) {
      ASSERT_TRUE(key.WriteDword(name, value));
    }
  }

  // Adds one to the counter, which counts from 0 when absent. Changed Logging values reach a bound
  // library only after this counter moves.
  static void BumpLogChangeCounter() {
    CRegistryKey key(HKEY_CURRENT_USER, u"SOFTWARE\\Quellorax", true, false);
    key.WriteDword(u"LogChangeCounter", key.ReadDword(u"LogChangeCounter", 0) + 1);
  }

  qel::test::TempDataFolder device_;
};

// Every case leaves the bridge unbound, even though a real copy of the library lies in
// "elsewhere".
TEST_F(LogLibraryTest, NothingIsLoadedFromOutsideTheRecordedInstallationFolder) {
  // A copy of the real library where a changed InstallPath could point.
  const fs::path elsewhere = device_.Path() / "elsewhere";
  fs::create_directories(elsewhere);
  // Copied once before the loop; the cases differ only in what the registry records.
  fs::copy_file(qel::InstallFolder() / "libQelDevLog.so", elsewhere / "libQelDevLog.so");
  struct Case {
    const char* name;
    bool keyPresent;
    std::u16string installPath;
  };
  const std::vector<Case> cases = {
      {"no installation folder recorded", false, u""},
      {"empty installation folder", true, u""},
      {"installation folder elsewhere", true, qel::ToDevicePath(elsewhere)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qel::ResetLogLibraryForTest();
    // Deleting the key makes the first case real and clears the InstallPath left by the case
    // before.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax");
    if (c.keyPresent) {
      CRegistryKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax", true, false);
      key.WriteString(u"InstallPath", CStringLean(c.installPath.c_str()));
    }
    LoadLogLibrary(u"QelDev", LogFileDevicePath().c_str());
    EXPECT_EQ(qel::BoundLogEntryPoints().module, nullptr);
    EXPECT_EQ(qel::BoundLogEntryPoints().write, nullptr);
    TraceOneOfEach();  // does nothing, and nothing fails
    EXPECT_FALSE(fs::exists(LogFile()));
  }
}

TEST_F(LogLibraryTest, LibraryWithQelLogWriteAloneGetsWritesOnly) {
  const fs::path calls = device_.Path() / "calls.txt";
  // The write-only library records each call in the file named here as "level|text", which is the
  // format of the expected lines.
  setenv("QEL_TEST_LOG_CALLS", calls.c_str(), 1);
  // Binds one library file by its device path under the installation folder rather than by the
  // application's name.
  qel::LoadLogLibraryFile((qel::InstallFolderDevicePath() + u"QelDevLogWriteOnly.dll").c_str(),
                          u"QelDev", LogFileDevicePath().c_str());
  const qel::LogEntryPoints& bound = qel::BoundLogEntryPoints();
  ASSERT_NE(bound.module, nullptr);
  EXPECT_NE(bound.write, nullptr);
  EXPECT_EQ(bound.init, nullptr) << "so QelLogInit cannot have been called";
  EXPECT_EQ(bound.exit, nullptr);
  EXPECT_EQ(bound.writeEnter, nullptr);
  EXPECT_EQ(bound.writeLeave, nullptr);
  EXPECT_EQ(bound.setWriteToFile, nullptr);
  EXPECT_EQ(bound.getWriteToFile, nullptr);

  TraceOneOfEach();
  // A null pointer and a null CStringLean passed through LogText both come out as NULL.
  QEL_LOG_SITE("CTraced::Method", kLogArguments).Write(u"name = %s", LogText(nullptr));
  QEL_LOG_SITE("CTraced::Method", kLogArguments)
      .WriteLevel(kLogFailure, u"id = '%s'", LogText(CStringLean()));
  // Unset at once, so the libraries of later tests do not write into this file.
  unsetenv("QEL_TEST_LOG_CALLS");

  // Each write arrives with its numeric level, 16 and 64 for the WriteLevel calls. There is no
  // line for enter or leave, and no level is filtered out, unlike the real library's unconfigured
  // defaults.
  const std::vector<std::string> expected = {
      "4|argument 4",    "8|result 8",      "16|failure 16", "64|unexpected 64", "256|progress 256",
      "512|verbose 512", "1024|start 1024", "4|name = NULL", "16|id = 'NULL'",
  };
  EXPECT_EQ(ReadLines(calls), expected);
  // The log file's path was given, yet the write-only library never creates the file.
  EXPECT_FALSE(fs::exists(LogFile()));
}

TEST_F(LogLibraryTest, StartRecordReachesTheLogFile) {
  LoadRealLibrary();
  const qel::LogEntryPoints& bound = qel::BoundLogEntryPoints();
  // Casting to void* lets one loop check the seven entry points, whose function pointer types
  // differ.
  for (auto entry :
       {reinterpret_cast<void*>(bound.init), reinterpret_cast<void*>(bound.exit),
        reinterpret_cast<void*>(bound.write), reinterpret_cast<void*>(bound.writeEnter),
        reinterpret_cast<void*>(bound.writeLeave), reinterpret_cast<void*>(bound.setWriteToFile),
        reinterpret_cast<void*>(bound.getWriteToFile)}) {
    EXPECT_NE(entry, nullptr);
  }
  // Level 1024 is written with nothing configured, just as the unconfigured case in
  // RegistryValuesChooseTheLevelsWritten shows.
  QEL_LOG_SITE("CQelDevApp::InitInstance", kLogStartStop)
      .Write(u"%s version %d.%d build %d started.", u"QelDev.exe", 1, 0, 7);

  const std::vector<std::string> lines = ReadLines(LogFile());
  // Exactly one line, so binding the library wrote no record of its own.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(EndsWith(lines[0], " [1024] QelDev.exe version 1.0 build 7 started.")) << lines[0];
  // Local time with milliseconds first: "2024-05-01 14:03:07.123".
  EXPECT_EQ(lines[0].size(),
            23 + std::string(" [1024] QelDev.exe version 1.0 build 7 started.").size());
  // Positions 4, 10 and 19 of the 23-character stamp: the date separator, the space before the
  // time, and the point before the milliseconds.
  EXPECT_EQ(lines[0][4], '-');
  EXPECT_EQ(lines[0][10], ' ');
  EXPECT_EQ(lines[0][19], '.');
}

// The text after the time stamp of each line.
std::vector<std::string> Records(const std::vector<std::string>& lines) {
  std::vector<std::string> records;
  for (const std::string& line : lines) {
    // 24 is the 23-character stamp plus its following space. Shorter lines are kept whole, so a
    // malformed line still shows up in a failing comparison.
    records.push_back(line.size() > 24 ? line.substr(24) : line);
  }
  return records;
}

TEST_F(LogLibraryTest, RegistryValuesChooseTheLevelsWritten) {
  using Values = std::vector<std::pair<LPCWSTR, DWORD>>;
  const std::string enter = "[enter] CTraced::Method";
  const std::string leave = "[leave] CTraced::Method";
  const std::string arguments = "[4] argument 4";
  const std::string results = "[8] result 8";
  const std::string failure = "[16] failure 16";
  const std::string unexpected = "[64] unexpected 64";
  const std::string progress = "[256] progress 256";
  const std::string verbose = "[512] verbose 512";
  const std::string start = "[1024] start 1024";
  struct Case {
    const char* name;
    bool configured;
    Values values;
    std::vector<std::string> written;
  };
  // With no Logging key, levels 16, 64 and 1024 are written. A key with no values writes nothing,
  // and Enabled 0 silences every category. Each list is in the call order of TraceOneOfEach.
  const std::vector<Case> cases = {
      {"never configured", false, {}, {failure, unexpected, start}},
      {"configured, nothing on", true, {}, {}},
      {"errors only", true, {{u"Enabled", 1}, {u"LevelErrors", 1}}, {failure}},
      {"errors and warnings",
       true,
       {{u"Enabled", 1}, {u"LevelErrors", 1}, {u"LevelWarnings", 1}},
       {failure, unexpected}},
      {"protocol and verbose",
       true,
       {{u"Enabled", 1}, {u"LevelProtocol", 1}, {u"LevelVerbose", 1}},
       {verbose, start}},
      {"all details",
       true,
       {{u"Enabled", 1},
        {u"LevelProtocol", 1},
        {u"LevelErrors", 1},
        {u"LevelWarnings", 1},
        {u"LevelEnterLeave", 1},
        {u"LevelInfo", 1},
        {u"LevelVerbose", 1}},
       {enter, arguments, results, failure, unexpected, progress, verbose, start, leave}},
      {"categories on but logging off",
       true,
       {{u"Enabled", 0}, {u"LevelProtocol", 1}, {u"LevelErrors", 1}, {u"LevelEnterLeave", 1}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so every log file starts out missing.
    qel::test::TempDataFolder device;
    fs::create_directories(device.Path() / "Logging");
    const fs::path logFile = device.Path() / "Logging" / "QelDev.log.txt";
    if (c.configured) {
      CRegistryKey key(HKEY_CURRENT_USER, u"SOFTWARE\\Quellorax\\QelDev\\Logging", true, false);
      for (const auto& [name, value] : c.values) {
        key.WriteDword(name, value);
      }
    }
    // The binding is reset after this case's values are written, so the library reads them when it
    // loads.
    qel::ResetLogLibraryForTest();
    LoadLogLibrary(u"QelDev", qel::ToDevicePath(logFile).c_str());
    ASSERT_NE(qel::BoundLogEntryPoints().module, nullptr);
    TraceOneOfEach();
    EXPECT_EQ(Records(ReadLines(logFile)), c.written);
  }
}

TEST_F(LogLibraryTest, ChangedValuesAreNoticedThroughTheChangeCounter) {
  LoadRealLibrary();
  QEL_LOG_SITE("CTraced::Method", kLogVerbose).Write(u"before");
  // "before" at level 512 was dropped under the defaults; the new values are written only after
  // loading.
  WriteLogging({{u"Enabled", 1}, {u"LevelVerbose", 1}});
  BumpLogChangeCounter();
  // Waits over a second after raising the counter before writing again.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  QEL_LOG_SITE("CTraced::Method", kLogVerbose).Write(u"after");
  // Failures were written under the defaults, but the new values choose verbose alone, so this
  // record is dropped.
  QEL_LOG_SITE("CTraced::Method", kLogFailure).Write(u"failure no longer chosen");
  EXPECT_EQ(Records(ReadLines(LogFile())), std::vector<std::string>{"[512] after"});
}

TEST_F(LogLibraryTest, EachRecordIsOneUtf8Line) {
  LoadRealLibrary();
  // The expected line shows \r and \n each turned into a space, and the non-ASCII text stored as
  // UTF-8.
  QEL_LOG_SITE("CTraced::Method", kLogFailure)
      .Write(u"Projet \u00ab %s \u00bb\r\nligne suivante", u"\u00c9t\u00e9 \u20ac");
  QEL_LOG_SITE("CTraced::Method", kLogFailure).Write(u"%s", u"fin");
  const std::vector<std::string> expected = {
      "[16] Projet \u00ab \u00c9t\u00e9 \u20ac \u00bb  ligne suivante", "[16] fin"};
  EXPECT_EQ(Records(ReadLines(LogFile())), expected);
}

TEST_F(LogLibraryTest, FullFileIsMovedAsideAtItsMaximumSize) {
  // Written before loading, so the 200-byte limit holds from the first record.
  WriteLogging({{u"Enabled", 1}, {u"LevelErrors", 1}, {u"MaxFileSize", 200}});
  LoadRealLibrary();
  for (int i = 0; i < 10; ++i) {
    QEL_LOG_SITE("CTraced::Method", kLogFailure).Write(u"record number %d", i);
  }
  // A full file is renamed with an ".old" suffix. Both files stay within 200 bytes, and the newest
  // record ends the current file.
  const fs::path old = LogFolder() / "QelDev.log.txt.old";
  ASSERT_TRUE(fs::exists(old));
  EXPECT_LE(fs::file_size(LogFile()), 200u);
  EXPECT_LE(fs::file_size(old), 200u);
  const std::vector<std::string> current = Records(ReadLines(LogFile()));
  ASSERT_FALSE(current.empty());
  EXPECT_EQ(current.back(), "[16] record number 9");
}

TEST_F(LogLibraryTest, WritingToTheFileCanBeSwitchedOff) {
  LoadRealLibrary();
  const qel::LogEntryPoints& bound = qel::BoundLogEntryPoints();
  // Writing to the file is on once the library is bound.
  EXPECT_TRUE(bound.getWriteToFile());
  bound.setWriteToFile(FALSE);
  EXPECT_FALSE(bound.getWriteToFile());
  // The record is dropped, not held back: after writing is switched on again, only "kept" is in
  // the file.
  QEL_LOG_SITE("CTraced::Method", kLogFailure).Write(u"dropped");
  bound.setWriteToFile(TRUE);
  QEL_LOG_SITE("CTraced::Method", kLogFailure).Write(u"kept");
  EXPECT_EQ(Records(ReadLines(LogFile())), std::vector<std::string>{"[16] kept"});
}

TEST_F(LogLibraryTest, RecordsFromSeveralThreadsStayWholeLines) {
  LoadRealLibrary();
  constexpr int kThreads = 4;
  constexpr int kRecords = 200;
  std::vector<std::thread> threads;
  // 4 threads × 200 records gives 800 distinct texts, and a line that was lost or merged changes
  // that count.
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kRecords; ++i) {
        QEL_LOG_SITE("CTraced::Method", kLogFailure).Write(u"thread %d record %d", t, i);
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  // The set removes duplicates, so its size counts distinct records.
  std::set<std::string> records;
  for (const std::string& record : Records(ReadLines(LogFile()))) {
    records.insert(record);
  }
  EXPECT_EQ(records.size(), static_cast<size_t>(kThreads * kRecords));
  EXPECT_EQ(records.count("[16] thread 3 record 199"), 1u);
}

}  // namespace
