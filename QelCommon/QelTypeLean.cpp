/*
 * Implements the reference-data item that all six kinds share. Every field change goes through
 * StampIfChanged into StampChange, which marks the item modified and stamps the current UTC time
 * through SetLastModified, and that in turn calls NotifyListeners. Three flags steer this path.
 * loading_, set between BeginLoad and EndLoad, stops stamping and notification. notificationsOn_
 * is off while CopyFrom runs, so a copy notifies at most once at its end. changedByCopy_ records
 * whether any setter stamped during the copy. Parent walks look up parent ids with the list's
 * FindByCurrentId and keep a visited list so that cycles end. Listeners are kept as one inline
 * pointer plus an optional vector.
 */
#include "QelCommon/QelTypeLean.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "QelCommon/DateTimeLean.h"
#include "QelCommon/ItemListenerLean.h"
#include "QelCommon/LogSite.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/QelUtilLean.h"

namespace {

FILETIME NowUtc() {
  FILETIME now{};
  GetNowAsFileTime(now, false, false);
  return now;
}

bool SameFileTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// Narrowed to LONG to match the %ld of the log lines; the log shows only the low 32 bits of a
// wider pointer.
LONG AddressForLog(const void* pointer) {
  return static_cast<LONG>(reinterpret_cast<std::intptr_t>(pointer));
}

}  // namespace

CQelTypeLean::CQelTypeLean(bool makeNew) {
  LogEnter("CQelTypeLean::CQelTypeLean");
  QEL_LOG_SITE("CQelTypeLean::CQelTypeLean", kLogArguments).Write(u"Make new = %d", makeNew);
  QEL_LOG_SITE("CQelTypeLean::CQelTypeLean", kLogVerbose)
      .Write(u"this = %ld", AddressForLog(this));

  // kFlagCount + 1 characters, so the terminator is copied too.
  std::copy(kDefaultFlags, kDefaultFlags + kFlagCount + 1, flags_);
  lastModified_ = NowUtc();
  created_ = NowUtc();
  if (makeNew) {
    id_ = CQelUtilLean::CreateGUID();
    QEL_LOG_SITE("CQelTypeLean::CQelTypeLean", kLogVerbose)
        .Write(u"Type id = '%s'", LogText(id_));
  } else {
    id_.SetEmpty();
  }
  name_.SetEmpty();
  secondText_.SetEmpty();
  comment_.SetEmpty();
  extraText_.SetEmpty();
  thirdText_.SetEmpty();
  LogLeave("CQelTypeLean::CQelTypeLean");
}

CQelTypeLean::CQelTypeLean(ForStoredValues) {
  // The texts stay null until a load gives them their stored values.
  std::copy(kDefaultFlags, kDefaultFlags + kFlagCount + 1, flags_);
}

CQelTypeLean::~CQelTypeLean() {
  QEL_LOG_SITE("CQelTypeLean::~CQelTypeLean", kLogVerbose)
      .Write(u"this = %ld", AddressForLog(this));
}

CQelTypeLean& CQelTypeLean::operator=(const CQelTypeLean& other) {
  if (this != &other) {
    CopyFrom(other);
  }
  return *this;
}

// --- Virtual operations ----------------------------------------------------------------------

CQelTypeLean* CQelTypeLean::Clone() const {
  // Made without a new GUID, because CopyFrom replaces the id anyway.
  return FinishClone(new CQelTypeLean(false));
}

CQelTypeLean* CQelTypeLean::FinishClone(CQelTypeLean* clone) const {
  clone->CopyFrom(*this);
  // CopyFrom leaves the fresh item modified wherever its values differed from the other's, so the
  // flag is cleared afterwards.
  clone->modified_ = false;
  return clone;
}

void CQelTypeLean::GetParentId(CStringLean& out) const {
  out = CStringLean(u"");
}

void CQelTypeLean::SetParentId(const CStringLean&) {}

void CQelTypeLean::GetDisplayName(CStringLean& out) const {
  out = CStringLean(u"");
}

void CQelTypeLean::GetLongName(CStringLean& out, const CStringLean& separator,
                               const CQelTypeListLean* list) const {
  GetDisplayName(out);
  WalkAncestors(list, [&](const CQelTypeLean* ancestor) {
    CStringLean ancestorName;
    ancestor->GetDisplayName(ancestorName);
    // Each ancestor is put in front. For "Design" under "Web" under "Acme" with separator "/", the
    // walk gives "Web/Design" and then "Acme/Web/Design".
    out = ancestorName + separator + out;
    return true;
  });
}

