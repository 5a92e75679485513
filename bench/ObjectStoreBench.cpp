// The object store at the size of years of use: 1,000,000 activity records of 22 properties,
// about 30 a day, in the activities' sort order (local day, start). Measures the calls the
// activity databases make: a day read, the day searches, a durable add and a rewrite in place.
//
// The store is made once in $QEL_BENCH_FOLDER (default /tmp/qel-bench-objectstore) and reused.
// Run: ObjectStoreBench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "wince/ObjectStore.h"
#include "wince/ObjectStoreBatch.h"

namespace {

constexpr int kRecords = 1000000;
constexpr int kPerDay = 30;
constexpr int kDays = kRecords / kPerDay + 1;
constexpr std::uint64_t kHour = 36000000000ull;
constexpr std::uint64_t kFirstDay = 125911584000000000ull;  // 2000-01-01
constexpr CEPROPID kLocalDay = 0x40120040;
constexpr CEPROPID kStart = 0x40080040;
const WCHAR kName[] = u"QelDevJobs";

FILETIME AsFileTime(std::uint64_t value) {
  return {static_cast<DWORD>(value & 0xFFFFFFFF), static_cast<DWORD>(value >> 32)};
}

std::uint64_t DayOf(int day) { return kFirstDay + static_cast<std::uint64_t>(day) * 24 * kHour; }

// An activity record as the activity databases write it.
class ActivityRecord {
 public:
  ActivityRecord(int day, int slot) {
    const std::uint64_t start = DayOf(day) + 7 * kHour + static_cast<std::uint64_t>(slot) * kHour / 3;
    texts_ = {u"CE-1d9" + Hex(day) + u"-" + Hex(slot) + u"-0-4f2a", u"R\u00e9union d'\u00e9quipe " + Hex(slot),
              u"Suite du projet, points ouverts et d\u00e9cisions", u"PE3; PE7", u"0010000000000000000",
              u"", u"WT4", u"PR12", u"CT0"};
    const CEPROPID ids[22] = {0x4000001F, 0x40010003, 0x40020040, 0x4003001F, 0x4004001F, 0x40050003,
                              0x40060003, 0x40070003, 0x40080040, 0x40090040, 0x400A001F, 0x400B001F,
                              0x400C000B, 0x400D000B, 0x400E000B, 0x400F000B, 0x40100003, 0x4011001F,
                              0x40120040, 0x4013001F, 0x4014001F, 0x4015001F};
    size_t text = 0;
    for (int i = 0; i < 22; ++i) {
      CEPROPVAL& value = values_[i];
      value = CEPROPVAL{};
      value.propid = ids[i];
      switch (TypeFromPropID(ids[i])) {
        case CEVT_LPWSTR:
          value.val.lpwstr = texts_[text++].data();
          break;
        case CEVT_I4:
          value.val.lVal = i == 1 ? 23 : (i == 16 ? -1 : -2);
          break;
        default:
          break;
      }
    }
    values_[2].val.filetime = AsFileTime(start);
    values_[8].val.filetime = AsFileTime(start);
    values_[9].val.filetime = AsFileTime(start + kHour / 3);
    values_[18].val.filetime = AsFileTime(DayOf(day));
  }
  CEPROPVAL* Values() { return values_; }

 private:
  static std::u16string Hex(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return std::u16string(text, text + std::char_traits<char>::length(text));
  }
  std::vector<std::u16string> texts_;
  CEPROPVAL values_[22];
};

HANDLE OpenJobs() {
  CEOID oid = 0;
  WCHAR name[32];
  std::char_traits<char16_t>::copy(name, kName, 11);
  return CeOpenDatabaseEx2(nullptr, &oid, name, nullptr, CEDB_AUTOINCREMENT, nullptr);
}

// Makes the store of a million records unless it is there already.
void Generate() {
  HANDLE jobs = OpenJobs();
  if (jobs != INVALID_HANDLE_VALUE) {
    CloseHandle(jobs);
    return;
  }
  CEDBASEINFOEX info{};
  info.wVersion = CEDBASEINFOEX_VERSION;
  info.dwFlags = CEDB_VALIDNAME | CEDB_VALIDTYPE | CEDB_VALIDSORTSPEC;
  std::char_traits<char16_t>::copy(info.szDbaseName, kName, 11);
  info.dwDbaseType = 0x4715E;
  info.wNumSortOrder = 1;
  info.rgSortSpecs[0] = {1, 2, 0, 0, {kLocalDay, kStart, 0}, {CEDB_SORT_NONNULL, CEDB_SORT_NONNULL, 0}};
  if (!CeCreateDatabaseEx2(nullptr, &info)) {
    std::fprintf(stderr, "cannot create the store (%u)\n", GetLastError());
    std::exit(1);
  }
  jobs = OpenJobs();
  std::fprintf(stderr, "Generating %d records...\n", kRecords);
  for (int first = 0; first < kRecords; first += 20000) {
    qel::ObjectStoreBatch batch(jobs);
    for (int i = first; i < first + 20000 && i < kRecords; ++i) {
      ActivityRecord record(i / kPerDay, i % kPerDay);
      if (!CeWriteRecordProps(jobs, 0, 22, record.Values())) {
        std::fprintf(stderr, "write failed (%u)\n", GetLastError());
        std::exit(1);
      }
    }
    batch.Commit();
  }
  CloseHandle(jobs);
}

class Store : public benchmark::Fixture {
 public:
  void SetUp(const benchmark::State&) override {
    jobs_ = OpenJobs();
    if (jobs_ == INVALID_HANDLE_VALUE) {
      std::fprintf(stderr, "cannot open the store (%u)\n", GetLastError());
      std::exit(1);
    }
  }
  void TearDown(const benchmark::State&) override {
    CloseHandle(jobs_);
    buffer_ = static_cast<LPBYTE>(LocalFree(buffer_));
  }

