/*
 * Orders deletion entries so that children come before their parents. Roots, whose parents are not
 * among the entries, go at the back. Later walks put at the front each entry whose parent has been
 * placed.
 */
#include "app/referencedata/DeletionOrder.h"

#include <algorithm>
#include <deque>
#include <string>
#include <unordered_set>

namespace qel {

namespace {

std::u16string Key(const CStringLean& text) { return std::u16string(text.GetBuffer(), text.GetLength()); }

}  // namespace

std::vector<int> OrderChildrenFirst(const std::vector<DeletionEntry>& entries) {
  std::unordered_set<std::u16string> deleted;
  for (const DeletionEntry& entry : entries) {
    deleted.insert(Key(entry.id));
  }
  std::deque<int> order;
  std::unordered_set<std::u16string> placed;
  std::vector<int> waiting;
  // For A with no parent, B under A and C under B at positions 0, 1 and 2, this walk places only
  // 0; the next walk puts 1 in front and the one after puts 2 in front, giving 2, 1, 0.
  for (int index = static_cast<int>(entries.size()) - 1; index >= 0; --index) {
    const DeletionEntry& entry = entries[static_cast<std::size_t>(index)];
    if (entry.parentId.IsEmpty() || deleted.count(Key(entry.parentId)) == 0) {
      order.push_back(index);
      placed.insert(Key(entry.id));
    } else {
      waiting.push_back(index);
    }
  }
  std::reverse(waiting.begin(), waiting.end());  // back in entry order
  while (!waiting.empty()) {
    std::vector<int> left;
    // Walking backwards while pushing to the front keeps the entries placed in one walk in entry
    // order, each ahead of everything placed earlier.
    for (std::size_t at = waiting.size(); at-- > 0;) {
      const DeletionEntry& entry = entries[static_cast<std::size_t>(waiting[at])];
      if (placed.count(Key(entry.parentId)) == 0) {
        left.push_back(waiting[at]);
        continue;
      }
      order.push_front(waiting[at]);
      placed.insert(Key(entry.id));
    }
    std::reverse(left.begin(), left.end());
    const bool progressed = left.size() < waiting.size();
    waiting = std::move(left);
    // A walk that placed nothing means the rest can never be placed, so they are appended and the
    // loop stops.
    if (!progressed) {
      order.insert(order.end(), waiting.begin(), waiting.end());
      break;
    }
  }
  return std::vector<int>(order.begin(), order.end());
}

}  // namespace qel
