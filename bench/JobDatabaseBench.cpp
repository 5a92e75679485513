// The activity database on a generated store (GenerateStore): reading one day, the searches for
// the previous and next day with activities, adding a record and rewriting one, each as the
// document does it (with the database's lock), and each beside the same work on a plain SQLite
// table of the same records (PlainJobTable, made from the store on the first run), call for call
// in the same run: "ratio" is the activity database's median over the plain table's. Then the
// search of an id on every day, alone.
//   QUELLORAX_HOME=/tmp/qelbench JobDatabaseBench --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <QString>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "BenchStore.h"
#include "BenchTimer.h"
#include "PlainJobTable.h"
#include "QelCommon/JobLean.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/RegistryKey.h"
#include "QelDevCommon/DocJobDatabase.h"
#include "QelDevCommon/JobIdOrder.h"
#include "support/ReadJobs.h"

namespace {

const char* const kPlain = "plain";

// The plain table of the store's records, beside the store; made or made again when its rows are
// not the store's records.
std::unique_ptr<bench::PlainJobTable> OpenPlainTable(CJobDatabase& jobs) {
  const char* home = std::getenv("QUELLORAX_HOME");
  auto plain = std::make_unique<bench::PlainJobTable>(std::filesystem::path(home) / "leanjobs.sqlite3");
  const std::int64_t records = jobs.GetRecordCount();
  if (plain->RowCount() != records) {
    std::fprintf(stderr, "Copying the %lld records of the store into the plain table...\n",
                 static_cast<long long>(records));
    plain->CopyFrom(jobs.GetHandle());
  }
  // The count read the plain table's whole index into its page cache, which the store's reading
  // of its own count did not.
  plain->ForgetCache();
  return plain;
}

std::int64_t Signed(const FILETIME& time) { return static_cast<std::int64_t>(bench::Ticks(time)); }

// The plain table's row of a job.
bench::PlainJobTable::Job PlainRow(const CJobLean& job) {
  WORD count = 0;
  qel::RecordValues values = CJobDatabase::AllocPropValArray(count);
  CJobDatabase::FillPropValArray(values, job, count);
  bench::PlainJobTable::Job row;
  bench::PlainJobTable::FromRecord(values.Data(), count, row);
  return row;
}

// The activities database of the store, the days it holds and the plain table of its records.
struct Store {
  CDocJobDatabase jobs{u"QelDevJobs"};
  std::unique_ptr<bench::PlainJobTable> plain;
  ULONGLONG firstDay = 0;
  ULONGLONG lastDay = 0;

  Store() {
    if (!jobs.OpenIfClosed(false)) {
      return;
    }
    plain = OpenPlainTable(jobs);
    FILETIME found{};
    if (jobs.FindFirstJobByNextLocalDay(bench::FromTicks(0), found, true)) {
      firstDay = bench::Ticks(found);
    }
    if (jobs.FindFirstJobByPreviousLocalDay(bench::FromTicks(~0ULL >> 2), found, true)) {
      lastDay = bench::Ticks(found);
    }
  }
  long DayCount() const { return static_cast<long>((lastDay - firstDay) / bench::kDay) + 1; }
  FILETIME Day(long index) const {
    return bench::FromTicks(firstDay + static_cast<ULONGLONG>(index) * bench::kDay);
  }
};

Store& OpenStore() {
  static Store store;
  return store;
}

// Random days of the store (or of its last `lastDays` days), the same sequence in every run of
// the same benchmarks. The sequence goes on from one benchmark (and repetition) to the next: a
// repetition that read the same days again would find them in the page cache.
class RandomDays {
 public:
  explicit RandomDays(const Store& store, long lastDays = 0)
      : store_(store),
        pick_(lastDays > 0 && lastDays < store.DayCount() ? store.DayCount() - lastDays : 0,
              store.DayCount() - 1) {}
  FILETIME Next() { return store_.Day(pick_(Generator())); }

