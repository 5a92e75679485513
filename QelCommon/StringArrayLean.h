#pragma once
// An ordered array of CStringLean values. Copies share one reference-counted storage and an
// array takes its own storage before its first change, like the strings it holds.
// User-interface thread only.

#include "QelCommon/StringLean.h"

class CStringArrayLean {
 public:
  // Room for `capacity` strings (below 0 counts as 0) of which the first `count` are in use as
  // null strings (a count outside 0 .. capacity counts as 0). A full array doubles its room;
  // one built with no room gets room for one string on its first store.
  explicit CStringArrayLean(int capacity = 100, int count = 0);
  // Shares the other's storage.
  CStringArrayLean(const CStringArrayLean& other);
  virtual ~CStringArrayLean();
  CStringArrayLean& operator=(const CStringArrayLean& other);

  int GetCount() const;
  int GetCapacity() const;
  // The element, or a null string for an index outside 0 .. count - 1.
  const CStringLean& GetAt(int index) const;
  // The first index whose element equals the string (same text, case-sensitive), or -1.
  int IndexOf(const CStringLean& string) const;
  // Same count, and every element of the other array equals some element of this one.
  bool IsSameSet(const CStringArrayLean& other) const;

  // Appends the string (sharing its text), gives it the tag and returns its index.
  virtual int Add(const CStringLean& string, int tag = 0);
  // 0 <= index < count, else nothing happens; the string's tag comes along.
  void SetAt(int index, const CStringLean& string);
  // 0 <= index <= count, else nothing happens.
  virtual void InsertAt(int index, const CStringLean& string);
  // 0 <= index < count, else nothing happens; the capacity stays.
  virtual void RemoveAt(int index);
  virtual void RemoveAll();
  // Ascending, case-insensitive and stable: equal elements keep their order.
  void Sort();

 private:
  struct Storage {
    int capacity;
    int count;
    CStringLean** slotArray;  // capacity heap strings; those from count on are null strings
    LONG refs;
  };

  static Storage* NewStorage(int capacity, int count);
  static void Release(Storage* storage);
  void OwnStorage();
  void GrowWhenFull();
  void MergeSort(CStringArrayLean& merged, int first, int last);

  Storage* storage_;
};
