// A change of several records against a store that fails or dies half-way: the document's
// commands (a new activity that ends the running one, a split, a favourite added before
// others, two reference items changed as one step) store all their records or none. A write refused by the store (injected at the
// store's test seam) leaves the store, the day, the favourites and the undo history as they
// were, even for a process that opens the store afresh, and tells the user in one box; a process
// killed at any write of a create command leaves at most one running activity.

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DocumentTestKit.h"
#include "QelCommon/Job.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelDevCommon/DocJobDatabase.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "app/QelDevDoc.h"
#include "app/QelDevSettings.h"
#include "app/commands/CompositeCommand.h"
#include "app/commands/CreateActivityCommand.h"
#include "app/commands/FavoriteCommands.h"
#include "app/commands/ModifyQelTypeCommand.h"
#include "framework/core/MessageBoxSeam.h"
#include "support/ScopedTestClock.h"
#include "support/StopAtWrite.h"
#include "support/TempDataFolder.h"
#include "wince/ObjectStoreTransaction.h"

namespace {

using document_test::LocalDay;
using document_test::LocalTime;
using document_test::Row;
using document_test::RowsOf;
using document_test::SecondProcess;
using document_test::Sorted;
using document_test::Store;
using qel::StoreWriteStep;
using qel::test::StopAtWrite;
using qel::test::MakeSystemTime;
using Rows = std::vector<Row>;

constexpr FILETIME kRunning{};

// The n-th store step of a kind fails as a full disk does, while the object lives.
class InjectedFault {
 public:
  InjectedFault(StoreWriteStep step, int nth) {
    qel::SetStoreWriteFaultForTest([step, nth, count = 0](StoreWriteStep now) mutable {
      return now == step && ++count == nth ? SQLITE_FULL : SQLITE_OK;
    });
  }
  ~InjectedFault() { qel::SetStoreWriteFaultForTest(nullptr); }
  InjectedFault(const InjectedFault&) = delete;
  InjectedFault& operator=(const InjectedFault&) = delete;
};

constexpr LPCWSTR kReferenceData = u"QelDevTypes";

// "id name" of every reference item of the list, in a fixed order.
Rows TypeRows(const CQelTypeListLean& list) {
  Rows rows;
  for (int index = 0; index < list.GetCount(); ++index) {
    const CQelTypeLean* item = list.GetAt(index);
    rows.push_back({document_test::Narrow(item->GetId().GetBuffer()), document_test::Narrow(item->GetName().GetBuffer()), ""});
  }
  return Sorted(rows);
}

// Every record of the database, in a fixed order.
Rows StoredRows(LPCWSTR database) {
  if (std::u16string(database) == kReferenceData) {
    CQelTypeDatabase stored(database);
    CQelTypeListLean list(true, 100);
    if (stored.OpenIfClosed(false)) {
      stored.Read(&list, true);
    }
    return TypeRows(list);
  }
  CJobDatabase stored(database);
  if (!stored.OpenIfClosed(false)) {
    return {};
  }
  CJobListLean list(true, 100);
  stored.Read(&list, true);
  const Rows rows = Sorted(RowsOf(list));
  document_test::TakeRecords(list);
  return rows;
}

// What a program started afresh finds: the rows read by a new process with its own connection.
bool FreshProcessFinds(LPCWSTR database, const Rows& expected) {
  SecondProcess reader([&](SecondProcess&) { return StoredRows(database) == expected ? 0 : 1; });
  return reader.Join() == 0;
}

int RunningCount(const Rows& rows) {
  int running = 0;
  for (const Row& row : rows) {
    running += row.end == "running" ? 1 : 0;
  }
  return running;
}

class StoreFaultTest : public ::testing::Test {
 public:  // the cases' actions reach the document
  static FILETIME Today() { return LocalDay(2024, 3, 12); }
  static FILETIME At(WORD hour, WORD minute = 0) { return LocalTime(2024, 3, 12, hour, minute); }

  void StoreFavorite(const char16_t* title, int position) {
    CJob favorite(true);
    favorite.SetTitle(title);
    favorite.SetCategory(u"1 Cat");
    qel::SetFavoritePosition(favorite, position);
    ASSERT_NE(favorites_.AddJob(&favorite, true), 0u);
  }

  // The settings and the document as the start-up builds them, a second after.
  void Open() {
    settings_ = std::make_unique<CQelDevSettings>();
    doc_ = std::make_unique<CQelDevDoc>(settings_.get());
    ASSERT_TRUE(doc_->OnNewDocument());
    clock_.Advance(1000);
  }

