#pragma once
// A CPtrListLean with a hash index from a string key (an item's id) to the item.
// The index follows the list only when items come and go through the keyed forms
// (AddWithKey, InsertWithKey, RemoveAtWithKey, RemoveAll); plain Add, InsertAt and RemoveAt
// leave it alone.

#include <vector>

#include "QelCommon/PtrListLean.h"
#include "QelCommon/StringArrayLean.h"
#include "QelCommon/StringLean.h"

class CKeyedPtrListLean : public CPtrListLean {
 public:
  // The list as CPtrListLean(ownsItems, capacity, count); the index has `capacity` buckets
  // (at least one).
  CKeyedPtrListLean(bool ownsItems, int capacity, int count);
  ~CKeyedPtrListLean() override;

  // The list's RemoveAll, then the index is emptied.
  void RemoveAll(bool notify) override;

  // CPtrListLean::Add, then the key is entered; returns the index.
  virtual int AddWithKey(const CStringLean& key, void* item);
  // CPtrListLean::InsertAt; a refused index enters no key.
  virtual void InsertWithKey(int index, const CStringLean& key, void* item);
  // CPtrListLean::RemoveAt, then the key's entry of that very item leaves the index. Two items
  // entered under one key keep their own entries, so the index never refers to a dropped item.
  virtual void RemoveAtWithKey(int index, const CStringLean& key, bool keepItem);
  // The keys, one per listed item at most, bucket by bucket from the last to the first and each
  // chain from its head.
  virtual CStringArrayLean GetKeys() const;
  // Orders the items by key, ascending, case-insensitive and stable over the order of GetKeys;
  // each position is stored with SetAt(keepOld) and so sends OnItemReplaced. Returns the count.
  // A list whose index does not hold exactly one entry per item keeps its order.
  virtual int SortByKey();

  // The item entered under exactly this key (case-sensitive), or null.
  void* FindByKey(LPCWSTR key) const;
  void* FindByKey(const CStringLean& key) const { return FindByKey(key.GetBuffer()); }

  int GetBucketCount() const { return bucketCount_; }
  // h = h * 31 + character, from the last character to the first, in wrapping signed 32-bit
  // arithmetic; the bucket is h modulo the bucket count, made non-negative.
  static int HashKey(LPCWSTR key, int bucketCount);

 private:
  struct Node {
    CStringLean key;
    void* item;
    Node* next;
    Node* prev;
  };

  void EnterKey(const CStringLean& key, void* item);
  Node* FindEntry(const CStringLean& key, const void* item) const;
  void Unlink(Node* node);
  void FreeIndex();
  std::vector<const Node*> EntriesInKeyOrder() const;
  bool IndexMatchesItems(const std::vector<const Node*>& entries) const;

  int bucketCount_;
  Node** buckets_;
};
