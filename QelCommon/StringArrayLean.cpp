#include "QelCommon/StringArrayLean.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Storage

CStringArrayLean::Storage* CStringArrayLean::NewStorage(int capacity, int count) {
  capacity = std::max(capacity, 0);
  auto* storage = new Storage{capacity, (count >= 0 && count <= capacity) ? count : 0,
                              new CStringLean*[static_cast<size_t>(capacity)], 1};
  for (int i = 0; i < capacity; ++i) {
    storage->slotArray[i] = new CStringLean();
  }
  return storage;
}

void CStringArrayLean::Release(Storage* storage) {
  if (--storage->refs > 0) {
    return;
  }
  for (int i = 0; i < storage->capacity; ++i) {
    delete storage->slotArray[i];
  }
  delete[] storage->slotArray;
  delete storage;
}

void CStringArrayLean::OwnStorage() {
  if (storage_->refs <= 1) {
    return;
  }
  Storage* own = NewStorage(storage_->capacity, storage_->count);
  for (int i = 0; i < storage_->count; ++i) {
    *own->slotArray[i] = *storage_->slotArray[i];
  }
  --storage_->refs;
  storage_ = own;
}

void CStringArrayLean::GrowWhenFull() {
  if (storage_->count < storage_->capacity) {
    return;
  }
  // An array built without room still takes its first element.
  const int capacity = storage_->capacity > 0 ? storage_->capacity * 2 : 1;
  auto** slotArray = new CStringLean*[static_cast<size_t>(capacity)];
  std::copy(storage_->slotArray, storage_->slotArray + storage_->capacity, slotArray);
  for (int i = storage_->capacity; i < capacity; ++i) {
    slotArray[i] = new CStringLean();
  }
  delete[] storage_->slotArray;
  storage_->slotArray = slotArray;
  storage_->capacity = capacity;
}

// ---------------------------------------------------------------------------------------------
// Construction

CStringArrayLean::CStringArrayLean(int capacity, int count)
    : storage_(NewStorage(capacity, count)) {}

CStringArrayLean::CStringArrayLean(const CStringArrayLean& other) : storage_(other.storage_) {
  ++storage_->refs;
}

CStringArrayLean::~CStringArrayLean() {
  Release(storage_);
}

CStringArrayLean& CStringArrayLean::operator=(const CStringArrayLean& other) {
  if (this == &other) {
    return *this;
  }
  ++other.storage_->refs;
  Release(storage_);
  storage_ = other.storage_;
  return *this;
}

// ---------------------------------------------------------------------------------------------
// Reading

int CStringArrayLean::GetCount() const {
  return storage_->count;
}

int CStringArrayLean::GetCapacity() const {
  return storage_->capacity;
}

const CStringLean& CStringArrayLean::GetAt(int index) const {
  static const CStringLean outside;
  if (index < 0 || index >= storage_->count) {
    return outside;
  }
  return *storage_->slotArray[index];
}

int CStringArrayLean::IndexOf(const CStringLean& string) const {
  for (int i = 0; i < storage_->count; ++i) {
    if (*storage_->slotArray[i] == string) {
      return i;
    }
  }
  return -1;
}

bool CStringArrayLean::IsSameSet(const CStringArrayLean& other) const {
  if (GetCount() != other.GetCount()) {
    return false;
  }
  for (int i = 0; i < other.GetCount(); ++i) {
    if (IndexOf(other.GetAt(i)) < 0) {
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Changing

int CStringArrayLean::Add(const CStringLean& string, int tag) {
  OwnStorage();
  GrowWhenFull();
  const int index = storage_->count;
  CStringLean& slot = *storage_->slotArray[index];
  slot = string;
  slot.SetTag(tag);
  ++storage_->count;
  return index;
}

void CStringArrayLean::SetAt(int index, const CStringLean& string) {
  if (index < 0 || index >= storage_->count) {
    return;
  }
  OwnStorage();
  *storage_->slotArray[index] = string;
}

void CStringArrayLean::InsertAt(int index, const CStringLean& string) {
  if (index < 0 || index > storage_->count) {
    return;
  }
  // The string may be one of this array's elements, which the shift below overwrites.
  const CStringLean inserted(string);
  OwnStorage();
  GrowWhenFull();
  for (int i = storage_->count; i > index; --i) {
    *storage_->slotArray[i] = *storage_->slotArray[i - 1];
  }
  *storage_->slotArray[index] = inserted;
  ++storage_->count;
}

void CStringArrayLean::RemoveAt(int index) {
  if (index < 0 || index >= storage_->count) {
    return;
  }
  OwnStorage();
  CStringLean** slotArray = storage_->slotArray;
  delete slotArray[index];
  std::copy(slotArray + index + 1, slotArray + storage_->count, slotArray + index);
  --storage_->count;
  slotArray[storage_->count] = new CStringLean();
}

void CStringArrayLean::RemoveAll() {
  if (storage_->count == 0) {
    return;
  }
  OwnStorage();
  while (storage_->count > 0) {
    storage_->slotArray[--storage_->count]->SetNull();
  }
}

// ---------------------------------------------------------------------------------------------
// Sorting: top-down merge sort through a temporary array over the same positions.

void CStringArrayLean::Sort() {
  const int count = storage_->count;
  if (count < 2) {
    return;
  }
  OwnStorage();
  CStringArrayLean merged(count, count);
  MergeSort(merged, 0, count - 1);
}

void CStringArrayLean::MergeSort(CStringArrayLean& merged, int first, int last) {
  if (first >= last) {
    return;
  }
  const int middle = first + (last - first) / 2;
  MergeSort(merged, first, middle);
  MergeSort(merged, middle + 1, last);

  CStringLean** slotArray = storage_->slotArray;
  int left = first;
  int right = middle + 1;
  int out = first;
  while (left <= middle && right <= last) {
    // The left element goes first when both compare equal: equal elements keep their order.
    if (slotArray[left]->Compare(*slotArray[right], true) <= 0) {
      merged.SetAt(out++, *slotArray[left++]);
    } else {
      merged.SetAt(out++, *slotArray[right++]);
    }
  }
  while (left <= middle) {
    merged.SetAt(out++, *slotArray[left++]);
  }
  while (right <= last) {
    merged.SetAt(out++, *slotArray[right++]);
  }
  for (int i = last; i >= first; --i) {
    *slotArray[i] = merged.GetAt(i);
  }
}