void CQelTypeLean::GetRootDisplayName(CStringLean& out, const CQelTypeListLean*) const {
  out = CStringLean(u"");
}

void CQelTypeLean::GetExtraText(CStringLean& out) const {
  out = extraText_;
}

void CQelTypeLean::SetExtraText(const CStringLean& text) {
  StampIfChanged(extraText_, text);
}

// --- Reading ---------------------------------------------------------------------------------

void CQelTypeLean::GetComment(CStringLean& out, bool truncate, bool newlinesToSpaces) const {
  out = comment_;
  if (newlinesToSpaces) {
    // Each newline adds one character, which counts toward the truncation test below.
    out.Replace(u"\n", u"  ");
  }
  // A comment of 260 characters becomes 259; one of 259 is kept whole.
  if (truncate && out.GetLength() >= kCommentTruncateLength) {
    out = out.Left(kCommentTruncateLength - 1);
  }
}

bool CQelTypeLean::IsFlagSet(int position) const {
  if (position < 0 || position >= kFlagCount) {
    return false;
  }
  // Any character other than '0' counts as set.
  return flags_[position] != u'0';
}

bool CQelTypeLean::GetSyncFlag(int index) const {
  // Index 0 reads position kFlagSync1 and index 1 the position after it.
  return (index == 0 || index == 1) && IsFlagSet(kFlagSync1 + index);
}

CStringLean CQelTypeLean::GetShortNumber() const {
  return StripTypeIdPrefix(id_);
}

// --- Parent walks ----------------------------------------------------------------------------

CQelTypeLean* CQelTypeLean::LookUp(const CQelTypeListLean* list, const CStringLean& id) {
  // An empty parent id ends the lookup without a search; this is how a walk stops at a top-level
  // item.
  if (!list || id.GetLength() == 0) {
    return nullptr;
  }
  return list->FindByCurrentId(id);
}

template <typename Visit>
void CQelTypeLean::WalkAncestors(const CQelTypeListLean* list, Visit visit) const {
  // Parent ids written by other programs may form cycles: every item is visited once at most.
  std::vector<const CQelTypeLean*> visited{this};
  CStringLean parentId;
  GetParentId(parentId);
  for (const CQelTypeLean* ancestor = LookUp(list, parentId);
       ancestor && std::find(visited.begin(), visited.end(), ancestor) == visited.end();
       ancestor = LookUp(list, parentId)) {
    if (!visit(ancestor)) {
      return;
    }
    visited.push_back(ancestor);
    // The loop's next LookUp uses this parent id.
    ancestor->GetParentId(parentId);
  }
}

CQelTypeLean* CQelTypeLean::GetParent(const CQelTypeListLean* list) const {
  CStringLean parentId;
  GetParentId(parentId);
  return LookUp(list, parentId);
}

CQelTypeLean* CQelTypeLean::FindRoot(const CQelTypeListLean* list, bool selfIfNoParent) const {
  CStringLean parentId;
  GetParentId(parentId);
  if (parentId.GetLength() == 0) {
    // Items are never const objects; the walks only read them.
    return selfIfNoParent ? const_cast<CQelTypeLean*>(this) : nullptr;
  }
  CQelTypeLean* root = LookUp(list, parentId);
  // An item naming itself as its parent is returned directly.
  if (root == this) {
    return root;  // its own parent
  }
  // root ends as the last ancestor visited: for C→B→A, with A having no parent, root becomes B and
  // then A.
  WalkAncestors(list, [&](const CQelTypeLean* ancestor) {
    root = const_cast<CQelTypeLean*>(ancestor);
    return true;
  });
  return root;
}

bool CQelTypeLean::IsVisible(const CQelTypeListLean* list) const {
  if (!IsFlagSet(kFlagVisible)) {
    return false;
  }
  bool visible = true;
  WalkAncestors(list, [&](const CQelTypeLean* ancestor) {
    visible = ancestor->IsFlagSet(kFlagVisible);
    // Returning false stops the walk at the first hidden ancestor.
    return visible;
  });
  return visible;
}