  BOOL AddFavoriteFirst() {
    CJobListLean* list = doc_->GetFavoritesList();
    std::vector<CJobLean*> rows;
    for (int index = 0; index < list->GetCount(); ++index) {
      rows.push_back(list->GetAt(index));
    }
    auto favorite = std::make_unique<CJob>(true);
    favorite->SetTitle(u"Nouveau");
    favorite->SetCategory(u"1 Cat");
    return doc_->ExecuteCommand(
        qel::MakeAddFavoriteCommand(list, doc_->GetFavoritesDatabase(), rows, 0, std::move(favorite)));
  }

  qel::test::TempDataFolder device_;
  qel::test::ScopedTestTimeZone zone_{"Europe/Paris"};
  qel::test::ScopedTestClock clock_{MakeSystemTime(2024, 3, 12, 9)};  // 10:00 in Paris
  qel::MessageBoxSeam boxes_;
  Store store_;
  CDocJobDatabase favorites_{u"QelDevFavJobs"};
  std::unique_ptr<CQelDevSettings> settings_;
  std::unique_ptr<CQelDevDoc> doc_;
};

struct FaultCase {
  const char* what;
  StoreWriteStep step;
  int nth;
  LPCWSTR database;         // where the change goes
  const char16_t* change;  // its description
  std::function<BOOL(StoreFaultTest&)> act;
};

TEST_F(StoreFaultTest, AChangeWhoseStoreFailsHalfWayIsStoredWholeOrNotAtAllAndTold) {
  favorites_.OpenIfClosed(true);
  store_.Add(u"Mail", Today(), At(8), At(9));
  store_.Add(u"Code", Today(), At(9), kRunning);
  StoreFavorite(u"Un", 0);
  StoreFavorite(u"Deux", 1);
  const auto newActivity = [](StoreFaultTest& test) {
    const int before = test.doc_->GetJobList()->GetCount();
    test.clock_.Advance(1000);  // past the one-second guard of the last attempt
    test.doc_->OnNewActivity();
    return test.doc_->GetJobList()->GetCount() > before ? TRUE : FALSE;
  };
  const auto split = [](StoreFaultTest& test) {
    return test.doc_->SplitActivity(new CJob(true), 0, TRUE);
  };
  const auto favorite = [](StoreFaultTest& test) { return test.AddFavoriteFirst(); };
  const auto renameTypes = [](StoreFaultTest& test) {
    CQelTypeListLean* types = test.settings_->GetWorkTypes();
    auto composite = std::make_unique<CCompositeCommand>(CStringLean(u"Renommer"));
    for (int index = 0; index < 2; ++index) {
      std::unique_ptr<CQelTypeLean> renamed(types->GetAt(index)->Clone());
      renamed->SetName(CStringLean(index == 0 ? u"Premier" : u"Second"));
      composite->Add(std::make_unique<CModifyQelTypeCommand>(0, types, test.settings_->GetTypeDatabase(),
                                                             renamed.release(), TRUE, TRUE));
    }
    return test.doc_->ExecuteCommand(std::move(composite));
  };
  const std::vector<FaultCase> cases = {
      {"new activity: the running one's end fails", StoreWriteStep::kWriteRecord, 2, u"QelDevJobs",
       u"Créer une activité", newActivity},
      {"new activity: the commit fails", StoreWriteStep::kCommit, 1, u"QelDevJobs", u"Créer une activité",
       newActivity},
      {"split: its second record fails", StoreWriteStep::kWriteRecord, 2, u"QelDevJobs", u"Split", split},
      {"favourite before two others: the second renumbering fails", StoreWriteStep::kWriteRecord, 2,
       u"QelDevFavJobs", u"Créer une activité favorite", favorite},
      {"two activity types renamed as one step: the second fails", StoreWriteStep::kWriteRecord, 2, kReferenceData,
       u"Renommer", renameTypes},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    const Rows before = StoredRows(c.database);
    const std::size_t boxes = boxes_.Calls().size();
    {
      InjectedFault fault(c.step, c.nth);
      EXPECT_FALSE(c.act(*this));
    }
    EXPECT_EQ(StoredRows(c.database), before);
    EXPECT_TRUE(FreshProcessFinds(c.database, before)) << "a new start finds the change half made";
    EXPECT_EQ(Sorted(RowsOf(*doc_->GetJobList())), StoredRows(u"QelDevJobs"));
    EXPECT_EQ(Sorted(RowsOf(*doc_->GetFavoritesList())), StoredRows(u"QelDevFavJobs"));
    const auto storedTypes = StoredRows(kReferenceData);
    const auto listedTypes = TypeRows(*settings_->GetWorkTypes());
    EXPECT_TRUE(std::includes(storedTypes.begin(), storedTypes.end(), listedTypes.begin(), listedTypes.end()));
    EXPECT_FALSE(doc_->GetHistory().CanUndo());
    ASSERT_EQ(boxes_.Calls().size(), boxes + 1) << "one box for the failed change";
    const std::u16string& text = boxes_.Calls().back().text;
    EXPECT_EQ(text.rfind(u"La modification « " + std::u16string(c.change) + u" » n'a pas pu être enregistrée dans « ", 0), 0u)
        << document_test::Narrow(text.c_str());
    EXPECT_NE(text.find(u"le disque est plein."), std::u16string::npos);
    EXPECT_NE(text.find(u"Elle n'a pas été faite"), std::u16string::npos);

    // Without the fault the same change is stored whole, as a new start finds it.
    ASSERT_TRUE(c.act(*this));
    const Rows after = StoredRows(c.database);
    EXPECT_NE(after, before);
    EXPECT_TRUE(FreshProcessFinds(c.database, after));
    EXPECT_LE(RunningCount(StoredRows(u"QelDevJobs")), 1);
    EXPECT_EQ(boxes_.Calls().size(), boxes + 1);
    // Back to the start for the next case.
    doc_->OnUndo();
    EXPECT_EQ(StoredRows(c.database), before);
    doc_.reset();
    settings_.reset();
  }
}

TEST_F(StoreFaultTest, AnUndoWhoseStoreFailsChangesNothingAndCanBeTriedAgain) {
  store_.Add(u"Code", Today(), At(9), kRunning);
  Open();
  doc_->OnNewActivity();
  const Rows made = StoredRows(u"QelDevJobs");
  ASSERT_EQ(made.size(), 2u);
  {
    InjectedFault fault(StoreWriteStep::kWriteRecord, 1);  // the running one's old end
    doc_->OnUndo();
  }
  EXPECT_EQ(StoredRows(u"QelDevJobs"), made);
  EXPECT_EQ(Sorted(RowsOf(*doc_->GetJobList())), made);
  ASSERT_EQ(boxes_.Calls().size(), 1u);
  EXPECT_EQ(boxes_.Calls()[0].text.rfind(u"L'annulation de « Créer une activité » n'a pas pu être enregistrée", 0), 0u);
  ASSERT_TRUE(doc_->GetHistory().CanUndo()) << "the step stays, to be tried again";
  doc_->OnUndo();
  EXPECT_EQ(StoredRows(u"QelDevJobs"), (Rows{{"Code", "03-12 09:00:00", "running"}}));
  EXPECT_EQ(Sorted(RowsOf(*doc_->GetJobList())), StoredRows(u"QelDevJobs"));
}

// --- A kill at any write ---

TEST(StoreKillTest, AKillAtAnyWriteOfACreateCommandLeavesAtMostOneRunningActivity) {
  constexpr int kPositions = 20;
  qel::test::ScopedTestTimeZone zone{"Europe/Paris"};
  qel::test::ScopedTestClock clock{MakeSystemTime(2024, 3, 12, 9)};
  const FILETIME today = LocalDay(2024, 3, 12);
  int killed = 0;
  for (int position = 1; position <= kPositions; ++position) {
    SCOPED_TRACE(position);
    qel::test::TempDataFolder device;
    Store store;
    store.Add(u"Code", today, LocalTime(2024, 3, 12, 9), kRunning);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A process of its own, with its own connection to the store: "Nouvelle activité" as the
      // document builds it, after the running one.
      StopAtWrite::Install(0);
      CDocJobDatabase database(u"QelDevJobs");
      CJobListLean day(true, 100);
      database.OpenIfClosed(false);
      database.ReadDay(today, &day, true);
      StopAtWrite::Install(position);
      CCreateActivityCommand create(&day, &database, new CJob(true), -1, 0, TRUE, TRUE, TRUE, today, FALSE);
      _exit(create.Execute() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    if (WIFSTOPPED(status)) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      ++killed;
    }
    const Rows rows = store.Rows(today);
    EXPECT_LE(RunningCount(rows), 1);
    EXPECT_TRUE(rows.size() == 1 || rows.front().end != "running") << "both changes or neither";
  }
  EXPECT_GT(killed, 1) << "the command made fewer writes than expected";
}

}  // namespace
