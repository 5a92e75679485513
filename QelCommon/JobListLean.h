#pragma once
// The observable list of activity records: the document's shown day and its favourites, and
// what the database reads fill. It finds a record by id, sorts by start and then end, and
// listens to its own records: when a record it holds changes, its observers hear which item
// changed and where, so that a window can redraw that one row.
//
// The list never deletes a record, whether it was built owning or not: code that takes a record
// out with keepItem deletes it when it is done with it. A record in the list has the list as
// its listener; a record that leaves the list (or outlives it) has none.
// User-interface thread only.

#include "QelCommon/ItemListenerLean.h"
#include "QelCommon/PtrListLean.h"
#include "wince/WinCETypes.h"

class CJobLean;

class CJobListLean : public CPtrListLean, public CItemListenerLean {
 public:
  // Every caller passes a capacity of 100.
  CJobListLean(bool ownsItems, int capacity);
  // Every record still listed loses its listener first.
  ~CJobListLean() override;

  // Clears the listener of the record at the index, then removes it.
  void RemoveAt(int index, bool keepItem) override;
  // Clears the listener of every record, then removes them all.
  void RemoveAll(bool notify) override;
  // The list's own flag; false also clears the modified flag of every record.
  void SetModified(bool modified) override;
  // The list's own flag, or any record modified.
  bool IsModified() const override;
  // Makes the list the record's listener, then adds it; returns the new index.
  virtual int AddJob(CJobLean* job);
  // Makes the list the record's listener, then inserts it (0 <= index <= count).
  virtual void InsertJob(int index, CJobLean* job);

  // The record, or null outside 0 .. count - 1.
  CJobLean* GetAt(int index) const;
  // The last record, or null for an empty list.
  CJobLean* GetLast() const;
  // The first record whose id equals the text exactly (case-sensitive), or null / -1.
  CJobLean* FindById(LPCWSTR id) const;
  int IndexOfId(LPCWSTR id) const;

  // Ascending by start, then by end (a running record, end 0, comes before a finished one with
  // the same start); equal records keep their order. Each exchange of two records reaches the
  // observers as two OnItemReplaced; the modified flags stay as they are.
  void SortByTime();

  // A listed record changed: every observer hears OnItemChanged with its index.
  void OnAfterModify(void* item) override;

 private:
  // True when a sorts strictly before b.
  static bool IsEarlier(const CJobLean& a, const CJobLean& b);
  void ReleaseAllListeners();
};