// --- Listeners and bookkeeping ---------------------------------------------------------------

int CQelTypeLean::GetListenerCount() const {
  if (!firstListener_) {
    return 0;
  }
  return 1 + (otherListeners_ ? static_cast<int>(otherListeners_->size()) : 0);
}

CItemListenerLean* CQelTypeLean::ListenerAt(int index) const {
  // Index 0 is the inline listener; index n is slot n - 1 of the vector.
  return index == 0 ? firstListener_ : (*otherListeners_)[static_cast<size_t>(index - 1)];
}

int CQelTypeLean::AddListener(CItemListenerLean* listener) {
  const int count = GetListenerCount();
  for (int i = 0; i < count; ++i) {
    // A listener already registered gets its index back and is not added twice.
    if (ListenerAt(i) == listener) {
      return i;
    }
  }
  if (count == 0) {
    firstListener_ = listener;
    return 0;
  }
  if (!otherListeners_) {
    otherListeners_ = std::make_unique<std::vector<CItemListenerLean*>>();
  }
  otherListeners_->push_back(listener);
  return count;
}

void CQelTypeLean::RemoveListener(CItemListenerLean* listener) {
  if (!firstListener_) {
    return;
  }
  const bool othersLeft = otherListeners_ && !otherListeners_->empty();
  if (firstListener_ == listener) {
    // The next one in registration order takes the first place.
    firstListener_ = othersLeft ? otherListeners_->front() : nullptr;
    if (othersLeft) {
      otherListeners_->erase(otherListeners_->begin());
    }
    return;
  }
  if (othersLeft) {
    const auto found = std::find(otherListeners_->begin(), otherListeners_->end(), listener);
    if (found != otherListeners_->end()) {
      otherListeners_->erase(found);
    }
  }
}

void CQelTypeLean::NotifyListeners() {
  if (!notificationsOn_) {
    return;
  }
  // The count is read again for each call: a listener may leave while it is told.
  for (int i = 0; i < GetListenerCount(); ++i) {
    ListenerAt(i)->OnAfterModify(this);
  }
}

void CQelTypeLean::SetLastModified(const FILETIME& time, bool force) {
  const bool changed = !SameFileTime(lastModified_, time);
  if (changed) {
    lastModified_ = time;
  }
  // force lets a stamp notify even when the current time equals the stored one, as it can for two
  // changes within one second.
  if (changed || force) {
    NotifyListeners();
  }
}

void CQelTypeLean::SetModified(bool modified) {
  modified_ = modified;
  if (modified) {
    SetLastModified(NowUtc(), true);
  }
}

void CQelTypeLean::StampChange() {
  modified_ = true;
  // During a load only the modified flag is set; EndLoad supplies the time.
  if (loading_) {
    return;
  }
  if (!notificationsOn_) {
    // Notifications are off only inside CopyFrom, which reads this flag at its end.
    changedByCopy_ = true;
  }
  SetLastModified(NowUtc(), true);
}

void CQelTypeLean::EndLoad(const FILETIME& storedLastModified) {
  loading_ = false;
  modified_ = true;
  // An all-zero stored time means that no time was stored, so the current time is used.
  lastModified_ = SameFileTime(storedLastModified, FILETIME{}) ? NowUtc() : storedLastModified;
}

// --- Stamping setters ------------------------------------------------------------------------

template <typename T>
void CQelTypeLean::StampIfChanged(T& field, const T& value) {
  if (field != value) {
    field = value;
    StampChange();
  }
}

void CQelTypeLean::StampIfChanged(CStringLean& field, const CStringLean& value) {
  if (loading_) {
    // Taken as given, so that an empty stored text replaces a null one.
    field = value;
    modified_ = true;
    return;
  }
  if (field != value) {
    field = value;
    StampChange();
  }
}

void CQelTypeLean::StampIfChanged(FILETIME& field, const FILETIME& value) {
  // Both halves of the FILETIME are compared.
  if (!SameFileTime(field, value)) {
    field = value;
    StampChange();
  }
}

unsigned long long CQelTypeLean::s_listedIdChanges = 0;

void CQelTypeLean::SetId(const CStringLean& id) {
  // Counted only when the id actually changes and a list holds the item, before StampIfChanged
  // stores the id.
  if (id_ != id && firstListener_) {
    ++s_listedIdChanges;
  }
  StampIfChanged(id_, id);
}

