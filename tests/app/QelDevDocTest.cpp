// The document against a real store and registry: the one-second guard, the question before
// adding to another day, the hints and navigation states of day changes, undo and redo bound to
// the day, splits, the merge of a day another process changed, and the document's mutex.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DocumentTestKit.h"
#include "QelCommon/Job.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/LogLibrary.h"
#include "QelDevCommon/DocJobDatabase.h"
#include "app/QelDevDoc.h"
#include "app/QelDevSettings.h"
#include "framework/core/CmdUI.h"
#include "framework/core/MessageBoxSeam.h"
#include "support/ScopedTestClock.h"
#include "support/TempDataFolder.h"
#include "wince/DevicePath.h"
#include "wince/TestClock.h"
#include "wince/Time.h"

namespace {

using document_test::HintRecorder;
using document_test::LocalDay;
using document_test::LocalTime;
using document_test::Narrow;
using document_test::Row;
using document_test::RowsOf;
using document_test::SecondProcess;
using document_test::Sorted;
using document_test::Store;
using qel::test::MakeSystemTime;
using Rows = std::vector<Row>;

// The end given to a row that has none; the split case "the last running row" lists such a row as
// "running".
constexpr FILETIME kNoEnd{};

// The enabled flag and menu text that the document's update handler gives a command.
struct CommandState {
  bool enabled;
  std::string text;
};

// Members are destroyed in reverse order: the document and settings go first, then the store, the
// clock, the time zone and the temporary folder.
class DocumentTest : public ::testing::Test {
 protected:
  // Tuesday 12 March 2024, 10:00 in Paris.
  static FILETIME Today() { return LocalDay(2024, 3, 12); }
  static FILETIME Day(WORD day) { return LocalDay(2024, 3, day); }
  // A local time in Paris on a day in March 2024; the minute defaults to 0.
  static FILETIME At(WORD day, WORD hour, WORD minute = 0) {
    return LocalTime(2024, 3, day, hour, minute);
  }

  // Builds the settings and the document as the start-up does, loads today and lets a second
  // pass, so that the first add is not within a second of the document's creation.
  void Open() {
    // The settings are built before the document, which receives them; settings_ is declared
    // first, so it outlives doc_.
    settings_ = std::make_unique<CQelDevSettings>();
    doc_ = std::make_unique<CQelDevDoc>(settings_.get());
    doc_->AddView(&view_);
    // OnNewDocument loads today; the hints it sent are cleared, so each test sees only the hints
    // it causes.
    ASSERT_TRUE(doc_->OnNewDocument());
    view_.hints.clear();
    clock_.Advance(1000);
  }

  Rows Listed() const { return RowsOf(*doc_->GetJobList()); }
  int Count() const { return doc_->GetJobList()->GetCount(); }

  // DoUpdate runs the document's update handler for id; true means a handler was found.
  CommandState State(UINT id) {
    CCmdUI ui(id);
    EXPECT_TRUE(ui.DoUpdate(doc_.get(), FALSE));
    return {ui.IsEnabled() != FALSE, Narrow(ui.GetText().GetString())};
  }

  // A bare job with only a title set, to be handed to AddJob or SplitActivity.
  std::unique_ptr<CJob> NewJob(LPCWSTR title) {
    auto job = std::make_unique<CJob>(true);
    job->SetTitle(title);
    return job;
  }

