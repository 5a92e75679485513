/*
 * Keeps a growable array of untyped pointers with a count and a change counter, and passes each
 * change of its contents on to observers held in a second, non-owning instance of the same class.
 * Add and InsertAt first make room through GrowWhenFull, then store, count the change, mark the
 * list modified and notify. RemoveAt notifies before the item is deleted or shifted out. SetAt
 * notifies after the store and leaves the modified flag alone. The observer list is built on the
 * first AddObserver and has no observers of its own, so its own Add and RemoveAt notify nobody.
 */
#include "QelCommon/PtrListLean.h"

#include <algorithm>

#include "QelCommon/ListLeanObserver.h"

namespace {

// Observers are few: the day view, a dialog or two.
constexpr int kObserverCapacity = 3;

}  // namespace

// capacity_ is declared before count_, so it is already clamped when the count is checked against
// it; capacity -2 with count 1 gives room 0 and count 0. The trailing () value-initializes the
// array, so the slots counted as in use read as null.
CPtrListLean::CPtrListLean(bool ownsItems, int capacity, int count)
    : capacity_(std::max(capacity, 0)),
      count_((count >= 0 && count <= capacity_) ? count : 0),
      items_(new void*[static_cast<size_t>(capacity_)]()),
      ownsItems_(ownsItems) {}

CPtrListLean::~CPtrListLean() {
  // Only this class's RemoveAll and DeleteItem are in effect here.
  CPtrListLean::RemoveAll(false);
  // Only the pointer array is freed here; RemoveAll has already handed each owned item to
  // DeleteItem.
  delete[] items_;
  // The observer list does not own its entries, so this frees the registrations, not the
  // observers.
  delete observers_;
}

void CPtrListLean::DeleteItem(void*) {}

void CPtrListLean::GrowWhenFull() {
  if (count_ < capacity_) {
    return;
  }
  // A list built without room still takes its first item.
  const int capacity = capacity_ > 0 ? capacity_ * 2 : 1;
  void** items = new void*[static_cast<size_t>(capacity)]();
  std::copy(items_, items_ + count_, items);
  delete[] items_;
  items_ = items;
  capacity_ = capacity;
}

template <typename Call>
void CPtrListLean::NotifyObservers(Call call) {
  // The count is read again before each call: an observer may register or leave meanwhile.
  for (int i = 0; observers_ && i < observers_->count_; ++i) {
    call(static_cast<CListLeanObserver*>(observers_->items_[i]));
  }
}

int CPtrListLean::Add(void* item) {
  GrowWhenFull();
  // Taken before the increment, so observers get the slot just filled, such as 0 for the first
  // item.
  const int index = count_;
  items_[count_++] = item;
  ++changeCount_;
  SetModified(true);
  NotifyObservers([&](CListLeanObserver* observer) { observer->OnItemInserted(item, index, this); });
  return index;
}

void CPtrListLean::InsertAt(int index, void* item) {
  if (index < 0 || index > count_) {
    return;
  }
  GrowWhenFull();
  // Moves items from index upward one slot, starting at the end so that none is overwritten;
  // GrowWhenFull guarantees that slot count_ exists. An index equal to the count appends.
  std::copy_backward(items_ + index, items_ + count_, items_ + count_ + 1);
  items_[index] = item;
  ++count_;
  ++changeCount_;
  SetModified(true);
  NotifyObservers([&](CListLeanObserver* observer) { observer->OnItemInserted(item, index, this); });
}

void CPtrListLean::RemoveAt(int index, bool keepItem) {
  if (index < 0 || index >= count_) {
    return;
  }
  void* item = items_[index];
  // Observers hear of the removal while the item is still at its index.
  NotifyObservers([&](CListLeanObserver* observer) { observer->OnItemRemoved(item, index, this); });
  if (ownsItems_ && !keepItem) {
    DeleteItem(item);
  }
  std::copy(items_ + index + 1, items_ + count_, items_ + index);
  // The freed last slot is set back to null, so slots at count and above stay null.
  items_[--count_] = nullptr;
  ++changeCount_;
  SetModified(true);
}

void CPtrListLean::RemoveAll(bool notify) {
  if (notify) {
    NotifyObservers([&](CListLeanObserver* observer) { observer->OnAllRemoved(this); });
  }
  const bool removedAny = count_ > 0;
  if (removedAny) {
    ++changeCount_;
  }
  while (count_ > 0) {
    if (ownsItems_) {
      DeleteItem(items_[count_ - 1]);
    }
    items_[--count_] = nullptr;
  }
  if (removedAny) {
    SetModified(true);
  }
}

void CPtrListLean::SetModified(bool modified) {
  modified_ = modified;
}

bool CPtrListLean::IsModified() const {
  return modified_;
}

void* CPtrListLean::GetAt(int index) const {
  return (index >= 0 && index < count_) ? items_[index] : nullptr;
}

int CPtrListLean::IndexOf(const void* item) const {
  for (int i = 0; i < count_; ++i) {
    if (items_[i] == item) {
      return i;
    }
  }
  return -1;
}

void CPtrListLean::SetAt(int index, void* item, bool keepOld) {
  if (index < 0 || index >= count_) {
    return;
  }
  void* old = items_[index];
  // Replacing an item with itself must not delete the pointer that stays stored.
  if (ownsItems_ && !keepOld && old != item) {
    DeleteItem(old);
  }
  items_[index] = item;
  ++changeCount_;
  NotifyObservers([&](CListLeanObserver* observer) { observer->OnItemReplaced(item, index, this); });
}

void CPtrListLean::AddObserver(CListLeanObserver* observer) {
  if (!observer) {
    return;
  }
  if (!observers_) {
    // Non-owning, so a RemoveAt on it never deletes an observer.
    observers_ = new CPtrListLean(false, kObserverCapacity, 0);
  }
  if (observers_->IndexOf(observer) < 0) {
    observers_->Add(observer);
  }
}

void CPtrListLean::RemoveObserver(CListLeanObserver* observer) {
  if (!observers_) {
    return;
  }
  const int index = observers_->IndexOf(observer);
  if (index >= 0) {
    // keepItem is passed as well, so the observer is never handed to DeleteItem.
    observers_->RemoveAt(index, true);
  }
}

int CPtrListLean::GetObserverCount() const {
  return observers_ ? observers_->count_ : 0;
}

CListLeanObserver* CPtrListLean::GetObserverAt(int index) const {
  return observers_ ? static_cast<CListLeanObserver*>(observers_->GetAt(index)) : nullptr;
}

void CPtrListLean::NotifyBeginUpdate(int hint) {
  NotifyObservers([&](CListLeanObserver* observer) { observer->OnBeginUpdate(hint, this); });
}

void CPtrListLean::NotifyEndUpdate(int hint) {
  NotifyObservers([&](CListLeanObserver* observer) { observer->OnEndUpdate(hint, this); });
}
