// The object store shared with other processes and kept safe on disk: a second process writing
// while the first reads, a writer killed in the middle of its writes, and store files that are
// not valid object stores, which are refused and left untouched.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "ObjectStoreTestKit.h"
#include "wince/ObjectStoreBatch.h"
#include "wince/ObjectStoreConnection.h"
#include "wince/SoundFileMark.h"
#include "wince/WriteFailures.h"

using namespace objectstore_test;

namespace {

// Runs `body` in a forked child that ends with its result, without running the parent's exit code.
pid_t Fork(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    int result = 1;
    try {
      result = body();
    } catch (...) {
    }
    _exit(result);
  }
  return pid;
}

HANDLE OpenByName(const char16_t* name) {
  CEOID oid = 0;
  std::u16string text = name;
  return CeOpenDatabaseEx2(nullptr, &oid, text.data(), nullptr, CEDB_AUTOINCREMENT, nullptr);
}

std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Runs SQL on the store file from outside, as another program; answers the first column of the
// first row.
std::string OutsideQuery(const std::filesystem::path& file, const char* sql) {
  sqlite3* db = nullptr;
  std::string answer;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW &&
        sqlite3_column_text(statement, 0)) {
      answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return answer;
}

// Lets go of this process's connection to the store of `folder`, as a program that ends does:
// the store of another folder is used for a moment.
void LetGoOfStore() {
  qel::test::TempDataFolder elsewhere;
  HANDLE find = CeFindFirstDatabaseEx(nullptr, 0);
  CloseHandle(find);
}

class LogCapture {
 public:
  LogCapture() {
    qel::SetObjectStoreLogSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~LogCapture() { qel::SetObjectStoreLogSink(nullptr); }
  std::vector<std::string> lines;
};

}  // namespace

TEST(ObjectStoreProcess, StoreIsAWriteAheadLogDatabase) {
  qel::test::TempDataFolder folder;
  ASSERT_NE(CreateDatabase(u"QelDevJobs", 1, {}), 0u);
  EXPECT_EQ(OutsideQuery(StoreFile(folder), "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(OutsideQuery(StoreFile(folder), "PRAGMA integrity_check"), "ok");
}

TEST(ObjectStoreProcess, SecondProcessWritesWhileTheFirstReads) {
  qel::test::TempDataFolder folder;
  const CEOID oid = CreateDatabase(u"QelDevJobs", 0x4715E, {SortOrder({{kDay, CEDB_SORT_NONNULL}})});
  Database db(oid);
  std::vector<CEOID> before;
  for (int day = 0; day < 100; ++day) {
    before.push_back(Write(db.get(), 0, {FileTime(kDay, DayTime(day)), Int(kCount, day)}));
  }
  for (int day = 0; day < 50; ++day) {
    ASSERT_EQ(Read(db.get()).oid, before[day]);
  }

  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  // The child deletes a record the parent has not read yet and adds 300 later ones, while the
  // parent goes on reading.
  const pid_t child = Fork([&] {
    close(pipeEnds[0]);
    HANDLE jobs = OpenByName(u"QelDevJobs");
    if (jobs == INVALID_HANDLE_VALUE || !CeDeleteRecord(jobs, before[60])) {
      return 2;
    }
    const char deleted = 'd';
    if (write(pipeEnds[1], &deleted, 1) != 1) {
      return 3;
    }
    for (int day = 100; day < 400; ++day) {
      if (!Write(jobs, 0, {FileTime(kDay, DayTime(day)), Int(kCount, day)})) {
        return 4;
      }
    }
    return CloseHandle(jobs) ? 0 : 5;
  });
  close(pipeEnds[1]);
  char signal = 0;
  ASSERT_EQ(read(pipeEnds[0], &signal, 1), 1);
  close(pipeEnds[0]);

  std::vector<std::int64_t> days;
  bool childDone = false;
  int childStatus = -1;
  while (true) {
    const Record record = Read(db.get());
    if (record.oid) {
      days.push_back(std::get<std::int64_t>(record.properties.at(1).value));
      continue;
    }
    if (childDone) {
      break;
    }
    // Nothing more for now: once the child has ended, one last round reads what it left.
    childDone = waitpid(child, &childStatus, WNOHANG) == child;
    if (childDone) {
      continue;
    }
    usleep(1000);
  }
  ASSERT_TRUE(WIFEXITED(childStatus));
  EXPECT_EQ(WEXITSTATUS(childStatus), 0);
  std::vector<std::int64_t> expected;
  for (int day = 50; day < 400; ++day) {
    if (day != 60) {
      expected.push_back(day);
    }
  }
  EXPECT_EQ(days, expected);
}

TEST(ObjectStoreProcess, ReadingOnSeesWhatAnotherProcessChanged) {
  qel::test::TempDataFolder folder;
  const CEOID oid = CreateDatabase(u"QelDevJobs", 0x4715E, {SortOrder({{kCount, 0}})});
  Database db(oid);
  std::vector<CEOID> records;
  for (int i = 0; i < 100; ++i) {
    records.push_back(Write(db.get(), 0, {Int(kCount, 10 * i), Text(kTitle, u"before")}));
  }
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(Read(db.get()).oid, records[i]);
  }
  // The reader holds records read ahead; another process changes some of them.
  const pid_t child = Fork([&] {
    HANDLE jobs = OpenByName(u"QelDevJobs");
    const bool done = CeDeleteRecord(jobs, records[12]) && Write(jobs, 0, {Int(kCount, 145)}) &&
                      Write(jobs, records[16], {Text(kTitle, u"after")}) == records[16];
    return done && CloseHandle(jobs) ? 0 : 2;
  });
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);

  std::vector<std::int64_t> counts;
  for (int i = 0; i < 8; ++i) {
    counts.push_back(std::get<std::int64_t>(Read(db.get()).properties.at(0).value));
  }
  EXPECT_EQ(counts, (std::vector<std::int64_t>{100, 110, 130, 140, 145, 150, 160, 170}));
  ASSERT_EQ(CeSeekDatabase(db.get(), CEDB_SEEK_CEOID, records[16], nullptr), records[16]);
  EXPECT_EQ(Read(db.get()).properties.at(1), Text(kTitle, u"after"));
}

