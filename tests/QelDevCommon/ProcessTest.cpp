// The databases shared with another process: a second process that holds a database's mutex
// (the first waits at most 10 seconds, then fails cleanly), one that holds the store's write
// lock while the first empties a database, and a writer killed in the middle of its writes.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "DatabaseTestKit.h"
#include "QelCommon/PersonLean.h"
#include "QelDevCommon/JobDatabase.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "support/Patience.h"
#include "wince/ObjectStoreBatch.h"
#include "wince/ObjectStoreConnection.h"
#include "wince/Synchronization.h"

using namespace database_test;

namespace {

using Clock = std::chrono::steady_clock;

// Holds the database's named mutex, as the synchronisation side would, from 'L' (sent once it
// holds it) until the parent sends 'R'; answers 'U' once released.
int HoldDatabaseMutex(LPCWSTR name, int toParent, int fromParent) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  const DWORD taken = WaitForSingleObject(mutex, qel::test::kPatienceMs);
  if (taken != WAIT_OBJECT_0) {
    return 2;
  }
  SendByte(toParent, 'L');
  if (ReceiveByte(fromParent) != 'R') {
    return 3;
  }
  ReleaseMutex(mutex);
  SendByte(toParent, 'U');
  ReceiveByte(fromParent);  // the end of the pipe
  CloseHandle(mutex);
  return 0;
}

// While another process holds `mutex`, `operation` must wait about 10 seconds, fail, log the
// failure at level 16 and leave the mutex alone; once it is free the operation succeeds and
// leaves the mutex as it found it.
void ExpectCleanTimeout(const qel::test::TempDataFolder& device, LPCWSTR name, HANDLE mutex,
                        const std::function<bool()>& operation) {
  Child holder(
      [name](int toParent, int fromParent) { return HoldDatabaseMutex(name, toParent, fromParent); });
  char byte = 0;
  ASSERT_TRUE(holder.Receive(byte));
  ASSERT_EQ(byte, 'L');

  LogCapture log(device.Path());
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(operation());
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  EXPECT_GE(waited.count(), 9900);
  EXPECT_LT(waited.count(), 15000);
  EXPECT_TRUE(log.ContainsPrefix("16|Cannot lock database")) << "the failure is logged at level 16";
  // Nothing was released: the other process still holds the mutex, and this one holds no take.
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
  EXPECT_FALSE(ReleaseMutex(mutex));

  holder.Send('R');
  ASSERT_TRUE(holder.Receive(byte));
  ASSERT_EQ(byte, 'U');
  EXPECT_TRUE(operation());
  // Every take of the operation was given back.
  ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_FALSE(ReleaseMutex(mutex));
  holder.Send('Q');
  EXPECT_EQ(holder.Wait(), 0);
}

class ProcessTest : public DatabaseTest {};

TEST_F(ProcessTest, AnActivityWriteFailsCleanlyWhileAnotherProcessHoldsTheMutex) {
  CJobDatabase jobs(u"QelDevJobs");
  ASSERT_TRUE(jobs.OpenIfClosed(true));
  auto job = MakeJob(u"job", Day(2024, 3, 12), Utc(2024, 3, 12, 8), Utc(2024, 3, 12, 9));
  ExpectCleanTimeout(device_, u"QelDevJobs", jobs.GetMutex(),
                     [&] { return jobs.AddJob(job.get(), true) != 0; });
  EXPECT_EQ(jobs.GetRecordCount(), 1) << "only the write after the release";
}

// A day that could not be read for the wait is no empty day, and says why.
TEST_F(ProcessTest, ADayReadFailsCleanlyWhileAnotherProcessHoldsTheMutex) {
  CJobDatabase jobs(u"QelDevJobs");
  ASSERT_TRUE(jobs.OpenIfClosed(true));
  auto job = MakeJob(u"job", Day(2024, 3, 12), Utc(2024, 3, 12, 8), Utc(2024, 3, 12, 9));
  ASSERT_NE(jobs.AddJob(job.get(), true), 0u);
  std::vector<int> counts;
  std::vector<DWORD> errors;
  ExpectCleanTimeout(device_, u"QelDevJobs", jobs.GetMutex(), [&] {
    JobList list;
    counts.push_back(jobs.ReadDay(Day(2024, 3, 12), list.Get(), true));
    errors.push_back(jobs.GetLastErrorCode());
    return counts.back() >= 0;
  });
  EXPECT_EQ(counts, (std::vector<int>{-1, 1}));
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0], static_cast<DWORD>(ERROR_TIMEOUT));
}

TEST_F(ProcessTest, AReferenceRewriteFailsCleanlyWhileAnotherProcessHoldsTheMutex) {
  CQelTypeDatabase types(u"QelDevTypes");
  ASSERT_TRUE(types.OpenIfClosed(true));
  CPersonLean person(true);
  person.SetName(CStringLean(u"Anne"));
  ASSERT_NE(types.AddQelType(&person, true), 0u);
  person.SetName(CStringLean(u"Anne-Marie"));
  // The rewrite locks, and its search locks again inside.
  ExpectCleanTimeout(device_, u"QelDevTypes", types.GetMutex(),
                     [&] { return types.ModifyQelType(&person, true); });
}