 private:
  static std::mt19937& Generator() {
    static std::mt19937 random{20240312};
    return random;
  }
  const Store& store_;
  std::uniform_int_distribution<long> pick_;
};

bool Ready(benchmark::State& state) {
  if (!bench::HasStore(state)) {
    return false;
  }
  if (!OpenStore().jobs.IsOpen() || OpenStore().firstDay == 0) {
    state.SkipWithError("the store has no activities database with records");
    return false;
  }
  return true;
}

// Whether each side does its call once untimed right before its timed one.
enum class WarmUp { kNone, kSameCallFirst };

// Runs the two sides of one call in turn, the side that goes first changing from call to call.
template <typename Ours, typename Plain>
void Alternate(bench::SideBySide& times, long call, Ours&& ours, Plain&& plain, WarmUp warmUp = WarmUp::kNone) {
  auto timed = [&](bench::CallTimes& side, auto& work) {
    if (warmUp == WarmUp::kSameCallFirst) {
      work();
    }
    side.Start();
    work();
    side.Stop();
  };
  auto runOurs = [&] { timed(times.First(), ours); };
  auto runPlain = [&] { timed(times.Second(), plain); };
  if (call % 2 == 0) {
    runOurs();
    runPlain();
  } else {
    runPlain();
    runOurs();
  }
}

// Days of the store at random (range(0) == 0), or the last two months again and again, as a user
// moves between recent days (range(0) == 60).
void BM_ReadDay(benchmark::State& state) {
  if (!Ready(state)) {
    return;
  }
  Store& store = OpenStore();
  RandomDays days(store, state.range(0));
  CJobListLean list(false, 100);
  bench::SideBySide times;
  long read = 0;
  long plainRead = 0;
  long calls = 0;
  for (auto _ : state) {
    const FILETIME day = days.Next();
    int count = 0;
    std::vector<bench::PlainJobTable::Job> rows;
    Alternate(
        times, calls, [&] { count = store.jobs.ReadDay(day, &list, true); },
        [&] { rows = store.plain->ReadDay(Signed(day)); });
    state.PauseTiming();
    read += count;
    plainRead += static_cast<long>(rows.size());
    ++calls;
    qel::test::DeleteListedJobs(list);
    rows.clear();
    state.ResumeTiming();
  }
  times.Report(state, kPlain);
  state.counters["activities_per_day"] = static_cast<double>(read) / static_cast<double>(calls);
  state.counters["plain_rows_per_day"] = static_cast<double>(plainRead) / static_cast<double>(calls);
}
BENCHMARK(BM_ReadDay)->Arg(0)->Arg(60)->Unit(benchmark::kMicrosecond)->UseRealTime();

// From random days all over the store, each side searching once untimed before its timed search,
// so that both find the pages of their day index in their page cache, as the document's searches
// do after it read the day. Without it the two sides would not be alike: the store's day index
// (35 MB at a million activities) is larger than its connection's page cache, the plain table's
// (28 MB) is not, so that after some thousands of random days the plain side runs warm and the
// program's partly cold, more or less so from one run to the next.
template <bool next>
void DaySearch(benchmark::State& state) {
  if (!Ready(state)) {
    return;
  }
  Store& store = OpenStore();
  RandomDays days(store);
  bench::SideBySide times;
  long found = 0;
  long agreed = 0;
  long calls = 0;
  for (auto _ : state) {
    const FILETIME day = days.Next();
    FILETIME foundDay{};
    CEOID oid = 0;
    std::optional<bench::PlainJobTable::DayStart> row;
    Alternate(
        times, calls++,
        [&] {
          oid = next ? store.jobs.FindFirstJobByNextLocalDay(day, foundDay, true)
                     : store.jobs.FindFirstJobByPreviousLocalDay(day, foundDay, true);
        },
        // The same search of the plain table: one hour into the day for the next day.
        [&] {
          row = next ? store.plain->FirstOfNextDay(Signed(day) + static_cast<std::int64_t>(bench::kSecond) * 3600)
                     : store.plain->FirstOfPreviousDay(Signed(day));
        },
        WarmUp::kSameCallFirst);
    found += oid != 0;
    agreed += (oid != 0) == row.has_value() && (!row || row->localDay == Signed(foundDay));
    benchmark::DoNotOptimize(oid);
  }
  times.Report(state, kPlain);
  state.counters["found"] =
      benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
  // 1 when both sides found the same days.
  state.counters["agreed"] =
      benchmark::Counter(static_cast<double>(agreed), benchmark::Counter::kAvgIterations);
}

void BM_FindFirstJobByNextLocalDay(benchmark::State& state) { DaySearch<true>(state); }
void BM_FindFirstJobByPreviousLocalDay(benchmark::State& state) { DaySearch<false>(state); }
BENCHMARK(BM_FindFirstJobByNextLocalDay)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FindFirstJobByPreviousLocalDay)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Durable adds, as the create command makes them, on days after the store's last day, beside
// the plain INSERT of the same values; the records and rows are deleted again afterwards.
void BM_AddJob(benchmark::State& state) {
  if (!Ready(state)) {
    return;
  }
  Store& store = OpenStore();
  const ULONGLONG day = store.lastDay + 400 * bench::kDay;
  std::vector<std::unique_ptr<CJobLean>> added;
  std::vector<std::int64_t> rows;
  bench::SideBySide times;
  long failed = 0;
  long calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto job = std::make_unique<CJobLean>(true);
    job->SetLocalDayAsFileTime(
        bench::FromTicks(day + static_cast<ULONGLONG>(added.size() / 30) * bench::kDay));
    job->SetTitle(u"Nouvelle activité");
    job->SetSyncFlag(0, false);
    job->SetSyncFlag(1, false);
    const bench::PlainJobTable::Job row = PlainRow(*job);
    state.ResumeTiming();
    Alternate(
        times, calls++, [&] { failed += store.jobs.AddJob(job.get(), true) == 0; },
        [&] { rows.push_back(store.plain->Insert(row)); });
    added.push_back(std::move(job));
  }
  times.Report(state, kPlain);
  state.counters["failed"] = static_cast<double>(failed);
  for (const auto& job : added) {
    store.jobs.DeleteJob(job.get(), true);
  }
  for (std::int64_t row : rows) {
    store.plain->Delete(row);
  }
}
BENCHMARK(BM_AddJob)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Stored activities picked at random, each at most once in a run of the program: a rewrite of
// an activity that an earlier one (or an earlier run of the benchmark) changed already could find
// nothing to change.
class UnpickedActivities {
 public:
  struct Pick {
    std::unique_ptr<CJobLean> job;
    bench::PlainJobTable::Job row;  // the same record's row of the plain table
  };

