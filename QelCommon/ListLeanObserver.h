#pragma once
// What a watcher of a CPtrListLean hears. Every notification is a synchronous call made while
// the list is in the state described for each operation.

class CPtrListLean;

class CListLeanObserver {
 public:
  // After Add or InsertAt stored the item.
  virtual void OnItemInserted(void* item, int index, CPtrListLean* list) = 0;
  // After SetAt stored the new item.
  virtual void OnItemReplaced(void* item, int index, CPtrListLean* list) = 0;
  // Before RemoveAt takes the item out: it is still listed at `index` and alive.
  virtual void OnItemRemoved(void* item, int index, CPtrListLean* list) = 0;
  // Before RemoveAll(true) empties the list.
  virtual void OnAllRemoved(CPtrListLean* list) = 0;
  virtual void OnBeginUpdate(int hint, CPtrListLean* list) = 0;
  virtual void OnEndUpdate(int hint, CPtrListLean* list) = 0;
  // An item of the list reported a change of its values.
  virtual void OnItemChanged(void* item, int index, CPtrListLean* list) = 0;

 protected:
  // Observers are never deleted through this interface.
  ~CListLeanObserver() = default;
};
