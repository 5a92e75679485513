#pragma once
// Per-call timing for the benchmarks: Google Benchmark reports the mean time of an iteration;
// the targets are medians, so each timed call is measured on its own as well, and the median
// and the 90th percentile go into the benchmark's counters (in microseconds).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

class CallTimes {
 public:
  using Clock = std::chrono::steady_clock;

  void Start() { start_ = Clock::now(); }
  void Stop() {
    samples_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start_).count());
  }
  // A call timed elsewhere, in microseconds.
  void Add(double microseconds) { samples_.push_back(microseconds); }

  void Report(benchmark::State& state) {
    if (samples_.empty()) {
      return;
    }
    state.counters["median_us"] = Median();
    state.counters["p90_us"] = Percentile(0.9);
    state.counters["max_us"] = Percentile(1.0);
  }

  bool Empty() const { return samples_.empty(); }
  double Median() { return Percentile(0.5); }
  // The sample below which `share` of them lie (1.0: the longest).
  double Percentile(double share) {
    std::sort(samples_.begin(), samples_.end());
    const auto index = static_cast<size_t>(share * static_cast<double>(samples_.size()));
    return samples_[std::min(index, samples_.size() - 1)];
  }

 private:
  Clock::time_point start_;
  std::vector<double> samples_;
};

// The same operation timed call by call on two sides in one run, so that both see the same load:
// each side's median and 90th percentile, and the ratio of the medians (the first side's to the
// second's).
class SideBySide {
 public:
  CallTimes& First() { return first_; }
  CallTimes& Second() { return second_; }

  // Counters "median_us" and "p90_us" of the first side, "<second>_median_us" and
  // "<second>_p90_us" of the second, and "ratio".
  void Report(benchmark::State& state, const std::string& second) {
    if (first_.Empty() || second_.Empty()) {
      return;
    }
    const double median = first_.Median();
    const double secondMedian = second_.Median();
    first_.Report(state);
    state.counters[second + "_median_us"] = secondMedian;
    state.counters[second + "_p90_us"] = second_.Percentile(0.9);
    state.counters["ratio"] = secondMedian > 0 ? median / secondMedian : 0;
  }

 private:
  CallTimes first_;
  CallTimes second_;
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
