#pragma once
// Per-call timing for the benchmarks: Google Benchmark reports the mean time of an iteration;
// the targets are medians, so each timed call is measured on its own as well, and the median
// and the 90th percentile go into the benchmark's counters (in microseconds).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace bench {

class CallTimes {
 public:
  using Clock = std::chrono::steady_clock;

  void Start() { start_ = Clock::now(); }
  void Stop() {
    samples_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start_).count());
  }

  void Report(benchmark::State& state) {
    if (samples_.empty()) {
      return;
    }
    std::sort(samples_.begin(), samples_.end());
    state.counters["median_us"] = samples_[samples_.size() / 2];
    state.counters["p90_us"] = samples_[samples_.size() * 9 / 10];
    state.counters["max_us"] = samples_.back();
  }

 private:
  Clock::time_point start_;
  std::vector<double> samples_;
};

// True when the data folder (QUELLORAX_HOME) holds a store; otherwise the benchmark is skipped.
inline bool HasStore(benchmark::State& state) {
  const char* home = std::getenv("QUELLORAX_HOME");
  if (!home || !std::filesystem::exists(std::filesystem::path(home) / "objectstore.sqlite3")) {
    state.SkipWithError("QUELLORAX_HOME holds no store: run GenerateStore <folder> and set QUELLORAX_HOME");
    return false;
  }
  return true;
}

}  // namespace bench