 protected:
  int RandomDay() { return std::uniform_int_distribution<int>(0, kDays - 2)(random_); }

  CEOID SeekDay(DWORD type, std::uint64_t day) {
    CEPROPVAL value{};
    value.propid = kLocalDay;
    value.val.filetime = AsFileTime(day);
    return CeSeekDatabaseEx(jobs_, type, reinterpret_cast<DWORD_PTR>(&value), 1, nullptr);
  }

  // Reads the current record as the activity databases do; answers its local day.
  std::uint64_t ReadRecord(CEOID* oid) {
    WORD count = 0;
    DWORD size = 0;
    *oid = CeReadRecordPropsEx(jobs_, CEDB_ALLOWREALLOC, &count, nullptr, &buffer_, &size, nullptr);
    if (!*oid || count < 19) {
      return 0;
    }
    const FILETIME day = reinterpret_cast<CEPROPVAL*>(buffer_)[18].val.filetime;
    return std::uint64_t{day.dwHighDateTime} << 32 | day.dwLowDateTime;
  }

  HANDLE jobs_ = INVALID_HANDLE_VALUE;
  LPBYTE buffer_ = nullptr;
  std::mt19937 random_{42};
};

// Seek to the day's first record, read on until the day changes (30 records and one more).
BENCHMARK_F(Store, ReadDay)(benchmark::State& state) {
  int records = 0;
  for (auto _ : state) {
    const std::uint64_t day = DayOf(RandomDay());
    if (SeekDay(CEDB_SEEK_VALUEFIRSTEQUAL, day)) {
      CEOID oid = 0;
      while (ReadRecord(&oid) == day) {
        ++records;
      }
    }
  }
  state.counters["records/day"] = static_cast<double>(records) / static_cast<double>(state.iterations());
}

BENCHMARK_F(Store, SeekFirstEqual)(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(SeekDay(CEDB_SEEK_VALUEFIRSTEQUAL, DayOf(RandomDay())));
  }
}

// The previous day that has records: end, the nearest smaller day, its first record.
BENCHMARK_F(Store, PreviousDay)(benchmark::State& state) {
  for (auto _ : state) {
    CeSeekDatabase(jobs_, CEDB_SEEK_END, 0, nullptr);
    if (SeekDay(CEDB_SEEK_VALUESMALLER, DayOf(RandomDay() + 1))) {
      CEOID oid = 0;
      benchmark::DoNotOptimize(SeekDay(CEDB_SEEK_VALUEFIRSTEQUAL, ReadRecord(&oid)));
    }
  }
}

// The next day that has records: end, the first record after the day (plus an hour).
BENCHMARK_F(Store, NextDay)(benchmark::State& state) {
  for (auto _ : state) {
    CeSeekDatabase(jobs_, CEDB_SEEK_END, 0, nullptr);
    if (SeekDay(CEDB_SEEK_VALUEGREATER, DayOf(RandomDay()) + kHour)) {
      CEOID oid = 0;
      benchmark::DoNotOptimize(ReadRecord(&oid));
    }
  }
}

// The index of a record, counted from the nearer end: near the end and in the middle.
BENCHMARK_F(Store, SeekWithIndexNearTheEnd)(benchmark::State& state) {
  for (auto _ : state) {
    CEPROPVAL value{};
    value.propid = kLocalDay;
    value.val.filetime = AsFileTime(DayOf(kDays - 2 - RandomDay() % 60));
    DWORD index = 0;
    benchmark::DoNotOptimize(
        CeSeekDatabaseEx(jobs_, CEDB_SEEK_VALUEFIRSTEQUAL, reinterpret_cast<DWORD_PTR>(&value), 1, &index));
  }
}

BENCHMARK_F(Store, RecordCount)(benchmark::State& state) {
  for (auto _ : state) {
    DWORD index = 0;
    CeSeekDatabase(jobs_, CEDB_SEEK_BEGINNING, 0, &index);
    CeSeekDatabase(jobs_, CEDB_SEEK_END, 0, &index);
    benchmark::DoNotOptimize(index + 1);
  }
}

// A new record, durable when the call returns, on a day of its own; deleted again afterwards so
// that the store stays as generated.
BENCHMARK_F(Store, AddDurable)(benchmark::State& state) {
  std::vector<CEOID> added;
  for (auto _ : state) {
    ActivityRecord record(RandomDay(), kPerDay + static_cast<int>(added.size() % 7));
    const CEOID oid = CeWriteRecordProps(jobs_, 0, 22, record.Values());
    if (!oid) {
      state.SkipWithError("write failed");
      break;
    }
    added.push_back(oid);
  }
  for (CEOID oid : added) {
    CeDeleteRecord(jobs_, oid);
  }
}

// A record rewritten in place with its 22 values, durable.
BENCHMARK_F(Store, ModifyDurable)(benchmark::State& state) {
  for (auto _ : state) {
    const int day = RandomDay();
    const CEOID oid = SeekDay(CEDB_SEEK_VALUEFIRSTEQUAL, DayOf(day));
    ActivityRecord record(day, 0);
    if (!oid || CeWriteRecordProps(jobs_, oid, 22, record.Values()) != oid) {
      state.SkipWithError("rewrite failed");
      break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* folder = std::getenv("QEL_BENCH_FOLDER");
  const std::filesystem::path path = folder && *folder ? folder : "/tmp/qel-bench-objectstore";
  std::filesystem::create_directories(path);
  setenv("QUELLORAX_HOME", path.c_str(), 1);
  Generate();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