TEST(ObjectStoreProcess, WritesThatReturnedSurviveAWriterKilledMidway) {
  qel::test::TempDataFolder folder;
  ASSERT_NE(CreateDatabase(u"QelDevJobs", 0x4715E, {SortOrder({{kCount, 0}})}), 0u);
  int pipeEnds[2];
  int holdEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  ASSERT_EQ(pipe(holdEnds), 0);
  const pid_t child = Fork([&] {
    close(pipeEnds[0]);
    close(holdEnds[1]);
    HANDLE jobs = OpenByName(u"QelDevJobs");
    for (int i = 0; i < 1000; ++i) {
      const CEOID written = Write(jobs, 0, {Int(kCount, i), Text(kTitle, u"activity " + std::u16string(i % 50, u'x'))});
      if (!written) {
        return 2;
      }
      // Reported only once the write has returned.
      const std::uint32_t report[2] = {written, static_cast<std::uint32_t>(i)};
      if (write(pipeEnds[1], report, sizeof report) != sizeof report) {
        return 3;
      }
      if (i == 400) {
        // However slowly the parent reads, the kill finds this process still writing.
        char never = 0;
        return read(holdEnds[0], &never, 1) == 0 ? 4 : 5;
      }
    }
    return 0;
  });
  close(pipeEnds[1]);
  close(holdEnds[0]);
  std::vector<std::pair<CEOID, int>> returned;
  std::uint32_t report[2];
  bool killed = false;
  while (read(pipeEnds[0], report, sizeof report) == sizeof report) {
    returned.emplace_back(report[0], static_cast<int>(report[1]));
    if (returned.size() == 150 && !killed) {
      kill(child, SIGKILL);
      killed = true;
    }
  }
  close(pipeEnds[0]);
  close(holdEnds[1]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(killed);
  EXPECT_TRUE(WIFSIGNALED(status));
  ASSERT_GE(returned.size(), 150u);
  EXPECT_LT(returned.size(), 1000u);

  HANDLE jobs = OpenByName(u"QelDevJobs");
  ASSERT_NE(jobs, INVALID_HANDLE_VALUE);
  for (const auto& [oid, i] : returned) {
    ASSERT_EQ(CeSeekDatabase(jobs, CEDB_SEEK_CEOID, oid, nullptr), oid);
    EXPECT_EQ(Read(jobs).properties,
              (std::vector<Property>{Int(kCount, i), Text(kTitle, u"activity " + std::u16string(i % 50, u'x'))}));
  }
  // The count kept with the database agrees with the records there are.
  DWORD last = 0;
  ASSERT_NE(CeSeekDatabase(jobs, CEDB_SEEK_END, 0, &last), 0u);
  DWORD counted = 0;
  CeSeekDatabase(jobs, CEDB_SEEK_BEGINNING, 0, nullptr);
  while (Read(jobs).oid) {
    ++counted;
  }
  EXPECT_EQ(last + 1, counted);
  EXPECT_GE(counted, returned.size());
  EXPECT_LE(counted, returned.size() + 1);
  CloseHandle(jobs);
  EXPECT_EQ(OutsideQuery(StoreFile(folder), "PRAGMA integrity_check"), "ok");
}

TEST(ObjectStoreProcess, FilesThatAreNoObjectStoreAreRefusedAndLeftAlone) {
  std::string noise(8192, '\0');
  for (size_t i = 0; i < noise.size(); ++i) {
    noise[i] = static_cast<char>((i * 2654435761u) >> 13);
  }
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
  };
  const std::vector<Case> cases = {
      {"text", [](const auto& file) { WriteFile(file, "these are my notes, not a database\n"); }},
      {"noise", [&](const auto& file) { WriteFile(file, noise); }},
      {"database header over noise",
       [&](const auto& file) { WriteFile(file, std::string("SQLite format 3\0", 16) + noise); }},
      {"database of another program",
       [](const auto& file) {
         OutsideQuery(file, "CREATE TABLE notes(text)");
         OutsideQuery(file, "INSERT INTO notes VALUES ('keep me')");
       }},
      {"object store tables with other column types",
       [](const auto& file) {
         ASSERT_NE(CreateDatabase(u"QelDevJobs", 1, {}), 0u);
         LetGoOfStore();
         OutsideQuery(file, "ALTER TABLE databases RENAME COLUMN name TO old_name");
         OutsideQuery(file, "ALTER TABLE databases ADD COLUMN name TEXT");
       }},
      {"object store of a newer format",
       [](const auto& file) {
         ASSERT_NE(CreateDatabase(u"QelDevJobs", 1, {}), 0u);
         LetGoOfStore();
         OutsideQuery(file, "PRAGMA user_version=2");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qel::test::TempDataFolder folder;
    c.make(StoreFile(folder));
    const std::string bytes = FileBytes(StoreFile(folder));
    LogCapture log;

    EXPECT_EQ(CeFindFirstDatabaseEx(nullptr, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_BADDB));
    EXPECT_EQ(CreateDatabase(u"QelDevJobs", 1, {}), 0u);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_BADDB));
    EXPECT_EQ(OpenByName(u"QelDevJobs"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_BADDB));

    ASSERT_EQ(log.lines.size(), 1u) << "told once, not at every open";
    EXPECT_NE(log.lines[0].find(StoreFile(folder).string()), std::string::npos) << log.lines[0];
    EXPECT_EQ(FileBytes(StoreFile(folder)), bytes);
    EXPECT_FALSE(std::filesystem::exists(StoreFile(folder).string() + "-wal"));
  }
}

