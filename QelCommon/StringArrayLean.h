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
  // The slots from count to capacity - 1 hold null strings in concept only: a string object is
  // made for a slot when it comes into use, and the room for string objects grows as needed up
  // to the capacity, which alone is what GetCapacity reports and what doubles when it is full.
  struct Storage {
    int capacity;
    int count;
    CStringLean* elements;  // the string objects of the slots 0 .. count - 1; null while room is 0
    int room;               // string objects the memory at `elements` can hold
    LONG refs;
  };

  static Storage* NewStorage(int capacity, int count);
  static void Release(Storage* storage);
  // Makes room for at least `needed` string objects (needed <= capacity).
  static void Reserve(Storage* storage, int needed);
  void OwnStorage();
  void GrowWhenFull();
  void MergeSort(CStringArrayLean& merged, int first, int last);

  Storage* storage_;
};