  qel::test::TempDataFolder device_;
  qel::test::ScopedTestTimeZone zone_{"Europe/Paris"};
  // The system time is in UTC: 09:00 here is 10:00 in Paris in March (UTC+1); likewise 12:00 gives
  // 13:00, and 23:30 gives 00:30 on the 13th.
  qel::test::ScopedTestClock clock_{MakeSystemTime(2024, 3, 12, 9)};
  Store store_;
  std::unique_ptr<CQelDevSettings> settings_;
  std::unique_ptr<CQelDevDoc> doc_;
  HintRecorder view_;
};

// --- Adding ---

TEST_F(DocumentTest, NewActivitiesAreOfferedAtMostOncePerWholeSecond) {
  Open();
  // The first add comes after Open's one-second pass.
  doc_->OnNewActivity();
  EXPECT_EQ(Count(), 1);
  // 999 ms after the add the guard still holds; one more millisecond makes 1000, and the next add
  // passes.
  clock_.Advance(999);
  EXPECT_FALSE(doc_->CanAddJob());
  doc_->OnNewActivity();
  EXPECT_EQ(Count(), 1) << "within the same second";
  clock_.Advance(1);
  EXPECT_TRUE(doc_->CanAddJob());
  doc_->OnNewActivity();
  EXPECT_EQ(Count(), 2);
  // The store holds exactly the rows the list shows, so each add is written at once.
  EXPECT_EQ(store_.Rows(Today()), Listed());
  // The new activity's work type id comes out as "0".
  EXPECT_EQ(Narrow(doc_->GetJobList()->GetAt(0)->GetWorkTypeId().GetBuffer()), "0");
}

TEST_F(DocumentTest, AddingToAnotherDayAsksOnceUntilAnotherDayIsLoaded) {
  store_.Add(u"Lundi", Day(11), At(11, 8), At(11, 9));
  store_.Add(u"Dimanche", Day(10), At(10, 8), At(10, 9));
  Open();
  qel::MessageBoxSeam seam;
  // Day 11 holds "Lundi", so it is neither today nor empty: the case that asks.
  doc_->LoadDay(Day(11));

  seam.Answer(IDNO);
  doc_->OnNewActivity();
  ASSERT_EQ(seam.Calls().size(), 1u);
  EXPECT_EQ(Narrow(seam.Calls()[0].caption.c_str()), "Quellorax - Avertissement");
  EXPECT_EQ(Narrow(seam.Calls()[0].text.c_str()),
            "Vous êtes en train de commencer une nouvelle activité pour un jour passé ou un jour "
            "prochain. Continuer malgré tout ?");
  EXPECT_EQ(seam.Calls()[0].type, static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
  // The list holds only "Lundi".
  EXPECT_EQ(Count(), 1) << "No refuses";
  doc_->OnNewActivity();
  EXPECT_EQ(seam.Calls().size(), 1u) << "a refused offer still stamps the last-add time";

  // A second passes so the guard lets the next add through; after a Yes, the following add goes
  // ahead without a question.
  clock_.Advance(1000);
  seam.Answer(IDYES);
  doc_->OnNewActivity();
  EXPECT_EQ(Count(), 2);
  clock_.Advance(1000);
  doc_->OnNewActivity();
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(seam.Calls().size(), 2u) << "a Yes holds for the day";
  EXPECT_EQ(store_.Rows(Day(11)), Listed());

  // Day 10 holds "Dimanche": loading another day drops the earlier Yes, and the list ends with
  // Dimanche and the new row.
  doc_->LoadDay(Day(10));
  clock_.Advance(1000);
  seam.Answer(IDYES);
  doc_->OnNewActivity();
  EXPECT_EQ(seam.Calls().size(), 3u) << "another day asks again";
  EXPECT_EQ(Count(), 2);

  // Day 9 has no stored row, so the add goes through silently and becomes the list's only row.
  doc_->LoadDay(Day(9));
  clock_.Advance(1000);
  doc_->OnNewActivity();
  EXPECT_EQ(seam.Calls().size(), 3u) << "a day that was empty when loaded never asks";
  EXPECT_EQ(Count(), 1);
}

TEST_F(DocumentTest, ADayKeptOpenPastMidnightDoesNotAsk) {
  store_.Add(u"Matin", Today(), At(12, 8), At(12, 9));
  Open();
  qel::MessageBoxSeam seam;
  clock_.Set(MakeSystemTime(2024, 3, 12, 23, 30));  // 00:30 on the 13th
  EXPECT_FALSE(doc_->IsNotToday()) << "the day is compared with the date it was loaded on";
  doc_->OnNewActivity();
  EXPECT_TRUE(seam.Calls().empty());
  EXPECT_EQ(Count(), 2);
}

TEST_F(DocumentTest, AnAddRefusedByItsCommandIsNotRecorded) {
  Open();
  auto job = NewJob(u"Trop loin");
  // Index 5 in an empty list: nothing is added and no undo step is recorded.
  EXPECT_FALSE(doc_->AddJob(job.get(), 5, FALSE, TRUE, TRUE, TRUE)) << "beyond the end of the day";
  EXPECT_EQ(Count(), 0);
  EXPECT_FALSE(doc_->GetHistory().CanUndo());
  // Null commands, jobs and activities are each refused without recording a step.
  EXPECT_FALSE(doc_->ExecuteCommand(nullptr));
  EXPECT_FALSE(doc_->ModifyJob(nullptr, FALSE, TRUE, TRUE, TRUE));
  EXPECT_FALSE(doc_->DeleteActivity(nullptr, TRUE, TRUE, -1));
}

// --- Days ---

TEST_F(DocumentTest, DayChangesAreFramedByTheirHints) {
  store_.Add(u"Avant", Day(8), At(8, 8), At(8, 9));
  Open();
  // Today is the 12th, and nothing is stored after it.
  doc_->GoToNextDay();
  EXPECT_EQ(view_.hints, (std::vector<LPARAM>{7, 4, 8})) << "no later day: nothing is loaded";
  view_.hints.clear();
  doc_->GoToPreviousDay();
  EXPECT_EQ(view_.hints, (std::vector<LPARAM>{7, 4, 3, 8}));
  EXPECT_EQ(Listed(), (Rows{{"Avant", "03-08 08:00:00", "03-08 09:00:00"}}));
  view_.hints.clear();
  doc_->GoToPreviousDay();
  EXPECT_EQ(view_.hints, (std::vector<LPARAM>{7, 4, 8})) << "no earlier day";
  EXPECT_EQ(Count(), 1) << "the list stays";
  view_.hints.clear();
  doc_->LoadDay(Today());
  EXPECT_EQ(view_.hints, (std::vector<LPARAM>{7, 4, 3, 8}));
  view_.hints.clear();
  doc_->RefreshDayViews();
  EXPECT_EQ(view_.hints, (std::vector<LPARAM>{3}));
}

TEST_F(DocumentTest, NavigationFollowsTheDaysThatHoldActivities) {
  store_.Add(u"Avant", Day(8), At(8, 8), At(8, 9));
  store_.Add(u"Après", Day(14), At(14, 8), At(14, 9));
  // Only days 8 and 14 hold rows; today, the 12th, is empty.
  Open();
  struct Step {
    const char* name;
    UINT command;  // 0: none
    FILETIME day;
    bool previous;
    bool notToday;
    bool next;
  };
  // Traces: on the 12th both neighbours exist; on the 8th nothing is earlier; next from the 8th
  // jumps past the empty 12th to the 14th, where nothing is later; kIdToday is enabled only away
  // from today.
  const Step steps[] = {
      {"today, loaded at start", 0, Today(), true, false, true},
      {"previous day", CQelDevDoc::kIdPreviousDay, Day(8), false, true, true},
      {"next day skips the empty today", CQelDevDoc::kIdNextDay, Day(14), true, true, false},
      {"today", CQelDevDoc::kIdToday, Today(), true, false, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.command != 0) {
      EXPECT_TRUE(doc_->RunCommand(step.command));
    }
    // The day shown must match the step's day exactly.
    const FILETIME shown = doc_->GetLocalDay();
    EXPECT_EQ(CompareFileTime(&shown, &step.day), 0);
    EXPECT_EQ(State(CQelDevDoc::kIdPreviousDay).enabled, step.previous);
    EXPECT_EQ(State(CQelDevDoc::kIdToday).enabled, step.notToday);
    EXPECT_EQ(State(CQelDevDoc::kIdNextDay).enabled, step.next);
  }
  EXPECT_FALSE(doc_->RunCommand(CQelDevDoc::kIdToday)) << "a disabled command does not run";
}

// --- Undo and redo ---

TEST_F(DocumentTest, UndoAndRedoNameTheirCommandAndActOnlyOnTheirOwnDay) {
  store_.Add(u"Avant", Day(8), At(8, 8), At(8, 9));
  Open();
  EXPECT_EQ(State(CQelDevDoc::kIdUndo).text, "Annuler");
  EXPECT_FALSE(State(CQelDevDoc::kIdUndo).enabled);
  doc_->OnNewActivity();
  EXPECT_TRUE(State(CQelDevDoc::kIdUndo).enabled);
  EXPECT_EQ(State(CQelDevDoc::kIdUndo).text, "Annuler : Créer une activité");
  EXPECT_FALSE(State(CQelDevDoc::kIdRedo).enabled);
  EXPECT_EQ(State(CQelDevDoc::kIdRedo).text, "Répéter");

  // Undo removes the activity from both the list and the store; redo writes it back.
  EXPECT_TRUE(doc_->RunCommand(CQelDevDoc::kIdUndo));
  EXPECT_EQ(Count(), 0);
  EXPECT_TRUE(store_.Rows(Today()).empty());
  EXPECT_EQ(State(CQelDevDoc::kIdRedo).text, "Répéter : Créer une activité");
  EXPECT_TRUE(doc_->RunCommand(CQelDevDoc::kIdRedo));
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(store_.Rows(Today()), Listed());

  // Day 8 is loaded, and the history is bound to the 12th, so undo is off here and its text is the
  // bare "Annuler".
  doc_->GoToPreviousDay();
  EXPECT_FALSE(State(CQelDevDoc::kIdUndo).enabled);
  EXPECT_EQ(State(CQelDevDoc::kIdUndo).text, "Annuler");
  EXPECT_FALSE(doc_->RunCommand(CQelDevDoc::kIdUndo));
  // OnUndo is called directly, bypassing the disabled command state.
  doc_->OnUndo();
  EXPECT_EQ(store_.Rows(Today()).size(), 1u) << "undo never reaches another day's commands";

  // Back on the 12th, with no command run elsewhere, the earlier step is offered again.
  doc_->LoadDay(Today());
  EXPECT_TRUE(State(CQelDevDoc::kIdUndo).enabled) << "back on its day before any command";

  doc_->GoToPreviousDay();
  // The first command on day 8 replaces the 12th's history, so nothing is left to undo or redo
  // back on the 12th.
  ASSERT_TRUE(doc_->DeleteActivity(doc_->GetJobList()->GetAt(0), TRUE, TRUE, -1));
  EXPECT_EQ(State(CQelDevDoc::kIdUndo).text, "Annuler : Supprimer une activité");
  doc_->LoadDay(Today());
  EXPECT_FALSE(State(CQelDevDoc::kIdUndo).enabled) << "the first command of the other day emptied it";
  EXPECT_FALSE(State(CQelDevDoc::kIdRedo).enabled);
}

// A step that can no longer be taken says so, and the history does not stay stuck on it.
TEST_F(DocumentTest, AnUndoWhoseRowIsGoneFromTheStoredDayIsRefusedAndDropped) {
  // Two new activities are added a second apart; index 1 is the newer one.
  Open();
  doc_->OnNewActivity();
  clock_.Advance(1000);
  doc_->OnNewActivity();
  const std::string id = Narrow(doc_->GetJobList()->GetAt(1)->GetId().GetBuffer());
  // Another program deletes the newer activity; the day is read again without any command.
  ASSERT_TRUE(store_.Delete(Today(), id));
  // "Autre" is stored at 07:00-08:00 before LoadDay, so the day read differs from the list the
  // undo step was recorded on.
  store_.Add(u"Autre", Today(), At(12, 7), At(12, 8));
  doc_->LoadDay(Today());
  const Rows before = Listed();

  qel::MessageBoxSeam seam;
  // The undo of the newer add finds its row gone: the list and store stay as read, and one warning
  // names the command.
  doc_->OnUndo();
  EXPECT_EQ(Listed(), before);
  EXPECT_EQ(store_.Rows(Today()), before) << "nothing written";
  ASSERT_EQ(seam.Calls().size(), 1u);
  EXPECT_EQ(Narrow(seam.Calls()[0].caption.c_str()), "Quellorax - Avertissement");
  EXPECT_NE(Narrow(seam.Calls()[0].text.c_str()).find("« Créer une activité »"), std::string::npos)
      << Narrow(seam.Calls()[0].text.c_str());
  EXPECT_FALSE(State(CQelDevDoc::kIdUndo).enabled) << "the refused step and the older ones are gone";
  // Redo is empty too.
  EXPECT_FALSE(doc_->GetHistory().CanRedo());
}

TEST_F(DocumentTest, ARedoWhoseRecordIsGoneIsRefusedAndTheOlderStepsStay) {
  store_.Add(u"A", Today(), At(12, 7), At(12, 8));
  Open();
  // A, at 07:00-08:00, is row 0; the new activity follows it.
  doc_->OnNewActivity();  // an older step
  auto changed = std::make_unique<CJob>(*static_cast<CJob*>(doc_->GetJobList()->GetAt(0)));
  changed->SetTitle(u"A modifiée");
  // The modify is undone at once, so it waits as the redo step.
  ASSERT_TRUE(doc_->ModifyJob(changed.release(), TRUE, TRUE, TRUE, FALSE));
  doc_->OnUndo();
  // Another program deletes A meanwhile.
  SecondProcess other([](SecondProcess&) {
    Store store;
    const auto day = store.ReadDay(Today());
    return store.Database().DeleteJob(day.front().get(), true) ? 0 : 3;
  });
  ASSERT_EQ(other.Join(), 0);
  const Rows stored = store_.Rows(Today());

  qel::MessageBoxSeam seam;
  // Redo would rewrite A, whose record is gone: it is refused with one warning, the redo is
  // dropped, and the create step is kept.
  doc_->OnRedo();
  ASSERT_EQ(seam.Calls().size(), 1u);
  EXPECT_NE(Narrow(seam.Calls()[0].text.c_str()).find("« Modifier une activité »"), std::string::npos);
  EXPECT_EQ(store_.Rows(Today()), stored) << "nothing written";
  EXPECT_FALSE(State(CQelDevDoc::kIdRedo).enabled);
  EXPECT_EQ(State(CQelDevDoc::kIdUndo).text, "Annuler : Créer une activité");
  doc_->OnUndo();
  // Undoing the create removes the new activity; A is already gone, so the day ends empty.
  EXPECT_EQ(store_.Rows(Today()), Rows{}) << "the older step still undoes";
}

// --- Split ---

TEST_F(DocumentTest, ASplitPutsTheNewActivityBetweenTwoHalvesAsOneUndoStep) {
  struct SplitCase {
    const char* name;
    bool running;  // the split row is the last one and still running
    bool last;
    Rows expected;
  };
  // Traces: each B is cut at the midpoint of its start and its end, or of 13:00 when still
  // running, so 09:00-11:00 is cut at 10:00 and a running 09:00-now at 11:00. N takes the cut as a
  // zero-length row between the halves; with C after it, the second half runs on to C's start at
  // 11:30.
  const SplitCase cases[] = {
      {"a middle row", false, false,
       {{"A", "03-12 08:00:00", "03-12 09:00:00"},
        {"B", "03-12 09:00:00", "03-12 10:00:00"},
        {"N", "03-12 10:00:00", "03-12 10:00:00"},
        {"B", "03-12 10:00:00", "03-12 11:30:00"},
        {"C", "03-12 11:30:00", "03-12 12:00:00"}}},
      {"the last finished row", false, true,
       {{"A", "03-12 08:00:00", "03-12 09:00:00"},
        {"B", "03-12 09:00:00", "03-12 10:00:00"},
        {"N", "03-12 10:00:00", "03-12 10:00:00"},
        {"B", "03-12 10:00:00", "03-12 11:00:00"}}},
      {"the last running row", true, true,
       {{"A", "03-12 08:00:00", "03-12 09:00:00"},
        {"B", "03-12 09:00:00", "03-12 11:00:00"},
        {"N", "03-12 11:00:00", "03-12 11:00:00"},
        {"B", "03-12 11:00:00", "running"}}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own folder and store, so one case's rows don't reach the next; the
    // document and settings are reset at the end, before the folder and store go.
    qel::test::TempDataFolder device;
    Store store;
    store.Add(u"A", Today(), At(12, 8), At(12, 9));
    store.Add(u"B", Today(), At(12, 9), c.running ? kNoEnd : At(12, 11));
    if (!c.last) {
      store.Add(u"C", Today(), At(12, 11, 30), At(12, 12));
    }
    Open();
    // 12:00 UTC is 13:00 in Paris; the running B is split against this time.
    clock_.Set(MakeSystemTime(2024, 3, 12, 12));  // 13:00
    const Rows original = Listed();

    // The document is given the new job; index 1 is B.
    EXPECT_TRUE(doc_->SplitActivity(NewJob(u"N").release(), 1, TRUE));
    EXPECT_EQ(Listed(), c.expected);
    // Read back, rows of equal start come running first.
    EXPECT_EQ(Sorted(store.Rows(Today())), Sorted(c.expected));
    EXPECT_EQ(State(CQelDevDoc::kIdUndo).text, "Annuler : Split");

    // A single undo restores both the list and the store to the rows before the split.
    doc_->OnUndo();
    EXPECT_EQ(Listed(), original);
    EXPECT_EQ(store.Rows(Today()), original);
    EXPECT_FALSE(doc_->GetHistory().CanUndo()) << "one step";
    doc_.reset();
    settings_.reset();
  }
}

TEST_F(DocumentTest, ASplitOutsideTheDayIsRefused) {
  store_.Add(u"A", Today(), At(12, 8), At(12, 9));
  Open();
  // With one row, only index 0 exists; 1 and -1 are both outside.
  EXPECT_FALSE(doc_->SplitActivity(NewJob(u"N").release(), 1, TRUE));
  EXPECT_FALSE(doc_->SplitActivity(NewJob(u"N").release(), -1, TRUE));
  EXPECT_EQ(Count(), 1);
  EXPECT_FALSE(doc_->GetHistory().CanUndo());
}

// A split changes the stored day like any other user action: it waits for the document's
// mutex, and is refused, writing nothing, when another process keeps it longer than 10 seconds.
TEST_F(DocumentTest, ASplitWaitsForTheDocumentsMutex) {
  store_.Add(u"A", Today(), At(12, 8), At(12, 9));
  Open();
  const Rows original = Listed();
  {
    // The other process holds the named mutex until Release; the test waits until the holder
    // reports ready.
    SecondProcess holder([](SecondProcess& self) { return document_test::HoldNamedMutex(self, u"QelDevDoc"); });
    ASSERT_TRUE(holder.WaitUntilReady());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(doc_->SplitActivity(NewJob(u"N").release(), 0, TRUE));
    // 9900 ms leaves a little slack below the 10-second wait.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(9900));
    EXPECT_EQ(Listed(), original);
    EXPECT_EQ(store_.Rows(Today()), original);
    EXPECT_FALSE(doc_->GetHistory().CanUndo());
    // Once the mutex is released and the holder joined, the same split succeeds: A's two halves
    // and N make 3 rows.
    holder.Release();
    EXPECT_EQ(holder.Join(), 0);
  }
  EXPECT_TRUE(doc_->SplitActivity(NewJob(u"N").release(), 0, TRUE));
  EXPECT_EQ(Count(), 3);
}

// --- Reload ---

class ReloadTest : public DocumentTest {
 protected:
  // A, B and C stored today; the document shows them.
  void SetUp() override {
    // The ids are kept for ChangeStoredDay and for the last test, which calls SetUp again to
    // rebuild the day.
    a_ = store_.Add(u"A", Today(), At(12, 7), At(12, 8));
    b_ = store_.Add(u"B", Today(), At(12, 8), At(12, 9));
    c_ = store_.Add(u"C", Today(), At(12, 9), At(12, 9, 30));
    Open();
    original_ = Listed();
  }

  // What another process does to the stored day: B changes, C goes, D comes.
  static void ChangeStoredDay(Store& store, const std::string& b, const std::string& c) {
    store.Change(Today(), b, [](CJobLean& job) {
      job.SetTitle(u"B modifiée");
      job.SetEnd(At(12, 8, 45));
    });
    store.Delete(Today(), c);
    store.Add(u"D", Today(), At(12, 8, 45), At(12, 9, 15));
  }

  std::string a_, b_, c_;
  Rows original_;
};

TEST_F(ReloadTest, AReloadMergesTheStoredDayAndItsUndoWritesTheStoreBack) {
  clock_.Advance(60000);
  ChangeStoredDay(store_, b_, c_);
  const Rows changed = store_.Rows(Today());
  view_.hints.clear();

  // The merge shows the stored rows without sending hints, since no day changes.
  doc_->Reload(TRUE);
  EXPECT_EQ(Listed(), changed);
  EXPECT_EQ(store_.Rows(Today()), changed) << "the merge writes nothing";
  EXPECT_TRUE(view_.hints.empty()) << "no day change";

  // Undo runs until the history is empty; each step writes back to the store.
  int steps = 0;
  while (doc_->GetHistory().CanUndo()) {
    doc_->OnUndo();
    ++steps;
  }
  EXPECT_EQ(steps, 4) << "delete C, add D, then B and D take their stored values";
  EXPECT_EQ(Listed(), original_);
  EXPECT_EQ(store_.Rows(Today()), original_) << "the undo wrote the store back";

  // Redoing every step returns the list and the store to the merged day.
  while (doc_->GetHistory().CanRedo()) {
    doc_->OnRedo();
  }
  EXPECT_EQ(Listed(), changed);
  EXPECT_EQ(store_.Rows(Today()), changed);
}

TEST_F(ReloadTest, AReloadThatFindsNothingChangedRecordsNothing) {
  // A reload with the store unchanged records no step.
  doc_->Reload(TRUE);
  EXPECT_FALSE(doc_->GetHistory().CanUndo());
  EXPECT_EQ(Listed(), original_);

  clock_.Advance(60000);
  ChangeStoredDay(store_, b_, c_);
  doc_->Reload(TRUE);
  // A second reload on the already merged day adds no step.
  const int afterMerge = doc_->GetHistory().GetUndoCount();
  doc_->Reload(TRUE);
  EXPECT_EQ(doc_->GetHistory().GetUndoCount(), afterMerge) << "the merged day is the stored one";
}

TEST_F(ReloadTest, AReloadOfAPastDayNeverAsks) {
  store_.Add(u"Hier", Day(11), At(11, 8), At(11, 9));
  // Day 11 is a past day with one row; a new stored row then comes in by reload.
  doc_->LoadDay(Day(11));
  qel::MessageBoxSeam seam;
  store_.Add(u"Ajoutée", Day(11), At(11, 10), At(11, 11));
  // The reload adds the stored row without asking, and leaves the add question still to come.
  doc_->Reload(TRUE);
  EXPECT_TRUE(seam.Calls().empty());
  EXPECT_EQ(Count(), 2);
  clock_.Advance(1000);
  seam.Answer(IDNO);
  doc_->OnNewActivity();
  EXPECT_EQ(seam.Calls().size(), 1u) << "the question is still due afterwards";
}

// Another process changes the stored day while the document shows it; the reload that its
// message triggers merges the change, and undoing the merge restores the store.
TEST_F(ReloadTest, ADayChangedByASecondProcessIsMergedAndUndone) {
  const std::string b = b_;
  const std::string c = c_;
  // The ids are copied into locals that the lambda captures. The other process advances its own
  // test clock, writes the change, and exits 0 when three rows remain, else 4.
  SecondProcess writer([&b, &c](SecondProcess&) {
    qel::AdvanceTestClock(60000);
    Store store;
    ChangeStoredDay(store, b, c);
    return store.Rows(Today()).size() == 3 ? 0 : 4;
  });
  ASSERT_EQ(writer.Join(), 0);
  const Rows changed = store_.Rows(Today());
  ASSERT_NE(changed, original_);

  // Reloading takes in the other process's change; undoing every step then restores both the store
  // and the list.
  doc_->Reload(TRUE);
  EXPECT_EQ(Listed(), changed);
  while (doc_->GetHistory().CanUndo()) {
    doc_->OnUndo();
  }
  EXPECT_EQ(store_.Rows(Today()), original_);
  EXPECT_EQ(Listed(), original_);
}

// Another process moves B from 08:00-09:00 to 10:00-11:00: the reload shows it after C, and
// undo and redo keep the day in start order.
TEST_F(ReloadTest, AReloadKeepsTheDayInStartOrder) {
  const std::string b = b_;
  // B moves from 08:00-09:00 to 10:00-11:00, after C at 09:00-09:30, so B becomes row 2; exit code
  // 3 means Change failed.
  SecondProcess mover([&b](SecondProcess&) {
    qel::AdvanceTestClock(60000);
    Store store;
    return store.Change(Today(), b, [](CJobLean& job) {
      job.SetStart(At(12, 10));
      job.SetEnd(At(12, 11));
    }) ? 0 : 3;
  });
  ASSERT_EQ(mover.Join(), 0);
  const Rows moved = store_.Rows(Today());

  doc_->Reload(TRUE);
  EXPECT_EQ(Listed(), moved);
  EXPECT_EQ(Listed()[2].title, "B");
  // One undo restores the original order in both the list and the store; redo moves B back after
  // C.
  doc_->OnUndo();
  EXPECT_EQ(Listed(), original_);
  EXPECT_EQ(store_.Rows(Today()), original_);
  doc_->OnRedo();
  EXPECT_EQ(Listed(), moved);
}

// The logging library writes to the device's log file while the object lives.
class ScopedLogFile {
 public:
  // The log file is folder/Logging/QelDev.log.txt. Its folder is made first, and the library is
  // reset before loading, so nothing bound earlier remains.
  explicit ScopedLogFile(const std::filesystem::path& folder) : m_file(folder / "Logging" / "QelDev.log.txt") {
    std::filesystem::create_directories(m_file.parent_path());
    qel::ResetLogLibraryForTest();
    LoadLogLibrary(u"QelDev", qel::ToDevicePath(m_file).c_str());
  }
  // The reset in the destructor unbinds the library for later tests.
  ~ScopedLogFile() { qel::ResetLogLibraryForTest(); }
  ScopedLogFile(const ScopedLogFile&) = delete;
  ScopedLogFile& operator=(const ScopedLogFile&) = delete;

  // The write entry point is bound only when the library was found and loaded.
  bool Bound() const { return qel::BoundLogEntryPoints().write != nullptr; }
  // Counts the lines of the log that contain part anywhere.
  int CountLines(const std::string& part) const {
    std::ifstream in(m_file);
    int count = 0;
    for (std::string line; std::getline(in, line);) {
      count += line.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
  }

 private:
  std::filesystem::path m_file;
};

// One real wait of ten seconds: another process holds the activities database past the wait.
// The day read is not an empty day: nothing is deleted, nothing recorded, one line logged.
TEST_F(ReloadTest, AReloadWhoseReadFailsKeepsTheShownDay) {
  ScopedLogFile log(device_.Path());
  ASSERT_TRUE(log.Bound()) << "libQelDevLog.so next to the test";
  // The other process holds the mutex named "QelDevJobs"; Reload waits for it, and its read fails.
  SecondProcess holder([](SecondProcess& self) { return document_test::HoldNamedMutex(self, u"QelDevJobs"); });
  ASSERT_TRUE(holder.WaitUntilReady());
  doc_->Reload(TRUE);
  holder.Release();
  EXPECT_EQ(holder.Join(), 0);

  EXPECT_EQ(Listed(), original_);
  EXPECT_FALSE(doc_->GetHistory().CanUndo()) << "nothing recorded";
  EXPECT_EQ(store_.Rows(Today()), original_);
  // Exactly one line for the failed read, and none mentioning "Supprimer", so the failed read was
  // not taken as a set of deletions.
  EXPECT_EQ(log.CountLines("Can't read the stored day"), 1);
  EXPECT_EQ(log.CountLines("Supprimer"), 0);
}

// A day that could not be read (here: its database closed under the document) is no empty day:
// nothing is added to it, undone or redone on it, each refusal told; the history stays, and the
// next reload reads the day whole rather than taking every stored activity as new.
TEST_F(ReloadTest, ADayThatCouldNotBeReadRefusesChangesUntilAReloadReadsItWhole) {
  // A fourth activity is added and stored before the database is closed; its step is the one the
  // later undo must find.
  doc_->OnNewActivity();
  const Rows stored = store_.Rows(Today());
  ASSERT_EQ(stored.size(), 4u);
  doc_->GetJobDatabase()->CloseDatabase();
  // A read on a closed database keeps the error and shows the list empty.
  doc_->LoadDay(Today());
  EXPECT_EQ(doc_->GetDayReadError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(Listed().empty());

  qel::MessageBoxSeam seam;
  doc_->OnUndo();
  // A second passes, so the add is refused because the day is unread, not by the one-second guard.
  clock_.Advance(1000);
  doc_->OnNewActivity();
  std::vector<std::string> told;
  for (const auto& call : seam.Calls()) {
    told.push_back(Narrow(call.text.c_str()));
  }
  // The expected text for each refused action; the undo is named with its "Annuler : " label.
  const auto refused = [](const std::string& action) {
    return "L'action « " + action + " » n'a pas été faite : les activités de ce jour n'ont pas pu être lues, car le "
           "système de fichiers signale une erreur.\nRien n'a été modifié ni enregistré.";
  };
  EXPECT_EQ(told, (std::vector<std::string>{refused("Annuler : Créer une activité"), refused("Créer une activité")}));
  // The refusals leave both the history and the store as they were.
  EXPECT_TRUE(doc_->GetHistory().CanUndo());
  EXPECT_EQ(store_.Rows(Today()), stored);

  // Once reopened, the reload reads the four stored rows, and the error returns to success.
  ASSERT_TRUE(doc_->GetJobDatabase()->OpenIfClosed(false));
  doc_->Reload(TRUE);
  EXPECT_EQ(doc_->GetDayReadError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(Listed(), stored);
  // Undoing the add recorded before the failure brings back A, B and C.
  doc_->OnUndo();
  EXPECT_EQ(Listed(), original_) << "the step recorded before is still the one undone";
  EXPECT_EQ(store_.Rows(Today()), original_);
}

// The records of the whole store that carry the id.
int StoredCopies(Store& store, const std::string& id) {
  // All records of the store, not just one day's, are read and their ids counted.
  CJobListLean all(true, 100);
  store.Database().Read(&all, true);
  int copies = 0;
  for (const auto& job : document_test::TakeRecords(all)) {
    copies += Narrow(job->GetId().GetBuffer()) == id ? 1 : 0;
  }
  return copies;
}

// Whatever is undone or redone, the store holds each id once: a step that would write a record
// whose id another process stored again meanwhile is refused.
TEST_F(ReloadTest, AStepWhoseRecordIsStoredAgainIsRefusedAndNeverDuplicatesIt) {
  // Copies the listed row at index into a job of its own, independent of the document's list.
  const auto listed = [this](int index) {
    return std::make_unique<CJob>(*static_cast<CJob*>(doc_->GetJobList()->GetAt(index)));
  };
  struct Case {
    const char* name;
    // What the user does first; answers the activity the other process then stores again.
    std::function<std::unique_ptr<CJob>()> userStep;
    bool moveToAnotherDay;  // else the other process writes the record back as it was
    bool redo;              // the refused step is a redo, else an undo
  };
  // Traces: first, B (row 1) is moved to the 13th, so the reload deletes it from the 12th and
  // undoing that delete would store it twice. Second, B is deleted by the user and written back,
  // so undoing the delete would too. Third, an add (row 3, after C) is undone and then written
  // back, so redoing it would too.
  const std::vector<Case> cases = {
      {"moved to another day; undo of the reload's delete", [&] { return listed(1); }, true, false},
      {"restored after the user's delete; undo of the delete",
       [&] {
         auto b = listed(1);
         EXPECT_TRUE(doc_->DeleteActivity(b.get(), TRUE, TRUE, 2));
         return b;
       },
       false, false},
      {"restored after the undo of the user's add; redo of the add",
       [&] {
         doc_->OnNewActivity();
         auto added = listed(3);
         doc_->OnUndo();
         return added;
       },
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts anew: the document goes first, the store is emptied, and SetUp stores A, B
    // and C and opens the document again.
    doc_.reset();
    store_.Database().DeleteAllRecords(true);
    SetUp();
    const std::unique_ptr<CJob> record = c.userStep();
    const std::string id = Narrow(record->GetId().GetBuffer());
    SecondProcess other([&c, &record](SecondProcess&) {
      Store store;
      if (!c.moveToAnotherDay) {
        // AddJob returns nonzero on success; exit codes 3 and 4 tell the two failures apart.
        return store.Database().AddJob(record.get(), true) != 0 ? 0 : 3;
      }
      // The record found on its day and rewritten on another one.
      const CEOID oid = store.Database().FindJobOid(record.get(), true);
      record->SetLocalDayAsFileTime(Day(13));
      record->SetStart(At(13, 8));
      record->SetEnd(At(13, 9));
      return oid != 0 && store.Database().ModifyJob(oid, record.get(), true) ? 0 : 4;
    });
    ASSERT_EQ(other.Join(), 0);
    // Only the moved case needs a reload, which drops B from the 12th and leaves A and C.
    if (c.moveToAnotherDay) {
      doc_->Reload(TRUE);
      ASSERT_EQ(Count(), 2);
    }
    // Exactly one stored copy exists before the step.
    ASSERT_EQ(StoredCopies(store_, id), 1);
    const Rows before = Listed();

    qel::MessageBoxSeam seam;
    if (c.redo) {
      doc_->OnRedo();
    } else {
      doc_->OnUndo();
    }
    // The refused step leaves one copy and the list as it was, with one message.
    EXPECT_EQ(StoredCopies(store_, id), 1);
    EXPECT_EQ(Listed(), before);
    EXPECT_EQ(seam.Calls().size(), 1u);
  }
}

}  // namespace
