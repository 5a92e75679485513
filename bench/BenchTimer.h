#pragma once
// Per-call timing for the benchmarks: Google Benchmark reports the mean time of an iteration;
// the targets are medians, so each timed call is measured on its own as well, and the median
// and the 90th percentile go into the benchmark's counters (in microseconds). Each call's
// processor time of the thread (system time included: page reads, locks) is kept beside its
// elapsed time: on a busy machine the elapsed time holds the waits for a processor, which the
// processor time leaves out.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

class CallTimes {
 public:
  using Clock = std::chrono::steady_clock;

  void Start() {
    cpuStart_ = ThreadMicroseconds();
    start_ = Clock::now();
  }
  void Stop() {
    samples_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start_).count());
    cpuSamples_.push_back(ThreadMicroseconds() - cpuStart_);
  }
  // A call timed elsewhere, in microseconds, elapsed and in processor time of the thread.
  void Add(double microseconds, double cpuMicroseconds) {
    samples_.push_back(microseconds);
    cpuSamples_.push_back(cpuMicroseconds);
  }

  void Report(benchmark::State& state) {
    if (samples_.empty()) {
      return;
    }
    state.counters["median_us"] = Median();
    state.counters["p90_us"] = Percentile(0.9);
    state.counters["max_us"] = Percentile(1.0);
    state.counters["cpu_median_us"] = CpuMedian();
  }

  bool Empty() const { return samples_.empty(); }
  double Median() { return Percentile(0.5); }
  double CpuMedian() { return PercentileOf(cpuSamples_, 0.5); }
  double CpuPercentile(double share) { return PercentileOf(cpuSamples_, share); }
  // The sample below which `share` of them lie (1.0: the longest).
  double Percentile(double share) { return PercentileOf(samples_, share); }

  // The processor time of the calling thread so far, in microseconds.
  static double ThreadMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
  }

 private:
  static double PercentileOf(std::vector<double>& samples, double share) {
    if (samples.empty()) {
      return 0;
    }
    std::sort(samples.begin(), samples.end());
    const auto index = static_cast<size_t>(share * static_cast<double>(samples.size()));
    return samples[std::min(index, samples.size() - 1)];
  }

  Clock::time_point start_;
  double cpuStart_ = 0;
  std::vector<double> samples_;
  std::vector<double> cpuSamples_;
};

// The same operation timed call by call on two sides in one run, so that both see the same load:
// each side's median and 90th percentile, the ratio of the medians (the first side's to the
// second's), and the same ratio of the processor times. A third side, when timed, is another
// plain form of the same work, reported beside the second.
class SideBySide {
 public:
  CallTimes& First() { return first_; }
  CallTimes& Second() { return second_; }
  CallTimes& Third() { return third_; }

  // Counters "median_us", "p90_us" and "cpu_median_us" of the first side, "<second>_median_us",
  // "<second>_p90_us" and "<second>_cpu_median_us" of the second, "ratio" and "cpu_ratio"; the
  // third side's, when it was timed, named with "<third>_", its ratios "<third>_ratio" and
  // "<third>_cpu_ratio".
  void Report(benchmark::State& state, const std::string& second, const std::string& third = {}) {
    if (first_.Empty() || second_.Empty()) {
      return;
    }
    first_.Report(state);
    ReportBeside(state, second, second_, "");
    if (!third.empty() && !third_.Empty()) {
      ReportBeside(state, third, third_, third + "_");
    }
  }

 private:
  void ReportBeside(benchmark::State& state, const std::string& name, CallTimes& side,
                    const std::string& ratioPrefix) {
    const double median = side.Median();
    const double cpu = side.CpuMedian();
    state.counters[name + "_median_us"] = median;
    state.counters[name + "_p90_us"] = side.Percentile(0.9);
    state.counters[name + "_cpu_median_us"] = cpu;
    state.counters[ratioPrefix + "ratio"] = median > 0 ? first_.Median() / median : 0;
    state.counters[ratioPrefix + "cpu_ratio"] = cpu > 0 ? first_.CpuMedian() / cpu : 0;
  }

  CallTimes first_;
  CallTimes second_;
  CallTimes third_;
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