// The files set aside as "<store><suffix>.orphan-…", each told by whether it holds `bytes`.
std::vector<bool> SetAside(const qel::test::TempDataFolder& folder, const std::string& suffix, const std::string& bytes) {
  std::vector<bool> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    if (entry.path().filename().string().starts_with(StoreFile(folder).filename().string() + suffix + ".orphan-")) {
      files.push_back(FileBytes(entry.path()) == bytes);
    }
  }
  return files;
}

// A writer killed before it copied its log back into the store, then the store removed: the next
// start makes a new store, and the log (or a rollback journal) left behind is set aside beside it
// and never applied to the new store, which holds nothing and is sound.
TEST(ObjectStoreProcess, ALogLeftByAStoreThatIsGoneIsSetAsideAndNeverApplied) {
  struct Case {
    const char* what;
    const char* leftover;
    std::function<void(const qel::test::TempDataFolder& folder)> leave;
  };
  const auto killedWriter = [] {
    const pid_t writer = Fork([] {
      const CEOID oid = CreateDatabase(u"QelDevJobs", 0x4715E, {SortOrder({{kCount, 0}})});
      Database db(oid);
      for (int i = 0; i < 300; ++i) {
        if (Write(db.get(), 0, {Int(kCount, i), Text(kTitle, std::u16string(200, u'w'))}) == 0) {
          return 1;
        }
      }
      return 0;  // ends without closing, as a kill leaves it
    });
    int status = -1;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_EQ(WEXITSTATUS(status), 0);
  };
  const std::vector<Case> cases = {
      {"a write-ahead log with writes", "-wal",
       [&](const qel::test::TempDataFolder& folder) {
         killedWriter();
         ASSERT_GT(std::filesystem::file_size(StoreFile(folder).string() + "-wal"), 32u);
         std::filesystem::remove(StoreFile(folder));
       }},
      {"a rollback journal of a writer killed mid-transaction", "-journal",
       [&](const qel::test::TempDataFolder& folder) {
         killedWriter();
         OutsideQuery(StoreFile(folder), "SELECT count(*) FROM records");  // the log copied back
         ASSERT_FALSE(std::filesystem::exists(StoreFile(folder).string() + "-wal"));
         const std::filesystem::path other = folder.Path() / "other.sqlite3";
         std::filesystem::copy_file(StoreFile(folder), other);
         const pid_t writer = Fork([&] {
           sqlite3* db = nullptr;
           sqlite3_open(other.c_str(), &db);
           sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA cache_size=4; BEGIN; UPDATE records SET props = "
                            "zeroblob(300); DELETE FROM databases;", nullptr, nullptr, nullptr);
           return 0;  // ends in the transaction: the journal is hot
         });
         int status = -1;
         ASSERT_EQ(waitpid(writer, &status, 0), writer);
         ASSERT_GT(std::filesystem::file_size(other.string() + "-journal"), 0u);
         std::filesystem::rename(other.string() + "-journal", StoreFile(folder).string() + "-journal");
         std::filesystem::remove(other);
         std::filesystem::remove(StoreFile(folder));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qel::test::TempDataFolder folder;
    c.leave(folder);
    const std::string leftover = FileBytes(StoreFile(folder).string() + c.leftover);

    HANDLE find = CeFindFirstDatabaseEx(nullptr, 0);
    ASSERT_NE(find, INVALID_HANDLE_VALUE) << Error();
    EXPECT_EQ(CeFindNextDatabase(find), 0u) << "the new store holds no database";
    CloseHandle(find);
    ASSERT_NE(CreateDatabase(u"QelDevFavJobs", 0x4715E, {}), 0u) << Error();
    LetGoOfStore();
    EXPECT_EQ(OutsideQuery(StoreFile(folder), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(OutsideQuery(StoreFile(folder), "SELECT count(*) FROM records"), "0");
    EXPECT_EQ(SetAside(folder, c.leftover, leftover), std::vector<bool>{true}) << "kept, byte for byte";
  }
}

TEST(ObjectStoreProcess, ASortOrderWithoutOneToThreePropertiesIsADamagedStore) {
  for (int count : {-1, 0, 4, 65535}) {
    SCOPED_TRACE(count);
    qel::test::TempDataFolder folder;
    const CEOID jobs = CreateDatabase(u"QelDevJobs", 1, {SortOrder({{kCount, 0}})});
    const CEOID types = CreateDatabase(u"QelDevTypes", 1, {SortOrder({{kId, 0}})});
    Database typesDb(types);
    ASSERT_NE(Write(typesDb.get(), 0, {Text(kId, u"WT0")}), 0u);
    const std::string damage = "UPDATE sort_orders SET prop_count = " + std::to_string(count) +
                               " WHERE db = " + std::to_string(jobs);
    OutsideQuery(StoreFile(folder), damage.c_str());
    LogCapture log;

    Database jobsDb(jobs);
    EXPECT_FALSE(jobsDb.IsOpen());
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_BADDB));
    // As for any damage, the store takes no more writes, through any handle.
    EXPECT_EQ(Write(typesDb.get(), 0, {Text(kId, u"WT1")}), 0u);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_BADDB));
    EXPECT_EQ(CreateDatabase(u"Other", 1, {}), 0u);
    EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_BADDB));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines[0].find("damaged"), std::string::npos) << log.lines[0];
    EXPECT_EQ(OutsideQuery(StoreFile(folder), "SELECT count(*) FROM records"), "1");
    EXPECT_EQ(OutsideQuery(StoreFile(folder), "SELECT count(*) FROM databases"), "2");
  }
}

