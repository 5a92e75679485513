#pragma once
// An ordered, observable array of untyped pointers. A list may own its items: it then hands
// each item it drops to DeleteItem, which a typed subclass overrides to delete it. It keeps a
// modified flag and tells its observers, in the order they registered, about every insertion,
// replacement and removal. User-interface thread only.
//
// The base destructor cannot reach a subclass's DeleteItem: a typed owning list empties itself
// (RemoveAll(false)) in its own destructor.

class CListLeanObserver;

class CPtrListLean {
 public:
  // Room for `capacity` items (below 0 counts as 0); the first `count` slots are in use and null
  // until set (a count outside 0 .. capacity counts as 0). A full list doubles its room; one
  // built with no room gets room for one item on its first store.
  CPtrListLean(bool ownsItems, int capacity, int count);
  CPtrListLean(const CPtrListLean&) = delete;
  CPtrListLean& operator=(const CPtrListLean&) = delete;
  // Removes every item without notification and frees the observer list.
  virtual ~CPtrListLean();

  // Called for each item an owning list drops; the base does nothing.
  virtual void DeleteItem(void* item);
  // Stores at the end, marks the list modified, then OnItemInserted; returns the index.
  virtual int Add(void* item);
  // 0 <= index <= count, else nothing happens and nothing is notified.
  virtual void InsertAt(int index, void* item);
  // 0 <= index < count: OnItemRemoved first (the item still listed), then an owning list hands
  // the item to DeleteItem unless keepItem, then the items above move down.
  virtual void RemoveAt(int index, bool keepItem);
  // With notify, OnAllRemoved first; then from the last item to the first an owning list hands
  // each item to DeleteItem. Marks the list modified only when something was removed.
  virtual void RemoveAll(bool notify);
  virtual void SetModified(bool modified);
  virtual bool IsModified() const;

  int GetCount() const { return count_; }
  int GetCapacity() const { return capacity_; }
  // Counts every insertion, replacement and removal as the items change places: an index kept
  // beside the list knows from it whether the list changed since.
  unsigned long long GetChangeCount() const { return changeCount_; }
  // The item, or null outside 0 .. count - 1.
  void* GetAt(int index) const;
  // The first index holding that pointer, or -1.
  int IndexOf(const void* item) const;
  // 0 <= index < count, else nothing happens. An owning list deletes the old item unless
  // keepOld or it is the new item itself; then OnItemReplaced. The modified flag stays.
  void SetAt(int index, void* item, bool keepOld);

  bool OwnsItems() const { return ownsItems_; }
  void SetOwnsItems(bool ownsItems) { ownsItems_ = ownsItems; }

  // A non-null observer is registered once; a second registration is ignored.
  void AddObserver(CListLeanObserver* observer);
  void RemoveObserver(CListLeanObserver* observer);
  int GetObserverCount() const;
  CListLeanObserver* GetObserverAt(int index) const;
  void NotifyBeginUpdate(int hint);
  void NotifyEndUpdate(int hint);

 private:
  void GrowWhenFull();
  template <typename Call>
  void NotifyObservers(Call call);

  int capacity_;
  int count_;
  void** items_;
  CPtrListLean* observers_ = nullptr;  // created on the first AddObserver, not owning
  bool ownsItems_;
  bool modified_ = false;
  unsigned long long changeCount_ = 0;
};
