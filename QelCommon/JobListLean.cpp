/*
 * A pointer list of activity records that makes itself the listener of each record added through
 * AddJob or InsertJob. A record's stamping setter thereby reaches OnAfterModify, which finds the
 * record's index and hands it to each observer's OnItemChanged. Removing records and destroying
 * the list first clear their listeners, so no record keeps pointing at a list that dropped it. The
 * modified state combines the list's own flag with its records' flags, and clearing it clears
 * every record. SortByTime orders the records by start, then by end, without deleting any of them.
 */
#include "QelCommon/JobListLean.h"

#include <cstdint>

#include "QelCommon/JobLean.h"
#include "QelCommon/ListLeanObserver.h"
#include "QelCommon/LogLibrary.h"
#include "QelCommon/LogSite.h"
#include "wince/Time.h"

namespace {

// The device's log lines write addresses as 32-bit numbers.
LONG AddressForLog(const void* address) {
  return static_cast<LONG>(reinterpret_cast<std::intptr_t>(address));
}

}  // namespace

CJobListLean::CJobListLean(bool ownsItems, int capacity) : CPtrListLean(ownsItems, capacity, 0) {}

CJobListLean::~CJobListLean() {
  // A record that outlives the list must never call it.
  ReleaseAllListeners();
}

void CJobListLean::ReleaseAllListeners() {
  for (int i = 0; i < GetCount(); ++i) {
    // The cast in GetAt assumes every item is a CJobLean.
    GetAt(i)->SetListener(nullptr);
  }
}

void CJobListLean::RemoveAt(int index, bool keepItem) {
  // The listener is cleared only for a valid index; the base class gets the call in any case.
  if (index >= 0 && index < GetCount()) {
    GetAt(index)->SetListener(nullptr);
  }
  CPtrListLean::RemoveAt(index, keepItem);
}

void CJobListLean::RemoveAll(bool notify) {
  // Listeners are cleared before the base class removes the items, which it may delete when the
  // list owns them.
  ReleaseAllListeners();
  CPtrListLean::RemoveAll(notify);
}

void CJobListLean::SetModified(bool modified) {
  CPtrListLean::SetModified(modified);
  // SetModified(true) marks only the list; false also goes down to each record, which then only
  // clears its own flag.
  if (modified) {
    return;
  }
  for (int i = 0; i < GetCount(); ++i) {
    GetAt(i)->SetModified(false);
  }
}

bool CJobListLean::IsModified() const {
  if (CPtrListLean::IsModified()) {
    return true;
  }
  for (int i = 0; i < GetCount(); ++i) {
    // One modified record is enough to make the whole list modified.
    if (GetAt(i)->IsModified()) {
      return true;
    }
  }
  return false;
}

int CJobListLean::AddJob(CJobLean* job) {
  // Only AddJob and InsertJob set the listener, so a record added with the plain Add is never
  // heard.
  job->SetListener(this);
  return Add(job);
}

void CJobListLean::InsertJob(int index, CJobLean* job) {
  job->SetListener(this);
  InsertAt(index, job);
}

CJobLean* CJobListLean::GetAt(int index) const {
  return static_cast<CJobLean*>(CPtrListLean::GetAt(index));
}

CJobLean* CJobListLean::GetLast() const { return GetAt(GetCount() - 1); }

CJobLean* CJobListLean::FindById(LPCWSTR id) const { return GetAt(IndexOfId(id)); }

int CJobListLean::IndexOfId(LPCWSTR id) const {
  for (int i = 0; i < GetCount(); ++i) {
    // A null id is matched as the empty text, so it finds a record whose id is empty.
    if (GetAt(i)->GetId() == (id ? id : u"")) {
      return i;
    }
  }
  return -1;
}

bool CJobListLean::IsEarlier(const CJobLean& a, const CJobLean& b) {
  const FILETIME startA = a.GetStart();
  const FILETIME startB = b.GetStart();
  const LONG byStart = CompareFileTime(&startA, &startB);
  if (byStart != 0) {
    return byStart < 0;
  }
  const FILETIME endA = a.GetEnd();
  const FILETIME endB = b.GetEnd();
  // Equal starts are ordered by end, and a running record (end 0) comes before a finished one with
  // the same start.
  return CompareFileTime(&endA, &endB) < 0;
}

void CJobListLean::SortByTime() {
  const int count = GetCount();
  // A list in order already (a day read in its stored order) needs no exchange.
  int ordered = 1;
  // IsEarlier is strict, so neighbours that tie still count as in order; ordered stops at the
  // first record that is earlier than the one before it.
  while (ordered < count && !IsEarlier(*GetAt(ordered), *GetAt(ordered - 1))) {
    ++ordered;
  }
  if (ordered >= count) {
    return;
  }
  // Selection sort: each pass brings the earliest of the rest to position i. Among equals, the
  // first one found stays the candidate.
  for (int i = 0; i < count; ++i) {
    int candidate = i;
    for (int j = i + 1; j < count; ++j) {
      if (IsEarlier(*GetAt(j), *GetAt(candidate))) {
        candidate = j;
      }
    }
    if (candidate == i) {
      continue;
    }
    CJobLean* smallest = GetAt(candidate);
    CJobLean* displaced = GetAt(i);
    // An exchange must never delete either record.
    const bool ownsItems = OwnsItems();
    SetOwnsItems(false);
    SetAt(candidate, displaced, true);
    SetAt(i, smallest, true);
    // Ownership is switched off only for the two SetAt calls and restored after each exchange.
    SetOwnsItems(ownsItems);
  }
}

void CJobListLean::OnAfterModify(void* item) {
  LogEnter("CJobListLean::OnAfterModify");
  // IndexOf is skipped when nobody observes; a record that is not in this list gives -1, so no
  // observer is called.
  const int index = GetObserverCount() > 0 ? IndexOf(item) : -1;
  if (index >= 0) {
    // The count is read again before each call: an observer may leave meanwhile.
    for (int i = 0; i < GetObserverCount(); ++i) {
      CListLeanObserver* observer = GetObserverAt(i);
      QEL_LOG_SITE("CJobListLean::OnAfterModify", kLogVerbose)
          .Write(u"Notifying listener %ld", AddressForLog(observer));
      observer->OnItemChanged(item, index, this);
    }
  }
  LogLeave("CJobListLean::OnAfterModify");
}