TEST(ObjectStoreProcess, DamagedStoreFailsAndIsNotWrittenTo) {
  qel::test::TempDataFolder folder;
  const CEOID oid = CreateDatabase(u"QelDevJobs", 1, {SortOrder({{kCount, 0}})});
  {
    Database db(oid);
    qel::ObjectStoreBatch batch(db.get());
    for (int i = 0; i < 500; ++i) {
      Write(db.get(), 0, {Int(kCount, i), Text(kTitle, std::u16string(100, u'r'))});
    }
    ASSERT_TRUE(batch.Commit());
  }
  LetGoOfStore();
  // Every page after the first twelve (the schema and the tables' roots) overwritten.
  std::string bytes = FileBytes(StoreFile(folder));
  ASSERT_GT(bytes.size(), 20u * 4096);
  for (size_t i = 12 * 4096; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(0xA5 ^ i);
  }
  WriteFile(StoreFile(folder), bytes);

  LogCapture log;
  // The damage found by a read is reported as a refusal, and so is every call refused for it.
  std::vector<std::pair<std::filesystem::path, DWORD>> reported;
  qel::SetWriteFailureListener([&](const std::filesystem::path& file, DWORD error) { reported.emplace_back(file, error); });
  const auto refusals = [&folder](size_t count) {
    return std::vector<std::pair<std::filesystem::path, DWORD>>(count, {StoreFile(folder), ERROR_BADDB});
  };
  Database db(oid);
  ASSERT_TRUE(db.IsOpen());
  CEOID read = 0;
  for (int i = 0; i < 600 && (read = Read(db.get()).oid) != 0; ++i) {
  }
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_BADDB));
  EXPECT_EQ(reported, refusals(1));
  // Once found damaged, the store takes no more writes.
  EXPECT_EQ(Write(db.get(), 0, {Int(kCount, 1)}), 0u);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_BADDB));
  EXPECT_EQ(CreateDatabase(u"Other", 1, {}), 0u);
  EXPECT_EQ(Error(), static_cast<DWORD>(ERROR_BADDB));
  qel::SetWriteFailureListener(nullptr);
  EXPECT_EQ(reported, refusals(3));
  ASSERT_FALSE(log.lines.empty());
  EXPECT_NE(log.lines[0].find("damaged"), std::string::npos) << log.lines[0];
  EXPECT_EQ(FileBytes(StoreFile(folder)), bytes);
}

