#pragma once
// Helpers for the activity tests: texts, file times on a set clock, a listener that counts what
// a record tells it, and an observer that writes down what a list of activities tells it.

#include <cstdint>
#include <string>
#include <vector>

#include "QelCommon/ItemListenerLean.h"
#include "QelCommon/JobLean.h"
#include "QelCommon/ListLeanObserver.h"
#include "QelCommon/PtrListLean.h"
#include "QelCommon/StringLean.h"
#include "support/ScopedTestClock.h"
#include "wince/Time.h"

namespace qel::test {

// The clock of the activity tests, standing at a UTC moment, in the Paris time zone.
class ParisClock {
 public:
  explicit ParisClock(const SYSTEMTIME& utc) : clock_(utc) {}
  void Set(const SYSTEMTIME& utc) { clock_.Set(utc); }
  void Advance(std::uint64_t milliseconds) { clock_.Advance(milliseconds); }

 private:
  ScopedTestTimeZone zone_{"Europe/Paris"};
  ScopedTestClock clock_;
};

inline std::u16string Text(const CStringLean& s) { return s.GetBuffer(); }

inline ULONGLONG Ticks(const FILETIME& time) { return qel::FileTimeToTicks(time); }

// A UTC moment as a FILETIME.
inline FILETIME Utc(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0,
                    WORD second = 0, WORD milliseconds = 0) {
  return MakeFileTime(MakeSystemTime(year, month, day, hour, minute, second, milliseconds));
}

// Counts the records' reports of changes.
class CountingListener : public CItemListenerLean {
 public:
  void OnAfterModify(void* item) override {
    ++calls;
    lastItem = item;
  }
  int calls = 0;
  void* lastItem = nullptr;
};

// Writes each notification of a list of activities as one line: what happened, the record's
// title and the index.
class JobListRecorder : public CListLeanObserver {
 public:
  void OnItemInserted(void* item, int index, CPtrListLean*) override {
    Record("inserted", item, index);
  }
  void OnItemReplaced(void* item, int index, CPtrListLean*) override {
    Record("replaced", item, index);
  }
  void OnItemRemoved(void* item, int index, CPtrListLean*) override {
    Record("removed", item, index);
  }
  void OnAllRemoved(CPtrListLean*) override { events.push_back("all removed"); }
  void OnBeginUpdate(int, CPtrListLean*) override { events.push_back("begin"); }
  void OnEndUpdate(int, CPtrListLean*) override { events.push_back("end"); }
  void OnItemChanged(void* item, int index, CPtrListLean*) override {
    Record("changed", item, index);
  }

  std::vector<std::string> events;

 private:
  void Record(const char* what, void* item, int index) {
    const std::u16string title = static_cast<CJobLean*>(item)->GetTitle().GetBuffer();
    events.push_back(std::string(what) + " " + std::string(title.begin(), title.end()) + " " +
                     std::to_string(index));
  }
};

}  // namespace qel::test
