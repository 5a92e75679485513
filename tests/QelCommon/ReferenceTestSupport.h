#pragma once
// Helpers of the reference-data tests: a standing clock, texts of wide strings, and an observer
// and a listener that record what they hear about reference items.

#include <string>
#include <vector>

#include "QelCommon/ItemListenerLean.h"
#include "QelCommon/ListLeanObserver.h"
#include "QelCommon/QelTypeLean.h"
#include "support/ScopedTestClock.h"
#include "wince/Time.h"

namespace qel::test {

inline std::u16string Text(const CStringLean& s) {
  return s.GetBuffer();
}

inline std::string Narrow(const std::u16string& text) {
  return std::string(text.begin(), text.end());
}

inline bool SameTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// The clock stands at 2024-03-05 10:20:30.456 UTC; Tick moves it on by whole seconds.
class ReferenceClock {
 public:
  ReferenceClock() : clock_(MakeSystemTime(2024, 3, 5, 10, 20, 30, 456)) {}
  void Tick(int seconds = 1) { clock_.Advance(static_cast<std::uint64_t>(seconds) * 1000); }
  // Now, milliseconds cleared, as the items stamp it.
  FILETIME Now() const {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    now.wMilliseconds = 0;
    return MakeFileTime(now);
  }

 private:
  ScopedTestClock clock_;
};

// Records each OnItemChanged as "<name>@<index>".
class ChangeObserver : public CListLeanObserver {
 public:
  void OnItemInserted(void*, int, CPtrListLean*) override { ++inserted; }
  void OnItemReplaced(void*, int, CPtrListLean*) override { ++replaced; }
  void OnItemRemoved(void*, int, CPtrListLean*) override { ++removed; }
  void OnAllRemoved(CPtrListLean*) override { ++allRemoved; }
  void OnBeginUpdate(int, CPtrListLean*) override {}
  void OnEndUpdate(int, CPtrListLean*) override {}
  void OnItemChanged(void* item, int index, CPtrListLean*) override {
    const auto* type = static_cast<CQelTypeLean*>(item);
    changes.push_back(Narrow(Text(type->GetName())) + "@" + std::to_string(index));
  }

  std::vector<std::string> changes;
  int inserted = 0;
  int replaced = 0;
  int removed = 0;
  int allRemoved = 0;
};

// Counts the changes an item reports.
class CountingListener : public CItemListenerLean {
 public:
  void OnAfterModify(void* item) override {
    ++count;
    last = item;
  }
  int count = 0;
  void* last = nullptr;
};

}  // namespace qel::test