TEST(ObjectStoreProcess, WritesRefusedByTheFileSystemAreReported) {
  qel::test::TempDataFolder folder;
  std::vector<std::pair<std::filesystem::path, DWORD>> reported;
  qel::SetWriteFailureListener([&](const std::filesystem::path& file, DWORD error) { reported.emplace_back(file, error); });
  std::shared_ptr<qel::ObjectStoreConnection> store = qel::ObjectStoreConnection::ForDataFolder();
  LogCapture log;
  EXPECT_EQ(store->ErrorFor({SQLITE_FULL, "database or disk is full"}, true), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(store->ErrorFor({SQLITE_IOERR_WRITE, "disk I/O error"}, true), static_cast<DWORD>(ERROR_WRITE_FAULT));
  EXPECT_EQ(store->ErrorFor({SQLITE_FULL, "database or disk is full"}, false), static_cast<DWORD>(ERROR_DISK_FULL))
      << "a read is no write";
  EXPECT_EQ(store->ErrorFor({SQLITE_RANGE, "column index out of range"}, true),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER))
      << "a mistake of the caller";
  qel::SetWriteFailureListener(nullptr);
  const std::vector<std::pair<std::filesystem::path, DWORD>> expected = {
      {StoreFile(folder), ERROR_DISK_FULL}, {StoreFile(folder), ERROR_WRITE_FAULT}};
  EXPECT_EQ(reported, expected);
  EXPECT_EQ(log.lines.size(), 3u) << "each failure of the file system is logged with the file's name";
}

