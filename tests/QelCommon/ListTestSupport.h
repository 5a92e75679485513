#pragma once
// Items, an owning typed list and a recording observer for the list tests.

#include <set>
#include <string>
#include <vector>

#include "QelCommon/KeyedPtrListLean.h"
#include "QelCommon/ListLeanObserver.h"
#include "QelCommon/PtrListLean.h"

namespace qel::test {

struct Item {
  std::string name;
};

// What happened to a list's items, in order: deletions, and the notifications of observers
// that write into it.
struct EventLog {
  std::vector<std::string> lines;
  std::set<const void*> deleted;
};

// An owning typed list deletes what it drops; it empties itself while its DeleteItem is in effect.
template <typename Base>
class OwningList : public Base {
 public:
  OwningList(EventLog& log, int capacity, int count = 0)
      : Base(true, capacity, count), log_(log) {}
  ~OwningList() override { this->RemoveAll(false); }

  void DeleteItem(void* item) override {
    if (!log_.deleted.insert(item).second) {
      log_.lines.push_back("deleted twice");
      return;
    }
    auto* typed = static_cast<Item*>(item);
    log_.lines.push_back("deleted " + typed->name);
    delete typed;
  }

 private:
  EventLog& log_;
};

// Writes each notification as one line, and checks that a removed item is still listed.
class RecordingObserver : public CListLeanObserver {
 public:
  RecordingObserver() = default;
  // Writes into the log as well, each line prefixed with the name when there is one.
  RecordingObserver(EventLog& log, std::string name = "") : log_(&log), name_(std::move(name)) {}

  void OnItemInserted(void* item, int index, CPtrListLean*) override {
    Record("inserted " + Name(item) + " " + std::to_string(index));
  }
  void OnItemReplaced(void* item, int index, CPtrListLean*) override {
    Record("replaced " + Name(item) + " " + std::to_string(index));
  }
  void OnItemRemoved(void* item, int index, CPtrListLean* list) override {
    // The item is still listed at its index and alive (its name is readable).
    const bool listed = list->GetAt(index) == item;
    Record("removed " + Name(item) + " " + std::to_string(index) + (listed ? "" : " (gone)"));
  }
  void OnAllRemoved(CPtrListLean* list) override {
    Record("all removed " + std::to_string(list->GetCount()));
  }
  void OnBeginUpdate(int hint, CPtrListLean*) override { Record("begin " + std::to_string(hint)); }
  void OnEndUpdate(int hint, CPtrListLean*) override { Record("end " + std::to_string(hint)); }
  void OnItemChanged(void* item, int index, CPtrListLean*) override {
    Record("changed " + Name(item) + " " + std::to_string(index));
  }

  std::vector<std::string> events;

 private:
  static std::string Name(void* item) { return item ? static_cast<Item*>(item)->name : "null"; }
  void Record(const std::string& event) {
    events.push_back(event);
    if (log_) {
      log_->lines.push_back(name_.empty() ? event : name_ + ": " + event);
    }
  }

  EventLog* log_ = nullptr;
  std::string name_;
};

inline std::vector<std::string> Names(const CPtrListLean& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.GetCount(); ++i) {
    auto* item = static_cast<Item*>(list.GetAt(i));
    names.push_back(item ? item->name : "null");
  }
  return names;
}

}  // namespace qel::test
