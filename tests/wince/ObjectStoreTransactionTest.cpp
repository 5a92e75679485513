// The object store's transaction of several writes: stored whole on the outermost Commit, taken
// back when it ends without one, when an inner part did not finish, when a write was refused by
// the file system, or when the commit itself fails; nothing of a failed transaction reaches the
// file.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <vector>

#include "ObjectStoreTestKit.h"
#include "wince/ObjectStoreTransaction.h"
#include "wince/WriteFailures.h"

using namespace objectstore_test;

namespace {

int RecordCount(HANDLE db) {
  int count = 0;
  if (CeSeekDatabase(db, CEDB_SEEK_BEGINNING, 0, nullptr) != 0) {
    while (Read(db).oid != 0) {
      ++count;
    }
  }
  return count;
}

struct TransactionCase {
  const char* what;
  // Writes through the handle under an open transaction; answers whether to commit.
  std::function<bool(HANDLE db)> body;
  bool committed;  // what Commit answers
  int records;     // stored afterwards
};

CEOID WriteOne(HANDLE db, int number) { return Write(db, 0, {Int(kCount, number)}); }

}  // namespace

TEST(ObjectStoreTransaction, StoresItsWritesWholeOrNotAtAll) {
  const auto failOnce = [](qel::StoreWriteStep failing) {
    qel::SetStoreWriteFaultForTest([failing, done = false](qel::StoreWriteStep step) mutable {
      const bool now = step == failing && !done;
      done = done || now;
      return now ? SQLITE_FULL : SQLITE_OK;
    });
  };
  const std::vector<TransactionCase> cases = {
      {"two writes committed", [](HANDLE db) { return WriteOne(db, 1) && WriteOne(db, 2); }, true, 2},
      {"nothing written", [](HANDLE) { return true; }, true, 0},
      {"an inner transaction committed inside",
       [](HANDLE db) {
         qel::ObjectStoreTransaction inner;
         return WriteOne(db, 1) && inner.Commit() && WriteOne(db, 2);
       },
       true, 2},
      {"an inner transaction that did not finish",
       [](HANDLE db) {
         WriteOne(db, 1);
         qel::ObjectStoreTransaction inner;
         WriteOne(db, 2);
         return true;
       },
       false, 0},
      {"a write refused by the disk, the caller going on",
       [&failOnce](HANDLE db) {
         WriteOne(db, 1);
         failOnce(qel::StoreWriteStep::kWriteRecord);
         const bool refused = WriteOne(db, 2) == 0 && GetLastError() == ERROR_DISK_FULL;
         qel::SetStoreWriteFaultForTest(nullptr);
         return refused && WriteOne(db, 3) != 0;
       },
       false, 0},
      {"a refused commit",
       [&failOnce](HANDLE db) {
         WriteOne(db, 1);
         WriteOne(db, 2);
         failOnce(qel::StoreWriteStep::kCommit);
         return true;
       },
       false, 0},
  };
  for (const TransactionCase& c : cases) {
    SCOPED_TRACE(c.what);
    qel::test::TempDataFolder folder;
    const CEOID oid = CreateDatabase(u"QelDevJobs", 0x4715E, {});
    ASSERT_NE(oid, 0u);
    Database db(oid);
    qel::WriteFailureCapture told;
    {
      qel::ObjectStoreTransaction transaction;
      EXPECT_TRUE(qel::ObjectStoreTransaction::IsOpen());
      ASSERT_TRUE(c.body(db.get()));
      EXPECT_EQ(transaction.Commit() != FALSE, c.committed);
      qel::SetStoreWriteFaultForTest(nullptr);
    }
    EXPECT_FALSE(qel::ObjectStoreTransaction::IsOpen());
    EXPECT_EQ(RecordCount(db.get()), c.records);
    // A later write stands on its own again.
    EXPECT_NE(WriteOne(db.get(), 9), 0u);
    EXPECT_EQ(RecordCount(db.get()), c.records + 1);
  }
}

TEST(ObjectStoreTransaction, WhatIsHeldUntilTheEndIsReleasedAfterTheOutermostOnly) {
  std::vector<const char*> released;
  {
    qel::ObjectStoreTransaction outer;
    {
      qel::ObjectStoreTransaction inner;
      qel::ObjectStoreTransaction::HoldUntilEnd([&released] { released.push_back("inner"); });
      EXPECT_TRUE(inner.Commit());
    }
    EXPECT_TRUE(released.empty());
  }
  EXPECT_EQ(released, (std::vector<const char*>{"inner"}));
  qel::ObjectStoreTransaction::HoldUntilEnd([&released] { released.push_back("none open"); });
  EXPECT_EQ(released.size(), 2u) << "released at once";
}
