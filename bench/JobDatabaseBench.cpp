// The activity database on a generated store (GenerateStore): reading one day, the searches for
// the previous and next day with activities, adding a record and rewriting one, and the search
// of an id on every day, each as the document does it (with the database's lock).
//   QUELLORAX_HOME=/tmp/qelbench JobDatabaseBench

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "BenchStore.h"
#include "BenchTimer.h"
#include "QelCommon/JobLean.h"
#include "QelCommon/JobListLean.h"
#include "QelDevCommon/DocJobDatabase.h"
#include "support/ReadJobs.h"

namespace {

// The activities database of the store and the days it holds.
struct Store {
  CDocJobDatabase jobs{u"QelDevJobs"};
  ULONGLONG firstDay = 0;
  ULONGLONG lastDay = 0;

  Store() {
    if (!jobs.OpenIfClosed(false)) {
      return;
    }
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

// Random days of the store (or of its last `lastDays` days), the same sequence in every run.
class RandomDays {
 public:
  explicit RandomDays(const Store& store, long lastDays = 0)
      : store_(store),
        pick_(lastDays > 0 && lastDays < store.DayCount() ? store.DayCount() - lastDays : 0,
              store.DayCount() - 1) {}
  FILETIME Next() { return store_.Day(pick_(random_)); }

 private:
  const Store& store_;
  std::mt19937 random_{20240312};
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

// Days of the store at random (range(0) == 0), or the last two months again and again, as a user
// moves between recent days (range(0) == 60).
void BM_ReadDay(benchmark::State& state) {
  if (!Ready(state)) {
    return;
  }
  Store& store = OpenStore();
  RandomDays days(store, state.range(0));
  CJobListLean list(false, 100);
  bench::CallTimes times;
  long read = 0;
  long calls = 0;
  for (auto _ : state) {
    const FILETIME day = days.Next();
    times.Start();
    const int count = store.jobs.ReadDay(day, &list, true);
    times.Stop();
    state.PauseTiming();
    read += count;
    ++calls;
    qel::test::DeleteListedJobs(list);
    state.ResumeTiming();
  }
  times.Report(state);
  state.counters["activities_per_day"] = static_cast<double>(read) / static_cast<double>(calls);
}
BENCHMARK(BM_ReadDay)->Arg(0)->Arg(60)->Unit(benchmark::kMicrosecond)->UseRealTime();

template <bool next>
void DaySearch(benchmark::State& state) {
  if (!Ready(state)) {
    return;
  }
  Store& store = OpenStore();
  RandomDays days(store);
  bench::CallTimes times;
  long found = 0;
  for (auto _ : state) {
    const FILETIME day = days.Next();
    FILETIME foundDay{};
    times.Start();
    const CEOID oid = next ? store.jobs.FindFirstJobByNextLocalDay(day, foundDay, true)
                           : store.jobs.FindFirstJobByPreviousLocalDay(day, foundDay, true);
    times.Stop();
    found += oid != 0;
    benchmark::DoNotOptimize(oid);
  }
  times.Report(state);
  state.counters["found"] =
      benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}

void BM_FindFirstJobByNextLocalDay(benchmark::State& state) { DaySearch<true>(state); }
void BM_FindFirstJobByPreviousLocalDay(benchmark::State& state) { DaySearch<false>(state); }
BENCHMARK(BM_FindFirstJobByNextLocalDay)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FindFirstJobByPreviousLocalDay)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Durable adds, as the create command makes them, on days after the store's last day; the
// records are deleted again afterwards.
void BM_AddJob(benchmark::State& state) {
  if (!Ready(state)) {
    return;
  }
  Store& store = OpenStore();
  const ULONGLONG day = store.lastDay + 400 * bench::kDay;
  std::vector<std::unique_ptr<CJobLean>> added;
  bench::CallTimes times;
  long failed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto job = std::make_unique<CJobLean>(true);
    job->SetLocalDayAsFileTime(
        bench::FromTicks(day + static_cast<ULONGLONG>(added.size() / 30) * bench::kDay));
    job->SetTitle(u"Nouvelle activité");
    job->SetSyncFlag(0, false);
    job->SetSyncFlag(1, false);
    state.ResumeTiming();
    times.Start();
    failed += store.jobs.AddJob(job.get(), true) == 0;
    times.Stop();
    added.push_back(std::move(job));
  }
  times.Report(state);
  state.counters["failed"] = static_cast<double>(failed);
  for (const auto& job : added) {
    store.jobs.DeleteJob(job.get(), true);
  }
}
BENCHMARK(BM_AddJob)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Durable rewrites of stored activities, as the modify command makes them: the record is found
// on its day, then rewritten.
void BM_ModifyJob(benchmark::State& state) {
  if (!Ready(state)) {
    return;
  }
  Store& store = OpenStore();
  RandomDays days(store);
  CJobListLean list(false, 100);
  std::vector<std::unique_ptr<CJobLean>> jobs;
  while (jobs.size() < 1000) {
    store.jobs.ReadDay(days.Next(), &list, true);
    if (list.GetCount() > 0) {
      CJobLean* middle = list.GetAt(list.GetCount() / 2);
      list.RemoveAt(list.GetCount() / 2, true);
      jobs.emplace_back(middle);
    }
    qel::test::DeleteListedJobs(list);
  }
  bench::CallTimes times;
  long failed = 0;
  size_t next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CJobLean* job = jobs[next++ % jobs.size()].get();
    job->SetComment(job->GetTitle().GetLength() % 2 ? u"changé" : u"modifié");
    job->SetSyncFlag(0, false);
    job->SetSyncFlag(1, false);
    state.ResumeTiming();
    times.Start();
    failed += !store.jobs.ModifyJob(job, true);
    times.Stop();
  }
  times.Report(state);
  state.counters["failed"] = static_cast<double>(failed);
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

}  // namespace

BENCHMARK_MAIN();
