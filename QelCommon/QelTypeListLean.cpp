#include "QelCommon/QelTypeListLean.h"

#include <cstdint>

#include "QelCommon/ListLeanObserver.h"
#include "QelCommon/LogSite.h"
#include "QelCommon/QelTypeLean.h"

namespace {

// The copy constructor's bucket count.
constexpr int kCopyBucketCount = 53;

}  // namespace

CQelTypeListLean::CQelTypeListLean(bool ownsItems, int bucketCount)
    : CKeyedPtrListLean(ownsItems, bucketCount, 0) {}

CQelTypeListLean::CQelTypeListLean(const CQelTypeListLean& other)
    : CKeyedPtrListLean(true, kCopyBucketCount, 0), CItemListenerLean() {
  CopyFrom(other);
}

CQelTypeListLean::~CQelTypeListLean() {
  LeaveAllItems();
  // This class's DeleteItem is still in effect here.
  CKeyedPtrListLean::RemoveAll(false);
}

void CQelTypeListLean::DeleteItem(void* item) {
  delete static_cast<CQelTypeLean*>(item);
}

void CQelTypeListLean::LeaveAllItems() {
  for (int i = 0; i < GetCount(); ++i) {
    if (CQelTypeLean* item = GetAt(i)) {
      item->RemoveListener(this);
    }
  }
}

void CQelTypeListLean::RemoveAt(int index, bool keepItem) {
  CQelTypeLean* item = GetAt(index);
  if (!item) {
    return;
  }
  item->RemoveListener(this);
  // The id goes along by value: an owning list deletes the item during the removal.
  const CStringLean id = item->GetId();
  RemoveAtWithKey(index, id, keepItem);
}

void CQelTypeListLean::RemoveAll(bool notify) {
  LeaveAllItems();
  CKeyedPtrListLean::RemoveAll(notify);
}

void CQelTypeListLean::SetModified(bool modified) {
  CKeyedPtrListLean::SetModified(modified);
  if (!modified) {
    for (int i = 0; i < GetCount(); ++i) {
      if (CQelTypeLean* item = GetAt(i)) {
        item->SetModified(false);
      }
    }
  }
}

bool CQelTypeListLean::IsModified() const {
  if (CKeyedPtrListLean::IsModified()) {
    return true;
  }
  for (int i = 0; i < GetCount(); ++i) {
    const CQelTypeLean* item = GetAt(i);
    if (item && item->IsModified()) {
      return true;
    }
  }
  return false;
}

int CQelTypeListLean::AddType(CQelTypeLean* item) {
  item->AddListener(this);
  return AddWithKey(item->GetId(), item);
}

void CQelTypeListLean::InsertType(int index, CQelTypeLean* item) {
  item->AddListener(this);
  InsertWithKey(index, item->GetId(), item);
}

CQelTypeLean* CQelTypeListLean::GetAt(int index) const {
  return static_cast<CQelTypeLean*>(CKeyedPtrListLean::GetAt(index));
}

CQelTypeLean* CQelTypeListLean::FindById(const CStringLean& id) const {
  return static_cast<CQelTypeLean*>(FindByKey(id));
}

int CQelTypeListLean::IndexOfId(const CStringLean& id) const {
  for (int i = 0; i < GetCount(); ++i) {
    const CQelTypeLean* item = GetAt(i);
    if (item && item->GetId() == id.GetBuffer()) {
      return i;
    }
  }
  return -1;
}

void CQelTypeListLean::CopyFrom(const CQelTypeListLean& other) {
  if (this == &other) {
    return;
  }
  RemoveAll(true);
  for (int i = 0; i < other.GetCount(); ++i) {
    if (const CQelTypeLean* item = other.GetAt(i)) {
      AddType(item->Clone());
    }
  }
}

void CQelTypeListLean::OnAfterModify(void* item) {
  LogEnter("CQelTypeListLean::OnAfterModify");
  const int index = IndexOf(item);
  if (GetObserverCount() > 0 && index >= 0) {
    // The count is read again for each call: an observer may leave while it is told.
    for (int i = 0; i < GetObserverCount(); ++i) {
      CListLeanObserver* observer = GetObserverAt(i);
      QEL_LOG_SITE("CQelTypeListLean::OnAfterModify", kLogVerbose)
          .Write(u"Notifying listener %ld",
                 static_cast<LONG>(reinterpret_cast<std::intptr_t>(observer)));
      observer->OnItemChanged(item, index, this);
    }
  }
  LogLeave("CQelTypeListLean::OnAfterModify");
}