// A start reads every page of the store unless the store is as it was last known sound: a
// connection that opened it so and met no damage marks it again when it closes, unless another
// process took the mark away meanwhile or wrote into the store; a process killed while writing, or
// a connection that found damage (from the moment it does), leaves it unmarked.
TEST(ObjectStoreProcess, OnlyAStoreLeftSoundByItsConnectionIsMarkedSound) {
  qel::test::TempDataFolder folder;
  const CEOID oid = CreateDatabase(u"QelDevJobs", 1, {SortOrder({{kCount, 0}})});
  const auto writeRecords = [oid](int count) {
    Database db(oid);
    for (int i = 0; i < count; ++i) {
      if (Write(db.get(), 0, {Int(kCount, i), Text(kTitle, std::u16string(100, u'r'))}) == 0) {
        return false;
      }
    }
    return true;
  };
  ASSERT_TRUE(writeRecords(10));
  LetGoOfStore();
  EXPECT_FALSE(qel::SoundFileMark::Holds(StoreFile(folder))) << "never found sound";

  qel::SoundFileMark::Make(StoreFile(folder));  // as the start does after reading every page
  ASSERT_TRUE(writeRecords(500));
  LetGoOfStore();
  EXPECT_TRUE(qel::SoundFileMark::Holds(StoreFile(folder))) << "left sound by its own writes";

  const pid_t killed = Fork([&] { return writeRecords(5) ? 0 : 1; });  // ends without closing
  int status = 0;
  ASSERT_EQ(waitpid(killed, &status, 0), killed);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(qel::SoundFileMark::Holds(StoreFile(folder))) << "left with writes in its log";

  ASSERT_TRUE(writeRecords(1));
  LetGoOfStore();  // the log copied back
  qel::SoundFileMark::Make(StoreFile(folder));
  ASSERT_TRUE(qel::SoundFileMark::Holds(StoreFile(folder)));
  ASSERT_TRUE(writeRecords(5));
  qel::SoundFileMark::Remove(StoreFile(folder));  // as another process that met damage leaves it
  ASSERT_TRUE(writeRecords(5));
  LetGoOfStore();
  EXPECT_FALSE(std::filesystem::exists(qel::SoundFileMark::MarkFile(StoreFile(folder))))
      << "a mark taken away meanwhile is not made again";

  qel::SoundFileMark::Make(StoreFile(folder));
  ASSERT_TRUE(writeRecords(5));
  OutsideQuery(StoreFile(folder), "UPDATE store SET next_oid = next_oid + 1");  // another program's write
  ASSERT_TRUE(writeRecords(5));
  LetGoOfStore();
  EXPECT_FALSE(qel::SoundFileMark::Holds(StoreFile(folder)))
      << "another program wrote while the store was open: its bytes were never read through";

  LetGoOfStore();
  std::string bytes = FileBytes(StoreFile(folder));
  for (size_t i = 12 * 4096; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(0xA5 ^ i);
  }
  WriteFile(StoreFile(folder), bytes);
  std::filesystem::remove(StoreFile(folder).string() + "-wal");
  qel::SoundFileMark::Make(StoreFile(folder));  // damage the start's reading did not see
  {
    LogCapture log;
    Database db(oid);
    for (int i = 0; i < 600 && Read(db.get()).oid != 0; ++i) {
    }
    ASSERT_EQ(Error(), static_cast<DWORD>(ERROR_BADDB));
    EXPECT_FALSE(std::filesystem::exists(qel::SoundFileMark::MarkFile(StoreFile(folder))))
        << "taken away as soon as the damage is met";
  }
  LetGoOfStore();
  EXPECT_FALSE(std::filesystem::exists(qel::SoundFileMark::MarkFile(StoreFile(folder))));
}