TEST_F(ProcessTest, EmptyingADatabaseEndsWhenADeleteFails) {
  CJobDatabase jobs(u"QelDevJobs");
  ASSERT_TRUE(jobs.OpenIfClosed(true));
  for (int i = 1; i <= 3; ++i) {
    auto job = MakeJob(CQelUtilLean::CreateGUID().GetBuffer(), Day(2024, 3, i), Utc(2024, 3, i, 8), {});
    ASSERT_NE(jobs.AddJob(job.get(), true), 0u);
  }
  // Another program holds the store's write lock for longer than the store waits.
  const std::string file = (device_.Path() / "objectstore.sqlite3").string();
  Child writer([file](int toParent, int fromParent) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
      return 2;
    }
    SendByte(toParent, 'L');
    ReceiveByte(fromParent);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
  });
  char byte = 0;
  ASSERT_TRUE(writer.Receive(byte));
  ASSERT_EQ(byte, 'L');

  LogCapture log(device_.Path());
  jobs.DeleteAllRecords(true);  // must come back rather than try the same record for ever
  EXPECT_TRUE(log.ContainsPrefix("16|Delete failed"));
  writer.Send('Q');
  EXPECT_EQ(writer.Wait(), 0);
  EXPECT_EQ(jobs.GetRecordCount(), 3);
  jobs.DeleteAllRecords(true);
  EXPECT_EQ(jobs.GetRecordCount(), 0);
}

// Answers the first column of the first row of `sql` on the store file, as another program.
std::string StoreQuery(const std::filesystem::path& file, const char* sql) {
  sqlite3* db = nullptr;
  std::string answer;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return answer;
}

TEST_F(ProcessTest, EveryWriteThatReturnedSurvivesAWriterKilledMidway) {
  constexpr int kWrites = 1000;
  constexpr int kKillAfter = 300;
  {
    CJobDatabase jobs(u"QelDevJobs");
    ASSERT_TRUE(jobs.OpenIfClosed(true));
  }
  Child writer([](int toParent, int) {
    CJobDatabase jobs(u"QelDevJobs");
    if (!jobs.OpenIfClosed(false)) {
      return 2;
    }
    for (int i = 0; i < kWrites; ++i) {
      char id[16];
      std::snprintf(id, sizeof id, "job-%04d", i);
      const WORD day = static_cast<WORD>(1 + i / 40);
      const std::u16string wideId(id, id + std::strlen(id));
      auto job = MakeJob(wideId.c_str(), Day(2024, 1, day), Utc(2024, 1, day, static_cast<WORD>(i % 24)), {});
      if (jobs.AddJob(job.get(), true) == 0) {
        return 3;
      }
      SendByte(toParent, 'w');  // this write returned
    }
    return 0;
  });
  int acknowledged = 0;
  char byte = 0;
  while (acknowledged < kKillAfter && writer.Receive(byte)) {
    ++acknowledged;
  }
  writer.Kill();
  EXPECT_EQ(writer.Wait(), -1) << "killed, not finished";
  while (writer.Receive(byte)) {
    ++acknowledged;  // sent before the kill
  }
  ASSERT_GE(acknowledged, kKillAfter);
  ASSERT_LT(acknowledged, kWrites);

  const std::filesystem::path store = device_.Path() / "objectstore.sqlite3";
  EXPECT_EQ(StoreQuery(store, "PRAGMA integrity_check"), "ok");
  CJobDatabase jobs(u"QelDevJobs");
  ASSERT_TRUE(jobs.OpenIfClosed(false));
  JobList list;
  const int stored = jobs.Read(list.Get(), true);  // the killed holder's mutex is free again
  EXPECT_GE(stored, acknowledged);
  EXPECT_LE(stored, acknowledged + 1) << "at most the write in flight besides";
  const std::vector<std::string> read = list.Ids();
  const std::set<std::string> ids(read.begin(), read.end());
  for (int i = 0; i < acknowledged; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "job-%04d", i);
    EXPECT_TRUE(ids.count(id)) << id;
  }
}

// A store another program damaged: the day cannot be read, which is no empty day.
TEST_F(ProcessTest, ADayOfADamagedStoreIsNotReadAsAnEmptyDay) {
  const std::filesystem::path store = device_.Path() / "objectstore.sqlite3";
  {
    CJobDatabase jobs(u"QelDevJobs");
    ASSERT_TRUE(jobs.OpenIfClosed(true));
    qel::ObjectStoreBatch batch(jobs.GetHandle());
    for (int i = 0; i < 500; ++i) {
      auto job = MakeJob(CQelUtilLean::CreateGUID().GetBuffer(), Day(2024, 3, 12),
                         Utc(2024, 3, 12, static_cast<WORD>(i % 24)), {},
                         std::u16string(100, u'r').c_str());
      ASSERT_NE(jobs.AddJob(job.get(), false), 0u);
    }
    ASSERT_TRUE(batch.Commit());
    JobList list;
    ASSERT_EQ(jobs.ReadDay(Day(2024, 3, 12), list.Get(), true), 500);
  }
  {
    // This process lets go of the store, as a program that ends does.
    qel::test::TempDataFolder elsewhere;
    CloseHandle(CeFindFirstDatabaseEx(nullptr, 0));
  }
  // Every page after the first twelve (the schema and the tables' roots) overwritten.
  std::string bytes;
  {
    std::ifstream in(store, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(bytes.size(), 20u * 4096);
  for (size_t i = 12 * 4096; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(0xA5 ^ i);
  }
  std::ofstream(store, std::ios::binary | std::ios::trunc) << bytes;

  std::vector<std::string> storeLog;
  qel::SetObjectStoreLogSink([&storeLog](const std::string& line) { storeLog.push_back(line); });
  CJobDatabase jobs(u"QelDevJobs");
  ASSERT_TRUE(jobs.OpenIfClosed(false));
  JobList list;
  EXPECT_EQ(jobs.ReadDay(Day(2024, 3, 12), list.Get(), true), -1);
  EXPECT_EQ(jobs.ReadDay(Day(2024, 3, 13), list.Get(), true), -1);
  qel::SetObjectStoreLogSink(nullptr);
  EXPECT_FALSE(storeLog.empty());
}

}  // namespace