  explicit UnpickedActivities(Store& store) : store_(store), days_(store) {}

  // The first activity not picked before from a random position of a random day on (the
  // picking moves on to another day when every activity of the day was picked); no job when
  // the store has hardly any left.
  Pick Next() {
    Pick pick;
    CJobListLean list(false, 100);
    for (long day = 0; day < 2 * store_.DayCount() && !pick.job; ++day) {
      const FILETIME shown = days_.Next();
      store_.jobs.ReadDay(shown, &list, true);
      const int count = list.GetCount();
      const int from = count > 0 ? std::uniform_int_distribution<int>(0, count - 1)(random_) : 0;
      for (int step = 0; step < count && !pick.job; ++step) {
        const int at = (from + step) % count;
        const std::string id = PlainRow(*list.GetAt(at)).id;
        if (Picked().count(id) == 0) {
          pick = Take(list, at, id, shown);
        }
      }
      qel::test::DeleteListedJobs(list);
    }
    return pick;
  }

 private:
  Pick Take(CJobListLean& list, int at, const std::string& id, const FILETIME& day) {
    Pick pick;
    for (bench::PlainJobTable::Job& row : store_.plain->ReadDay(Signed(day))) {
      if (row.id == id) {
        pick.row = std::move(row);
        pick.job.reset(list.GetAt(at));
        list.RemoveAt(at, true);
        Picked().insert(id);
        break;
      }
    }
    return pick;
  }
  static std::unordered_set<std::string>& Picked() {
    static std::unordered_set<std::string> picked;
    return picked;
  }

  Store& store_;
  RandomDays days_;
  std::mt19937 random_{20240313};
};

