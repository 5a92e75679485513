#include "QelCommon/StringArrayLean.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

// Room for string objects is first made for this many, then doubled, never beyond the capacity.
constexpr int kFirstRoom = 4;

// The element read for an index outside the array: never written, so it is shared by every
// array (and thread) without counting.
constinit const CStringLean outsideElement;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Storage

CStringArrayLean::Storage* CStringArrayLean::NewStorage(int capacity, int count) {
  capacity = std::max(capacity, 0);
  count = (count >= 0 && count <= capacity) ? count : 0;
  auto* storage = new Storage{capacity, 0, nullptr, 0, 1};
  Reserve(storage, count);
  for (; storage->count < count; ++storage->count) {
    new (&storage->elements[storage->count]) CStringLean();
  }
  return storage;
}

void CStringArrayLean::Release(Storage* storage) {
  if (--storage->refs > 0) {
    return;
  }
  std::destroy_n(storage->elements, storage->count);
  ::operator delete(storage->elements);
  delete storage;
}

void CStringArrayLean::Reserve(Storage* storage, int needed) {
  if (needed <= storage->room) {
    return;
  }
  const int doubled = std::min(std::max(storage->room * 2, kFirstRoom), storage->capacity);
  const int room = std::max(needed, doubled);
  void* memory = ::operator new(static_cast<size_t>(room) * sizeof(CStringLean));
  auto* elements = static_cast<CStringLean*>(memory);
  // Copies share the texts: moving the elements costs a count increment and decrement each.
  std::uninitialized_copy_n(storage->elements, storage->count, elements);
  std::destroy_n(storage->elements, storage->count);
  ::operator delete(storage->elements);
  storage->elements = elements;
  storage->room = room;
}

void CStringArrayLean::OwnStorage() {
  if (storage_->refs <= 1) {
    return;
  }
  auto* own = new Storage{storage_->capacity, 0, nullptr, 0, 1};
  Reserve(own, storage_->count);
  std::uninitialized_copy_n(storage_->elements, storage_->count, own->elements);
  own->count = storage_->count;
  --storage_->refs;
  storage_ = own;
}

void CStringArrayLean::GrowWhenFull() {
  if (storage_->count < storage_->capacity) {
    return;
  }
  // An array built without room still takes its first element.
  storage_->capacity = storage_->capacity > 0 ? storage_->capacity * 2 : 1;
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
  if (index < 0 || index >= storage_->count) {
    return outsideElement;
  }
  return storage_->elements[index];
}

int CStringArrayLean::IndexOf(const CStringLean& string) const {
  for (int i = 0; i < storage_->count; ++i) {
    if (storage_->elements[i] == string) {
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
  // The string may be one of this array's elements, which making room moves.
  const CStringLean added(string);
  OwnStorage();
  GrowWhenFull();
  const int index = storage_->count;
  Reserve(storage_, index + 1);
  CStringLean* slot = new (&storage_->elements[index]) CStringLean(added);
  slot->SetTag(tag);
  ++storage_->count;
  return index;
}

void CStringArrayLean::SetAt(int index, const CStringLean& string) {
  if (index < 0 || index >= storage_->count) {
    return;
  }
  OwnStorage();
  storage_->elements[index] = string;
}

void CStringArrayLean::InsertAt(int index, const CStringLean& string) {
  if (index < 0 || index > storage_->count) {
    return;
  }
  // The string may be one of this array's elements, which the shift below overwrites.
  const CStringLean inserted(string);
  OwnStorage();
  GrowWhenFull();
  const int count = storage_->count;
  Reserve(storage_, count + 1);
  CStringLean* elements = storage_->elements;
  new (&elements[count]) CStringLean();
  ++storage_->count;
  for (int i = count; i > index; --i) {
    elements[i] = elements[i - 1];
  }
  elements[index] = inserted;
}

void CStringArrayLean::RemoveAt(int index) {
  if (index < 0 || index >= storage_->count) {
    return;
  }
  OwnStorage();
  CStringLean* elements = storage_->elements;
  const int last = storage_->count - 1;
  for (int i = index; i < last; ++i) {
    elements[i] = elements[i + 1];
  }
  elements[last].~CStringLean();
  storage_->count = last;
}

void CStringArrayLean::RemoveAll() {
  if (storage_->count == 0) {
    return;
  }
  if (storage_->refs > 1) {
    // Nothing of the shared elements stays: a new empty storage of the same capacity will do.
    const int capacity = storage_->capacity;
    --storage_->refs;
    storage_ = NewStorage(capacity, 0);
    return;
  }
  while (storage_->count > 0) {
    storage_->elements[--storage_->count].~CStringLean();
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

  CStringLean* elements = storage_->elements;
  int left = first;
  int right = middle + 1;
  int out = first;
  while (left <= middle && right <= last) {
    // The left element goes first when both compare equal: equal elements keep their order.
    if (elements[left].Compare(elements[right], true) <= 0) {
      merged.SetAt(out++, elements[left++]);
    } else {
      merged.SetAt(out++, elements[right++]);
    }
  }
  while (left <= middle) {
    merged.SetAt(out++, elements[left++]);
  }
  while (right <= last) {
    merged.SetAt(out++, elements[right++]);
  }
  for (int i = last; i >= first; --i) {
    elements[i] = merged.GetAt(i);
  }
}
