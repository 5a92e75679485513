#pragma once
// The keyed observable list of reference items: the settings keep one per kind, and an hourly
// rate keeps its exceptions in one. The list listens to its items and passes each change on to
// its observers as OnItemChanged with the item's index. Every item is keyed by the id it had
// when it was added. User-interface thread only.

#include <string_view>
#include <unordered_map>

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
  // The first item, in list order, whose current id is exactly the text, or null; through an
  // index of the current ids (below).
  CQelTypeLean* FindByCurrentId(const CStringLean& id) const;
  // The index of that item, or -1.
  int IndexOfId(const CStringLean& id) const;

  // Empties the list (with notification), then adds a clone of each item of the other list.
  void CopyFrom(const CQelTypeListLean& other);

  // An item of the list changed: every observer hears OnItemChanged with its index.
  void OnAfterModify(void* item) override;

  // A stamp of the list as it stands: it changes with every change of the list or of one of its
  // items, and no other list of the process ever bears it. What is made from the list (long
  // names, their order) holds as long as the stamp is the same.
  unsigned long long GetContentStamp() const;

 private:
  // The index of the current ids: for each id the first item that bears it, in list order, and
  // how many bear it. It is kept up to date through the list's own additions and removals and
  // made again, at the next look-up, after any other change of the list (GetChangeCount) or of
  // a listed item's id (CQelTypeLean::ListedIdChangeCount). Each key views the text of the
  // entry's own copy of the id, which stays alive while the entry does.
  struct IdEntry {
    CStringLean id;
    CQelTypeLean* first;
    int count;
  };
  static std::u16string_view IdText(const CStringLean& id);
  bool IdIndexIsCurrent() const;
  void MakeIdIndex() const;
  // Marks the index as describing the list after `changes` changes.
  void IdIndexDescribes(unsigned long long changes) const;
  // The item's entry, before the list holds it at `index`: the index is current before the
  // insertion and describes the list with it afterwards.
  void EnterId(CQelTypeLean* item, int index);
  // The entry of an item the list has just let go (maybe deleted: only its address is used).
  void LeaveId(const CQelTypeLean* item, const CStringLean& id);
  void LeaveAllItems();

  // The changes of listed items (OnAfterModify), and the stamp given for the list as it stood
  // after so many changes of the list and of its items.
  unsigned long long m_itemChanges = 0;
  mutable unsigned long long m_stamp = 0;
  mutable unsigned long long m_stampListChanges = 0;
  mutable unsigned long long m_stampItemChanges = 0;

  mutable std::unordered_map<std::u16string_view, IdEntry> m_currentIds;
  mutable bool m_idIndexMade = false;
  mutable unsigned long long m_idIndexListChanges = 0;
  mutable unsigned long long m_idIndexIdChanges = 0;
};