// Durable rewrites of stored activities, as the modify command makes them (the record is found,
// then rewritten), beside the plain UPDATE of the changed columns of the same row, found by the
// row id its reading gave. Every rewrite gives its activity a title of its own, so that both
// sides write; the activities are picked at random beforehand (more when the iterations
// outnumber them), none twice in a run.
void BM_ModifyJob(benchmark::State& state) {
  if (!Ready(state)) {
    return;
  }
  Store& store = OpenStore();
  UnpickedActivities activities(store);
  const auto pickBatch = [&](std::vector<UnpickedActivities::Pick>& picks) {
    picks.clear();
    const auto batch = static_cast<std::size_t>(std::min<benchmark::IterationCount>(state.max_iterations, 1000));
    while (picks.size() < batch) {
      UnpickedActivities::Pick pick = activities.Next();
      if (!pick.job) {
        return false;
      }
      picks.push_back(std::move(pick));
    }
    return true;
  };
  std::vector<UnpickedActivities::Pick> picks;
  if (!pickBatch(picks)) {
    state.SkipWithError("the store has too few activities not rewritten in this run");
    return;
  }
  static long title = 0;  // counts on from one run of the benchmark to the next
  bench::SideBySide times;
  long failed = 0;
  long plainFailed = 0;
  long calls = 0;
  std::size_t next = 0;
  const std::int64_t plainWrittenBefore = store.plain->RowsWritten();
  for (auto _ : state) {
    state.PauseTiming();
    if (next == picks.size()) {
      if (!pickBatch(picks)) {
        state.SkipWithError("the store has too few activities not rewritten in this run");
        break;
      }
      next = 0;
    }
    UnpickedActivities::Pick& pick = picks[next++];
    CJobLean* job = pick.job.get();
    job->SetTitle(QString(QStringLiteral("Modifiée %1")).arg(++title).toStdU16String().c_str());
    job->SetSyncFlag(0, false);
    job->SetSyncFlag(1, false);
    bench::PlainJobTable::Job changed = PlainRow(*job);
    changed.row = pick.row.row;
    changed.flags[CJobLean::kChangedDuringSyncPosition] = '1';
    state.ResumeTiming();
    Alternate(
        times, calls++, [&] { failed += !store.jobs.ModifyJob(job, true); },
        [&] { plainFailed += !store.plain->Update(pick.row, changed); });
  }
  times.Report(state, kPlain);
  state.counters["failed"] = static_cast<double>(failed);
  state.counters["plain_failed"] = static_cast<double>(plainFailed);
  // 1 when every plain rewrite wrote its row.
  state.counters["plain_rows_written"] = benchmark::Counter(
      static_cast<double>(store.plain->RowsWritten() - plainWrittenBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ModifyJob)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The search of an id on every day, as an undone delete or a redone add makes it before it
// writes the record again: an id that is not stored, read to the end of the database.
void BM_FindIdAnywhere(benchmark::State& state) {
  if (!Ready(state)) {
    return;
  }
  Store& store = OpenStore();
  const CStringLean missing(u"CE-0-0-0-0");
  bench::CallTimes times;
  for (auto _ : state) {
    times.Start();
    benchmark::DoNotOptimize(store.jobs.FindIdAnywhere(missing, true));
    times.Stop();
  }
  times.Report(state);
}
BENCHMARK(BM_FindIdAnywhere)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The first start's addition of the sort order on the id to the activity databases of a store
// made before it (every record keyed, a group per transaction); once only: a store that has the
// order is skipped.
void BM_AddIdSortOrders(benchmark::State& state) {
  if (!Ready(state)) {
    return;
  }
  CEOIDINFOEX info{};
  if (OpenStore().jobs.FindDatabase(OpenStore().jobs.GetName(), &info) == 0 ||
      qel::JobIdOrder::IsIn(info.infDatabase)) {
    state.SkipWithError("the activities database has the order on the id already");
    return;
  }
  bench::CallTimes times;
  bool added = false;
  for (auto _ : state) {
    times.Start();
    added = CJobDatabase::AddIdSortOrders();
    times.Stop();
  }
  times.Report(state);
  state.counters["records"] = static_cast<double>(info.infDatabase.dwNumRecords);
  state.counters["failed"] = added ? 0 : 1;
}
BENCHMARK(BM_AddIdSortOrders)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The conversion of the first start on a store without the format version: every record of both
// activity databases looked at, those of the older format converted (a store of GenerateStore
// --older: all of them, in the first iteration; the later ones find them converted). The version
// is taken away again before each iteration. Beside it the plain table, its reference texts
// emptied before the first iteration, gets them from its numbers in groups of as many rows as
// the conversion writes together (PlainJobTable::ConvertReferences).
void BM_UpgradeDatabases(benchmark::State& state) {
  if (!Ready(state)) {
    return;
  }
  Store& store = OpenStore();
  store.plain->ForgetReferences();
  store.plain->ForgetCache();
  bench::SideBySide times;
  std::int64_t records = 0;
  std::int64_t plainWritten = 0;
  long calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CRegistryKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax", true, false).DeleteValue(u"DatabaseVersion");
    state.ResumeTiming();
    Alternate(
        times, calls++,
        [&] { CJobDatabase::UpgradeDatabases([&](std::int64_t, std::int64_t total) { records = total; }); },
        [&] { plainWritten += store.plain->ConvertReferences(4096); });
  }
  times.Report(state, kPlain);
  // The first iteration, which converts, on each side; in the thread's processor time too.
  state.counters["plain_max_us"] = times.Second().Percentile(1.0);
  state.counters["cpu_max_us"] = times.First().CpuPercentile(1.0);
  state.counters["plain_cpu_max_us"] = times.Second().CpuPercentile(1.0);
  state.counters["records"] = static_cast<double>(records);
  state.counters["plain_written"] = static_cast<double>(plainWritten);
}
BENCHMARK(BM_UpgradeDatabases)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
