// Reading all reference data of a generated store (GenerateStore) into one list, as the
// settings object does at start-up and on a reload, on a heap in huge pages as the program
// makes it before it reads them.
//   QUELLORAX_HOME=/tmp/qelbench QelTypeDatabaseBench

#include <benchmark/benchmark.h>

#include "BenchTimer.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "wince/HugePageHeap.h"

namespace {

// The program's reserve (QelDevApp).
constexpr std::size_t kHeapReserve = std::size_t{64} << 20;

void BM_ReadAllReferenceData(benchmark::State& state) {
  if (!bench::HasStore(state)) {
    return;
  }
  CQelTypeDatabase types(u"QelDevTypes");
  if (!types.OpenIfClosed(false)) {
    state.SkipWithError("the store has no reference-data database");
    return;
  }
  bench::CallTimes times;
  int items = 0;
  for (auto _ : state) {
    CQelTypeListLean list(true, 100);
    times.Start();
    items = types.Read(&list, true);
    times.Stop();
    state.PauseTiming();
    list.RemoveAll(false);
    state.ResumeTiming();
  }
  times.Report(state);
  state.counters["items"] = items;
}
BENCHMARK(BM_ReadAllReferenceData)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qel::ReserveHeapInHugePages(kHeapReserve);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
