#include "QelCommon/KeyedPtrListLean.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "wince/WideText.h"

CKeyedPtrListLean::CKeyedPtrListLean(bool ownsItems, int capacity, int count)
    : CPtrListLean(ownsItems, capacity, count),
      bucketCount_(std::max(capacity, 1)),
      buckets_(new Node*[static_cast<size_t>(bucketCount_)]()) {}

CKeyedPtrListLean::~CKeyedPtrListLean() {
  FreeIndex();
  delete[] buckets_;
}

int CKeyedPtrListLean::HashKey(LPCWSTR key, int bucketCount) {
  // Unsigned arithmetic wraps exactly as the signed 32-bit original does.
  std::uint32_t h = 0;
  for (size_t i = wcslen(key); i > 0; --i) {
    h = h * 31u + static_cast<std::uint16_t>(key[i - 1]);
  }
  const int remainder = static_cast<std::int32_t>(h) % bucketCount;
  return remainder < 0 ? remainder + bucketCount : remainder;
}

void CKeyedPtrListLean::EnterKey(const CStringLean& key, void* item) {
  Node*& head = buckets_[HashKey(key.GetBuffer(), bucketCount_)];
  if (!head) {
    head = new Node{key, item, nullptr, nullptr};
    return;
  }
  // A new entry goes right after the head.
  Node* node = new Node{key, item, head->next, head};
  if (head->next) {
    head->next->prev = node;
  }
  head->next = node;
}

CKeyedPtrListLean::Node* CKeyedPtrListLean::FindEntry(const CStringLean& key,
                                                      const void* item) const {
  for (Node* node = buckets_[HashKey(key.GetBuffer(), bucketCount_)]; node; node = node->next) {
    if (node->item == item && node->key == key.GetBuffer()) {
      return node;
    }
  }
  // The item may have been entered under a key it no longer has (an id changed meanwhile).
  for (int bucket = 0; bucket < bucketCount_; ++bucket) {
    for (Node* node = buckets_[bucket]; node; node = node->next) {
      if (node->item == item) {
        return node;
      }
    }
  }
  return nullptr;
}

void CKeyedPtrListLean::Unlink(Node* node) {
  if (node->prev) {
    node->prev->next = node->next;
  } else {
    buckets_[HashKey(node->key.GetBuffer(), bucketCount_)] = node->next;
  }
  if (node->next) {
    node->next->prev = node->prev;
  }
  delete node;
}

void CKeyedPtrListLean::FreeIndex() {
  for (int bucket = 0; bucket < bucketCount_; ++bucket) {
    Node* node = buckets_[bucket];
    while (node) {
      Node* next = node->next;
      delete node;
      node = next;
    }
    buckets_[bucket] = nullptr;
  }
}

void CKeyedPtrListLean::RemoveAll(bool notify) {
  CPtrListLean::RemoveAll(notify);
  FreeIndex();
}

int CKeyedPtrListLean::AddWithKey(const CStringLean& key, void* item) {
  const int index = CPtrListLean::Add(item);
  EnterKey(key, item);
  return index;
}

void CKeyedPtrListLean::InsertWithKey(int index, const CStringLean& key, void* item) {
  const int before = GetCount();
  CPtrListLean::InsertAt(index, item);
  if (GetCount() != before) {
    EnterKey(key, item);
  }
}

void CKeyedPtrListLean::RemoveAtWithKey(int index, const CStringLean& key, bool keepItem) {
  if (index < 0 || index >= GetCount()) {
    return;
  }
  void* item = GetAt(index);
  CPtrListLean::RemoveAt(index, keepItem);
  // The entry of the removed item itself, not merely the first one under that key: another
  // item with the same id keeps its entry, and no entry is left pointing at a deleted item.
  if (Node* node = FindEntry(key, item)) {
    Unlink(node);
  }
}

void* CKeyedPtrListLean::FindByKey(LPCWSTR key) const {
  if (!key) {
    key = u"";
  }
  for (Node* node = buckets_[HashKey(key, bucketCount_)]; node; node = node->next) {
    if (node->key == key) {
      return node->item;
    }
  }
  return nullptr;
}

CStringArrayLean CKeyedPtrListLean::GetKeys() const {
  const int count = GetCount();
  CStringArrayLean keys(count, count);
  const std::vector<const Node*> entries = EntriesInKeyOrder();
  for (int i = 0; i < count && i < static_cast<int>(entries.size()); ++i) {
    keys.SetAt(i, entries[static_cast<size_t>(i)]->key);
  }
  return keys;
}

std::vector<const CKeyedPtrListLean::Node*> CKeyedPtrListLean::EntriesInKeyOrder() const {
  std::vector<const Node*> entries;
  for (int bucket = bucketCount_ - 1; bucket >= 0; --bucket) {
    for (const Node* node = buckets_[bucket]; node; node = node->next) {
      entries.push_back(node);
    }
  }
  return entries;
}

bool CKeyedPtrListLean::IndexMatchesItems(const std::vector<const Node*>& entries) const {
  if (entries.size() != static_cast<size_t>(GetCount())) {
    return false;
  }
  std::vector<const void*> entered;
  std::vector<const void*> listed;
  for (const Node* node : entries) {
    entered.push_back(node->item);
  }
  for (int i = 0; i < GetCount(); ++i) {
    listed.push_back(GetAt(i));
  }
  std::sort(entered.begin(), entered.end(), std::less<const void*>());
  std::sort(listed.begin(), listed.end(), std::less<const void*>());
  return entered == listed;
}

int CKeyedPtrListLean::SortByKey() {
  const int count = GetCount();
  const std::vector<const Node*> entries = EntriesInKeyOrder();
  // Reordering through an index that has lost step with the list would list an item twice
  // (and an owning list would later delete it twice) while dropping another.
  if (!IndexMatchesItems(entries)) {
    return count;
  }
  // Each key carries its entry's position as its tag, so that the sorted keys lead back to
  // their own items even when two items share a key.
  CStringArrayLean keys(std::max(count, 1), 0);
  for (int i = 0; i < count; ++i) {
    keys.Add(entries[static_cast<size_t>(i)]->key, i);
  }
  keys.Sort();
  for (int i = 0; i < count; ++i) {
    SetAt(i, entries[static_cast<size_t>(keys.GetAt(i).GetTag())]->item, true);
  }
  return count;
}
