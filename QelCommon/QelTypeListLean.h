#pragma once
// The keyed observable list of reference items: the settings keep one per kind, and an hourly
// rate keeps its exceptions in one. The list listens to its items and passes each change on to
// its observers as OnItemChanged with the item's index. Every item is keyed by the id it had
// when it was added. User-interface thread only.

#include "QelCommon/ItemListenerLean.h"
#include "QelCommon/KeyedPtrListLean.h"
#include "QelCommon/StringLean.h"

class CQelTypeLean;

class CQelTypeListLean : public CKeyedPtrListLean, public CItemListenerLean {
 public:
  // bucketCount is also the initial capacity; callers pass 100.
  CQelTypeListLean(bool ownsItems, int bucketCount);
  // An owning list of clones of the other list's items, in the same order.
  CQelTypeListLean(const CQelTypeListLean& other);
  CQelTypeListLean& operator=(const CQelTypeListLean&) = delete;
  // Leaves every item; an owning list deletes them.
  ~CQelTypeListLean() override;

  // Deletes the item through its virtual destructor; null is ignored.
  void DeleteItem(void* item) override;
  // 0 <= index < count, else nothing changes: the list leaves the item, then the keyed removal.
  void RemoveAt(int index, bool keepItem) override;
  // The list leaves every item, then the keyed removal of all; an owning list deletes them.
  void RemoveAll(bool notify) override;
  // The list's own flag; false also clears the flag of every item.
  void SetModified(bool modified) override;
  // The list's own flag, or any item modified.
  bool IsModified() const override;

  // Registers the list with the item and adds it under its id; returns the index.
  virtual int AddType(CQelTypeLean* item);
  // Registers the list with the item and inserts it under its id (0 <= index <= count).
  virtual void InsertType(int index, CQelTypeLean* item);

  // The item, or null outside 0 .. count - 1.
  CQelTypeLean* GetAt(int index) const;
  // The item added under exactly this id (case-sensitive), through the index; or null.
  CQelTypeLean* FindById(const CStringLean& id) const;
  // The index of the first item whose current id is exactly the text, or -1 (a scan).
  int IndexOfId(const CStringLean& id) const;

  // Empties the list (with notification), then adds a clone of each item of the other list.
  void CopyFrom(const CQelTypeListLean& other);

  // An item of the list changed: every observer hears OnItemChanged with its index.
  void OnAfterModify(void* item) override;

 private:
  void LeaveAllItems();
};
