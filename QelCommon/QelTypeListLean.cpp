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
  // The observers hear of the removal while the item is still listed: the index keeps it until
  // the list has let it go.
  const bool indexed = IdIndexIsCurrent();
  const unsigned long long changes = GetChangeCount();
  RemoveAtWithKey(index, id, keepItem);
  if (indexed && GetChangeCount() == changes + 1) {
    LeaveId(item, id);
    IdIndexDescribes(GetChangeCount());
  }
}

void CQelTypeListLean::RemoveAll(bool notify) {
  LeaveAllItems();
  CKeyedPtrListLean::RemoveAll(notify);
  m_idIndexMade = false;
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
  EnterId(item, GetCount());
  return AddWithKey(item->GetId(), item);
}

void CQelTypeListLean::InsertType(int index, CQelTypeLean* item) {
  item->AddListener(this);
  if (index >= 0 && index <= GetCount()) {
    EnterId(item, index);
  }
  InsertWithKey(index, item->GetId(), item);
}

CQelTypeLean* CQelTypeListLean::GetAt(int index) const {
  return static_cast<CQelTypeLean*>(CKeyedPtrListLean::GetAt(index));
}

CQelTypeLean* CQelTypeListLean::FindById(const CStringLean& id) const {
  return static_cast<CQelTypeLean*>(FindByKey(id));
}

CQelTypeLean* CQelTypeListLean::FindByCurrentId(const CStringLean& id) const {
  if (!IdIndexIsCurrent()) {
    MakeIdIndex();
  }
  const auto found = m_currentIds.find(IdText(id));
  return found != m_currentIds.end() ? found->second.first : nullptr;
}

int CQelTypeListLean::IndexOfId(const CStringLean& id) const {
  const CQelTypeLean* item = FindByCurrentId(id);
  return item ? IndexOf(item) : -1;
}

// --- The index of the current ids ---

std::u16string_view CQelTypeListLean::IdText(const CStringLean& id) {
  // The text up to its terminator, as the ids are compared.
  const LPCWSTR text = id.GetBuffer();
  return text ? std::u16string_view(text) : std::u16string_view();
}

bool CQelTypeListLean::IdIndexIsCurrent() const {
  return m_idIndexMade && m_idIndexListChanges == GetChangeCount() &&
         m_idIndexIdChanges == CQelTypeLean::ListedIdChangeCount();
}

void CQelTypeListLean::IdIndexDescribes(unsigned long long changes) const {
  m_idIndexMade = true;
  m_idIndexListChanges = changes;
  m_idIndexIdChanges = CQelTypeLean::ListedIdChangeCount();
}

void CQelTypeListLean::MakeIdIndex() const {
  m_currentIds.clear();
  m_currentIds.reserve(static_cast<std::size_t>(GetCount()));
  for (int i = 0; i < GetCount(); ++i) {
    CQelTypeLean* item = GetAt(i);
    if (!item) {
      continue;
    }
    const CStringLean id = item->GetId();
    const auto [entry, entered] = m_currentIds.try_emplace(IdText(id), IdEntry{id, item, 1});
    if (!entered) {
      ++entry->second.count;
    }
  }
  IdIndexDescribes(GetChangeCount());
}

void CQelTypeListLean::EnterId(CQelTypeLean* item, int index) {
  if (!IdIndexIsCurrent()) {
    return;  // made again at the next look-up
  }
  const CStringLean id = item->GetId();
  const auto [entry, entered] = m_currentIds.try_emplace(IdText(id), IdEntry{id, item, 1});
  if (!entered) {
    IdEntry& bearers = entry->second;
    ++bearers.count;
    if (index <= IndexOf(bearers.first)) {
      bearers.first = item;
    }
  }
  // The insertion that follows is the list's next change.
  IdIndexDescribes(GetChangeCount() + 1);
}

void CQelTypeListLean::LeaveId(const CQelTypeLean* item, const CStringLean& id) {
  const auto entry = m_currentIds.find(IdText(id));
  if (entry == m_currentIds.end()) {
    return;
  }
  IdEntry& bearers = entry->second;
  if (--bearers.count == 0) {
    m_currentIds.erase(entry);
    return;
  }
  if (bearers.first != item) {
    return;
  }
  // Another item bears the same id: the first of them in list order takes the entry.
  for (int i = 0; i < GetCount(); ++i) {
    CQelTypeLean* other = GetAt(i);
    if (other && IdText(other->GetId()) == entry->first) {
      bearers.first = other;
      return;
    }
  }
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

unsigned long long CQelTypeListLean::GetContentStamp() const {
  // Stamps are counted for the whole process: a list made where another one was never takes
  // over its stamp.
  static unsigned long long s_lastStamp = 0;
  if (m_stamp == 0 || m_stampListChanges != GetChangeCount() || m_stampItemChanges != m_itemChanges) {
    m_stamp = ++s_lastStamp;
    m_stampListChanges = GetChangeCount();
    m_stampItemChanges = m_itemChanges;
  }
  return m_stamp;
}

void CQelTypeListLean::OnAfterModify(void* item) {
  LogEnter("CQelTypeListLean::OnAfterModify");
  ++m_itemChanges;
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
