/*
 * Implements the activity record. The constructors fill ids, times and flags, and the getters
 * derive texts from the stored values. Each stamping setter compares, stores and ends in
 * StampChange, which marks the record modified and, unless a load is under way, restamps the
 * last-modified time and calls the listener's OnAfterModify. The flag string and its six bools are
 * kept in step: WriteFlag changes one bool and its character, and StoreFlags rebuilds all six
 * bools from the string. SetFlag and SetFlags stamp through SetModified instead, while the
 * synchronisation setters write only the bool and its character.
 */
#include "QelCommon/JobLean.h"

#include <cstdint>

#include "QelCommon/DateTimeLean.h"
#include "QelCommon/ItemListenerLean.h"
#include "QelCommon/LogLibrary.h"
#include "QelCommon/LogSite.h"
#include "QelCommon/QelUtilLean.h"
#include "wince/Time.h"
#include "wince/WideText.h"

namespace {

constexpr int kPersonsCapacity = 100;
// Person ids are separated by any run of these characters.
constexpr WCHAR kPersonSeparators[] = u"; ";
// The join text is made of separator characters only, so SplitPersons applied to GetPersonsText
// gives back the same ids, as long as no id holds ';' or a blank.
constexpr WCHAR kPersonsJoin[] = u"; ";
// An id of this many characters or fewer is a numeric id of the older record format.
constexpr int kLongestShortId = 9;

// The device's log lines write addresses as 32-bit numbers.
LONG AddressForLog(const void* address) {
  // On a 64-bit build the upper half of the address is dropped; the number only serves to match
  // log lines of one object.
  return static_cast<LONG>(reinterpret_cast<std::intptr_t>(address));
}

// An end of 0 is the mark of a running activity, and ClearEnd writes exactly this value.
bool IsZero(const FILETIME& time) { return time.dwLowDateTime == 0 && time.dwHighDateTime == 0; }

// Only equality is used here, not the order that CompareFileTime also reports.
bool Differ(const FILETIME& a, const FILETIME& b) { return CompareFileTime(&a, &b) != 0; }

FILETIME NowUtc() {
  FILETIME now{};
  GetNowAsFileTime(now, false, false);
  return now;
}

CStringLean WithPrefixWhenShort(const CStringLean& id, LPCWSTR prefix) {
  const int length = id.GetLength();
  if (length < 1 || length > kLongestShortId) {
    return id;
  }
  // Worked examples: "7" with "WT" gives "WT7", "123456789" with "PR" gives "PR123456789", while
  // an empty id and a 10-character id come back unchanged.
  return CStringLean(prefix) + id;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

CJobLean::CJobLean(bool makeNew) : persons_(kPersonsCapacity, 0) {
  LogEnter("CJobLean::CJobLean");
  QEL_LOG_SITE("CJobLean::CJobLean", kLogArguments).Write(u"Make new = %d", makeNew ? 1 : 0);
  QEL_LOG_SITE("CJobLean::CJobLean", kLogVerbose).Write(u"this = %ld", AddressForLog(this));
  if (makeNew) {
    // Without makeNew, id_ keeps its default construction.
    id_ = CQelUtilLean::CreateGUID();
    QEL_LOG_SITE("CJobLean::CJobLean", kLogVerbose).Write(u"Job id = '%s'", LogText(id_));
  }
  lastModified_ = NowUtc();
  // The three ids share one empty text until one of them is set.
  const CStringLean empty(u"");
  workTypeId_ = empty;
  projectId_ = empty;
  collaborationTypeId_ = empty;
  // Two readings of the clock: a new record has ended, it is not running.
  start_ = NowUtc();
  end_ = NowUtc();
  // The default string sets only position 2, which none of the six bools reads, so the bools stay
  // false, as their initialisers already have them.
  wcscpy(flags_, kDefaultFlags);
  GetNowAsFileTime(localDay_, true, true);
  LogLeave("CJobLean::CJobLean");
}

// Start, end, local day and last-modified time keep their zero initialisers; EndLoad later gives
// the record its last-modified time.
CJobLean::CJobLean(ForStoredValues) : persons_(kPersonsCapacity, 0) {
  // The id too is a text, so that a stored empty id stays an empty (not a null) one.
  const CStringLean empty(u"");
  id_ = empty;
  workTypeId_ = empty;
  projectId_ = empty;
  collaborationTypeId_ = empty;
  wcscpy(flags_, kDefaultFlags);
}

CJobLean::~CJobLean() {
  QEL_LOG_SITE("CJobLean::~CJobLean", kLogVerbose).Write(u"this = %ld", AddressForLog(this));
}

// ---------------------------------------------------------------------------------------------
// Reading

bool CJobLean::IsRunning() const { return IsZero(end_); }

bool CJobLean::GetFlag(int index) const {
  switch (index) {
    case 0:
      return flag1_;
    case 1:
      return flag2_;
    default:
      return false;
  }
}

bool CJobLean::GetSyncFlag(int index) const {
  switch (index) {
    case 0:
      return syncFlag1_;
    case 1:
      return syncFlag2_;
    default:
      return false;
  }
}

CStringLean CJobLean::GetPersonsText() const {
  CStringLean text(u"");
  for (int i = 0; i < persons_.GetCount(); ++i) {
    if (i > 0) {
      text.Append(CStringLean(kPersonsJoin));
    }
    text.Append(persons_.GetAt(i));
  }
  // The joined text is kept in the mutable personsText_ and a copy is returned. ["A","B"] gives
  // "A; B", and an empty array gives "".
  personsText_ = text;
  return personsText_;
}

CStringLean CJobLean::GetWorkTypeIdNormalized() const {
  return WithPrefixWhenShort(workTypeId_, u"WT");
}

CStringLean CJobLean::GetProjectIdNormalized() const {
  return WithPrefixWhenShort(projectId_, u"PR");
}

CStringLean CJobLean::GetCollaborationTypeIdNormalized() const {
  return WithPrefixWhenShort(collaborationTypeId_, u"CT");
}

// ---------------------------------------------------------------------------------------------
// Stamping setters

void CJobLean::StampChange() {
  // Set even while loading, so a record that was just loaded counts as modified.
  modified_ = true;
  if (loading_) {
    return;
  }
  // The time is stamped before the listener is told, so an observer reads the new time.
  lastModified_ = NowUtc();
  NotifyListener();
}

void CJobLean::NotifyListener() {
  if (listener_) {
    listener_->OnAfterModify(this);
  }
}

void CJobLean::SetId(LPCWSTR id) {
  if (id_ != id) {
    id_ = CStringLean(id);
    StampChange();
  }
}

void CJobLean::SetSpareNumber(int value) {
  if (spareNumber_ != value) {
    spareNumber_ = value;
    StampChange();
  }
}

void CJobLean::SetTitle(LPCWSTR title) {
  if (title_ != title) {
    title_ = CStringLean(title);
    StampChange();
  }
}

void CJobLean::SetComment(LPCWSTR comment) {
  if (comment_ != comment) {
    comment_ = CStringLean(comment);
    StampChange();
  }
}

void CJobLean::SetWorkTypeId(const CStringLean& id) {
  if (workTypeId_ != id) {
    workTypeId_ = id;
    StampChange();
  }
}

void CJobLean::SetProjectId(const CStringLean& id) {
  if (projectId_ != id) {
    projectId_ = id;
    StampChange();
  }
}

void CJobLean::SetCollaborationTypeId(const CStringLean& id) {
  if (collaborationTypeId_ != id) {
    collaborationTypeId_ = id;
    StampChange();
  }
}

void CJobLean::SetStart(const FILETIME& start) {
  if (Differ(start_, start)) {
    start_ = start;
    StampChange();
  }
}

void CJobLean::SetEnd(const FILETIME& end) {
  if (Differ(end_, end)) {
    end_ = end;
    StampChange();
  }
}

void CJobLean::ClearEnd() {
  if (!IsZero(end_)) {
    end_ = FILETIME{};
    StampChange();
  }
}

void CJobLean::SetPersons(const CStringArrayLean& persons) {
  // IsSameSet ignores order: ["B","A"] against a stored ["A","B"] changes nothing and keeps the
  // stored order.
  if (!persons_.IsSameSet(persons)) {
    persons_ = persons;
    StampChange();
  }
}

void CJobLean::SetPersonsText(LPCWSTR text) {
  // Example: " A;;B  C" splits into "A", "B" and "C". A null text gives an empty array, which
  // replaces any stored persons.
  const CStringArrayLean persons = SplitPersons(text);
  if (!persons_.IsSameSet(persons)) {
    persons_ = persons;
    StampChange();
  }
}

CStringArrayLean CJobLean::SplitPersons(LPCWSTR text) {
  // The tokenizer's split (CStringTokenizerLean::Split with the separators, white space skipped
  // before each token and each run of separators taken as one), done in place: every record read
  // from a database goes through here.
  CStringArrayLean persons(kPersonsCapacity, 0);
  if (!text) {
    return persons;
  }
  const auto isBlank = [](WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  const auto isSeparator = [](WCHAR c) { return c == kPersonSeparators[0] || c == kPersonSeparators[1]; };
  const WCHAR* next = text;
  for (;;) {
    while (isBlank(*next)) {
      ++next;
    }
    if (*next == 0) {
      return persons;
    }
    const WCHAR* token = next;
    while (*next != 0 && !isSeparator(*next)) {
      ++next;
    }
    // A token stops only at ';' or ' ', so a tab or line break inside it stays part of the id:
    // "A\t;B" gives "A\t" and "B".
    persons.Add(CStringLean::FromRange(token, static_cast<int>(next - token)), 0);
    while (isBlank(*next)) {
      ++next;
    }
    // A mixed run such as " ; ;" counts as one separator, and the next pass skips blanks before
    // the following token.
    while (*next != 0 && isSeparator(*next)) {
      ++next;
    }
  }
}

void CJobLean::SetFlag3(bool value) {
  if (flag3_ != value) {
    WriteFlag(flag3_, kFlag3Position, value);
    StampChange();
  }
}

void CJobLean::SetSpareNumber2(int value) {
  if (spareNumber2_ != value) {
    spareNumber2_ = value;
    StampChange();
  }
}

void CJobLean::SetCategory(LPCWSTR category) {
  if (category_ != category) {
    category_ = CStringLean(category);
    // The split runs on the new text before the stamp, so the listener sees the category id and
    // name already updated.
    SplitCategory();
    StampChange();
  }
}

void CJobLean::SplitCategory() {
  const int space = category_.FindChar(u' ');
  if (space < 0) {
    return;
  }
  // The split is at the first space: "1 Big Room" (length 10, space at 1) gives id "1" and name
  // Right(8) = "Big Room"; "12 " gives name "".
  categoryId_ = category_.Left(space);
  categoryName_ = category_.Right(category_.GetLength() - space - 1);
}

void CJobLean::SetLocalDayAsFileTime(const FILETIME& localDay) {
  if (!Differ(localDay_, localDay)) {
    return;
  }
  // Stored before logging, so the logged day is the new one.
  localDay_ = localDay;
  // Formatting costs more than the rest of a record's reading: only for a line that is written.
  if (qel::IsLogWriteBound()) {
    QEL_LOG_SITE("CJobLean::SetLocalDayAsFileTime", kLogProgress)
        .Write(u"Local day = %s %s", FormatDate(localDay_, true, kDateStyleShort).GetBuffer(),
               FormatTime(localDay_, true, false, kTimeDefaultFlags).GetBuffer());
  }
  StampChange();
}

// ---------------------------------------------------------------------------------------------
// Flags

void CJobLean::WriteFlag(bool& flag, int position, bool value) {
  flag = value;
  // Writes '1' or '0', so a flag written here always reads back as the same bool in StoreFlags.
  flags_[position] = value ? u'1' : u'0';
}

void CJobLean::SetFlag(int index, bool value) {
  bool* flag = nullptr;
  int position = 0;
  switch (index) {
    case 0:
      flag = &flag1_;
      position = kFlag1Position;
      break;
    case 1:
      flag = &flag2_;
      position = kFlag2Position;
      break;
    default:
      // Any index other than 0 or 1 returns before anything is changed or stamped.
      return;
  }
  if (*flag == value) {
    return;
  }
  WriteFlag(*flag, position, value);
  // Unlike StampChange, SetModified restamps the time only when it differs from now, and it still
  // notifies.
  SetModified(true);
}

void CJobLean::StoreFlags(LPCWSTR flags) {
  // Records written elsewhere may carry a flag text of another length: cut it, or pad it with
  // '0', so that the string always holds exactly kFlagCount characters.
  int i = 0;
  // A null text writes nothing and yields 19 '0's. "101" becomes "101" followed by sixteen '0's,
  // and a 25-character text keeps its first 19.
  for (; i < kFlagCount && flags && flags[i] != 0; ++i) {
    flags_[i] = flags[i];
  }
  for (; i < kFlagCount; ++i) {
    flags_[i] = u'0';
  }
  flags_[kFlagCount] = 0;
  // Any character other than '0' reads as set, so an 'x' at position 0 sets flag 1.
  flag1_ = flags_[kFlag1Position] != u'0';
  flag2_ = flags_[kFlag2Position] != u'0';
  syncFlag1_ = flags_[kSyncFlag1Position] != u'0';
  syncFlag2_ = flags_[kSyncFlag2Position] != u'0';
  changedDuringSync_ = flags_[kChangedDuringSyncPosition] != u'0';
  flag3_ = flags_[kFlag3Position] != u'0';
}

void CJobLean::SetFlags(LPCWSTR flags) {
  if (!flags) {
    return;
  }
  WCHAR previous[kFlagCount + 1];
  wcscpy(previous, flags_);
  StoreFlags(flags);
  // The comparison runs after cutting or padding, so a longer text whose first 19 characters equal
  // the stored string is no change.
  if (wcscmp(previous, flags_) != 0) {
    SetModified(true);
  }
}

void CJobLean::SetSyncFlag(int index, bool value) {
  switch (index) {
    case 0:
      if (syncFlag1_ != value) {
        // No stamp and no notification, so a synchronisation flag change alone never marks the
        // record modified.
        WriteFlag(syncFlag1_, kSyncFlag1Position, value);
      }
      break;
    case 1:
      if (syncFlag2_ != value) {
        WriteFlag(syncFlag2_, kSyncFlag2Position, value);
      }
      break;
    default:
      break;
  }
}

void CJobLean::SetChangedDuringSync(bool value) {
  if (changedDuringSync_ != value) {
    WriteFlag(changedDuringSync_, kChangedDuringSyncPosition, value);
  }
}

// ---------------------------------------------------------------------------------------------
// Bookkeeping

void CJobLean::SetModified(bool modified) {
  // SetModified(false) only clears the flag, with neither stamp nor notification.
  modified_ = modified;
  if (!modified || loading_) {
    return;
  }
  const FILETIME now = NowUtc();
  // Two calls within one clock reading keep the same time, but the listener is told each time.
  if (Differ(lastModified_, now)) {
    lastModified_ = now;
  }
  NotifyListener();
}

void CJobLean::EndLoad(const FILETIME& storedLastModified) {
  loading_ = false;
  modified_ = true;
  // modified_ ends true, so a loaded record stays modified until someone calls SetModified(false),
  // as CJobListLean::SetModified(false) does.
  lastModified_ = IsZero(storedLastModified) ? NowUtc() : storedLastModified;
}

void CJobLean::SetLastModified(const FILETIME& time, bool force) {
  const bool changed = Differ(lastModified_, time);
  if (changed) {
    lastModified_ = time;
  }
  // With force the listener is told even when the time was already the stored one.
  if (changed || force) {
    NotifyListener();
  }
}