void CQelTypeLean::SetSpareNumber(LONG value) {
  StampIfChanged(spareNumber_, value);
}

void CQelTypeLean::SetCreated(const FILETIME& time) {
  StampIfChanged(created_, time);
}

void CQelTypeLean::SetSpareNumber2(LONG value) {
  StampIfChanged(spareNumber2_, value);
}

void CQelTypeLean::SetName(const CStringLean& name) {
  StampIfChanged(name_, name);
}

void CQelTypeLean::SetSecondText(const CStringLean& text) {
  StampIfChanged(secondText_, text);
}

void CQelTypeLean::SetComment(const CStringLean& comment) {
  StampIfChanged(comment_, comment);
}

void CQelTypeLean::SetThirdText(const CStringLean& text) {
  StampIfChanged(thirdText_, text);
}

void CQelTypeLean::SetFirstNumber(LONG value) {
  StampIfChanged(firstNumber_, value);
}

void CQelTypeLean::SetSecondNumber(LONG value) {
  StampIfChanged(secondNumber_, value);
}

void CQelTypeLean::SetExtraTime(const FILETIME& time) {
  StampIfChanged(extraTime_, time);
}

void CQelTypeLean::SetFlags(LPCWSTR flags) {
  if (!flags) {
    return;
  }
  // Stored records always carry 19 characters; another length is cut or padded with '0' so
  // that the flag string keeps its size.
  WCHAR fitted[kFlagCount + 1];
  int length = 0;
  for (; length < kFlagCount && flags[length] != 0; ++length) {
    fitted[length] = flags[length];
  }
  // Pads a short text: "0101" becomes those four characters followed by fifteen '0'; a text of 25
  // characters keeps its first 19.
  std::fill(fitted + length, fitted + kFlagCount, u'0');
  fitted[kFlagCount] = 0;
  // An unchanged flag string neither stamps nor notifies.
  if (std::equal(fitted, fitted + kFlagCount, flags_)) {
    return;
  }
  std::copy(fitted, fitted + kFlagCount + 1, flags_);
  StampChange();
}

void CQelTypeLean::SetFlag(int position, bool value) {
  if (position < 0 || position >= kFlagCount || IsFlagSet(position) == value) {
    return;
  }
  flags_[position] = value ? u'1' : u'0';
  StampChange();
}

void CQelTypeLean::SetSyncFlag(int index, bool value) {
  if (index == 0 || index == 1) {
    SetFlag(kFlagSync1 + index, value);
  }
}

// --- Copy ------------------------------------------------------------------------------------

void CQelTypeLean::CopyFrom(const CQelTypeLean& other) {
  if (this == &other) {
    return;
  }
  // Kept so that the end can tell whether the copy moved the modification time.
  const FILETIME savedLastModified = lastModified_;
  notificationsOn_ = false;
  changedByCopy_ = false;

  kind_ = other.kind_;
  // With notifications off, each setter that stamps sets changedByCopy_, and its NotifyListeners
  // returns at once.
  SetId(other.id_);
  SetSpareNumber(other.spareNumber_);
  SetCreated(other.created_);
  SetSpareNumber2(other.spareNumber2_);
  SetComment(other.comment_);
  SetName(other.name_);
  SetSecondText(other.secondText_);
  SetFlags(other.flags_);
  // Through the virtual operations, so that a rate hands over its exceptions.
  CStringLean extraText;
  other.GetExtraText(extraText);
  SetExtraText(extraText);
  SetThirdText(other.thirdText_);
  SetFirstNumber(other.firstNumber_);
  SetSecondNumber(other.secondNumber_);
  SetExtraTime(other.extraTime_);

  checked_ = other.checked_;
  // Takes the other item's time; with notifications off no listener hears of it.
  SetLastModified(other.lastModified_, false);

  notificationsOn_ = true;
  // A changed item is stamped now and notifies once, also when the other item's time happens
  // to equal the time this item had before.
  if (modified_ && (!SameFileTime(lastModified_, savedLastModified) || changedByCopy_)) {
    SetModified(true);
  }
  // Cleared so that later stamps outside a copy do not carry over into the next copy.
  changedByCopy_ = false;
}
