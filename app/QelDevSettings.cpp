/*
 * Keeps the program's settings in registry values and the reference data in five in-memory lists
 * backed by a type database. The constructor reads the registry and builds the lists and the
 * database. It then either loads the items at once or starts a reading thread that a promise holds
 * back. Every member that touches the lists, the database or the read error first passes
 * AwaitReferenceData, which lets that reading go, joins it once and publishes its result through
 * an atomic flag. Setters write through to the registry. ReloadTypes re-reads the store and turns
 * the differences into commands for a sink.
 */
#include "app/QelDevSettings.h"

#include <system_error>
#include <utility>
#include <vector>

#include "QelCommon/DateTimeLean.h"
#include "QelCommon/HourlyRateExceptionLean.h"
#include "QelCommon/LogSite.h"
#include "QelCommon/QelTypeIds.h"
#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/RegistryKey.h"
#include "QelDevCommon/DatabaseLock.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "app/DatabaseNames.h"
#include "app/LeanText.h"
#include "app/PredefinedReferenceItems.h"
#include "app/ResourceText.h"
#include "app/commands/AddQelTypeCommand.h"
#include "app/commands/CommandSink.h"
#include "app/commands/DeleteQelTypeCommand.h"
#include "app/commands/ModifyQelTypeCommand.h"
#include "wince/Registry.h"
#include "wince/Time.h"

namespace {

// The one string table serves every module.
const HINSTANCE kNoInstance = nullptr;

// Passed to every list's constructor, including the temporary list that ReloadTypes reads into.
constexpr int kListBuckets = 100;

// Value names under kSettingsKey, with these exceptions: Separator lives under kProjectDialogKey,
// ShowHiddenItems under a dialog's key, and ShowCurrentProject and CurrentProjectId under a
// favourites category's key.
constexpr WCHAR kValueDateFormat[] = u"DateFormat";
constexpr WCHAR kValueTimeFormat[] = u"TimeFormat";
constexpr WCHAR kValueDurationFormat[] = u"DurationFormat";
constexpr WCHAR kValueAutoEditActivity[] = u"AutoEditActivity";
constexpr WCHAR kValueAdjustMode[] = u"ReverseAutoUpdateActivities";
constexpr WCHAR kValueAutoOptimizeColumnWidths[] = u"AutoOptimizeColumnWidths";
constexpr WCHAR kValueFlagName1[] = u"ActivityFlagName1";
constexpr WCHAR kValueFlagName2[] = u"ActivityFlagName2";
constexpr WCHAR kValueUseLargeIcons[] = u"UseLargeIcons";
constexpr WCHAR kValueSeparator[] = u"Separator";
constexpr WCHAR kValueShowCurrentProject[] = u"ShowCurrentProject";
constexpr WCHAR kValueShowHiddenItems[] = u"ShowHiddenItems";
constexpr WCHAR kValueCurrentProjectId[] = u"CurrentProjectId";

// A format value read with this default was absent (a stored 0xFFFFFFFF counts as absent too).
constexpr DWORD kAbsentFormat = 0xFFFFFFFFu;

constexpr WCHAR kDefaultSeparator[] = u".";
// AppendPart puts kPartSeparator between summary parts. kRangeSeparator joins two days or two
// times, and kEqualsText joins a flag name to its answer.
constexpr WCHAR kPartSeparator[] = u", ";
constexpr WCHAR kRangeSeparator[] = u" - ";
constexpr WCHAR kEqualsText[] = u" = ";

// String table.
constexpr UINT kIdsFlagName1 = 65139;     // "Revue"
constexpr UINT kIdsFlagName2 = 65140;     // "Facturée"
// LoadTexts reads seven consecutive ids starting here: Monday is 140 and Sunday 146.
constexpr UINT kIdsFirstDayAbbreviation = 140;  // "Lu", then Tuesday to Sunday
constexpr UINT kIdsYes = 65081;
constexpr UINT kIdsNo = 65082;
constexpr UINT kIdsHolidays = 149;

// Time flags of the exception times: a 12-hour clock always shows its marker there.
constexpr DWORD kTimeNoMarkerFlag = 0x10;
// FormatRateTime clears kTimeNoMarkerFlag and sets this flag instead, so flags 0x14 become 0x24.
// Flags without 0x10 pass unchanged.
constexpr DWORD kTimeMarkerFlag = 0x20;

// The separator goes only between parts, never in front: appending A and then B to an empty text
// gives "A, B".
void AppendPart(CStringLean& out, const CStringLean& part) {
  if (!out.IsEmpty() && !out.IsNull()) {
    out.Append(CStringLean(kPartSeparator));
  }
  out.Append(part);
}

// Days outside 0 to 6 would index past m_dayAbbreviations, so such exceptions show no days.
bool IsWeekday(LONG day) { return day >= 0 && day <= 6; }

// A FILETIME of zero counts as unset. If either end is unset, the whole time range is dropped from
// the summary.
bool IsZero(const FILETIME& time) { return time.dwLowDateTime == 0 && time.dwHighDateTime == 0; }

// One hook for the whole process, shared by every settings object. The mutex guards the function
// between the test thread that sets it and the reading thread that calls it.
struct ReadStepHook {
  std::mutex lock;
  std::function<void(CQelDevSettings::ReadStep)> hook;
};

ReadStepHook& TheReadStepHook() {
  static ReadStepHook hook;
  return hook;
}

// The hook is copied under the lock and called outside it. A hook that calls
// SetReadStepHookForTest therefore does not deadlock on the non-recursive mutex, and a hook
// replaced meanwhile still finishes its current call.
void CallReadStepHook(CQelDevSettings::ReadStep step) {
  std::function<void(CQelDevSettings::ReadStep)> hook;
  {
    std::lock_guard guard(TheReadStepHook().lock);
    hook = TheReadStepHook().hook;
  }
  if (hook) {
    hook(step);
  }
}

}  // namespace

// The string-table flag names are defaults that ReadSettings may replace. The lists exist before
// either reading starts, since both readings fill them. With kNow the items are read on this
// thread and the awaited flag is set, so getters never wait and m_referenceDataRead stays without
// a state.
CQelDevSettings::CQelDevSettings(ReadStart start)
    : m_flagName1(qel::LoadText(kIdsFlagName1)),
      m_flagName2(qel::LoadText(kIdsFlagName2)) {
  ReadSettings();
  m_workTypes = std::make_unique<CQelTypeListLean>(true, kListBuckets);
  m_projects = std::make_unique<CQelTypeListLean>(true, kListBuckets);
  m_persons = std::make_unique<CQelTypeListLean>(true, kListBuckets);
  m_collaborationTypes = std::make_unique<CQelTypeListLean>(true, kListBuckets);
  m_hourlyRates = std::make_unique<CQelTypeListLean>(true, kListBuckets);
  m_typeDatabase = std::make_unique<CQelTypeDatabase>(kTypeDatabaseName);
  if (start == ReadStart::kNow) {
    OpenAndLoadTypes(ERROR_SUCCESS);
    m_referenceDataAwaited.store(true, std::memory_order_release);
  } else {
    StartReadingReferenceData();
  }
  LoadTexts();
}

// Even when the mutex wait failed, the database is opened, and a new one receives the predefined
// items. Only the loading is skipped, which leaves the lists empty and GetTypesReadError reporting
// lockError.
void CQelDevSettings::OpenAndLoadTypes(DWORD lockError) {
  m_typeDatabase->OpenIfClosed(true);
  if (m_typeDatabase->WasCreated()) {
    PredefinedReferenceItems::Store(*m_typeDatabase);
  }
  if (lockError != ERROR_SUCCESS) {
    // The wait that ran out told why; a second one would only make the start longer.
    m_typesReadError = lockError;
  } else {
    LoadTypes();
  }
}

void CQelDevSettings::BeginReadingReferenceData() const {
  // A promise's value may be set only once, and a second set_value throws. call_once therefore
  // makes every later call, from any thread, do nothing.
  std::call_once(m_readingLetOnce, [this] { m_readingLet.set_value(); });
}

void CQelDevSettings::StartReadingReferenceData() {
  // get_future may be called only once per promise, so this runs once, from the constructor. The
  // shared future is copied into the thread's lambda so that it outlives this scope.
  std::shared_future<void> letGo = m_readingLet.get_future().share();
  try {
    m_referenceDataRead =
        std::async(std::launch::async, [this, letGo] { return ReadReferenceData(letGo); });
  } catch (const std::system_error&) {
    // No thread to be had: they are read here and now.
    std::promise<CStoreRefusal> read;
    // In this case the reading runs at once without waiting to be let go, because an already-set
    // future makes letGo.wait() return. The result goes through a promise so that
    // AwaitReferenceDataSlowly treats both cases alike.
    std::promise<void> now;
    now.set_value();
    read.set_value(ReadReferenceData(now.get_future().share()));
    m_referenceDataRead = read.get_future();
  }
}

CQelDevSettings::~CQelDevSettings() {
  try {
    // The reading thread uses this object and its lists, so it is joined before any of them goes.
    // A destructor must not throw, hence the catch.
    AwaitReferenceData();
  } catch (...) {
    // What stopped the reading was thrown to whoever waited first; nothing is left to tell.
  }
  // The lists first (they delete their items), then the database, which closes.
  m_workTypes.reset();
  m_projects.reset();
  m_persons.reset();
  m_collaborationTypes.reset();
  m_hourlyRates.reset();
  m_typeDatabase.reset();
}

void CQelDevSettings::ReadSettings() {
  // Each setting keeps its default unless a usable value is stored.
  CRegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, true, false);
  if (!key.IsOpen()) {
    return;
  }
  auto readFormat = [&key](LPCWSTR name, DWORD& field) {
    const DWORD value = key.ReadDword(name, kAbsentFormat);
    if (value != kAbsentFormat) {
      field = value;
    }
  };
  // A stored 0 leaves the field alone rather than clearing it. Every switch defaults to FALSE, so
  // the result is the same.
  auto readSwitch = [&key](LPCWSTR name, BOOL& field) {
    if (key.ReadDword(name, 0) != 0) {
      field = TRUE;
    }
  };
  // A null or empty stored name keeps the string-table name.
  auto readFlagName = [&key](LPCWSTR name, CString& field) {
    const CStringLean value = key.ReadString(name);
    if (!value.IsNull() && !value.IsEmpty()) {
      field = CString(value.GetBuffer());
    }
  };
  readFormat(kValueDateFormat, m_dateFormat);
  readFormat(kValueTimeFormat, m_timeFormat);
  readFormat(kValueDurationFormat, m_durationFormat);
  readSwitch(kValueAutoEditActivity, m_autoEditActivity);
  const DWORD mode = key.ReadDword(kValueAdjustMode, kAdjustPrevious);
  // Another program may have stored anything: only the three modes mean something.
  if (mode <= static_cast<DWORD>(kAdjustNone)) {
    m_adjustMode = static_cast<int>(mode);
  }
  readSwitch(kValueAutoOptimizeColumnWidths, m_autoOptimizeColumnWidths);
  readFlagName(kValueFlagName1, m_flagName1);
  readFlagName(kValueFlagName2, m_flagName2);
  readSwitch(kValueUseLargeIcons, m_useLargeIcons);
}

void CQelDevSettings::SetReadStepHookForTest(std::function<void(ReadStep)> hook) {
  std::lock_guard guard(TheReadStepHook().lock);
  TheReadStepHook().hook = std::move(hook);
}

// Runs on the reading thread, or on the constructor's thread when no thread could be had.
CStoreRefusal CQelDevSettings::ReadReferenceData(const std::shared_future<void>& letGo) {
  CStoreRefusal refusal = CStoreRefusal::During([this, &letGo] {
    // The database's mutex is taken once the reading may go on, not while it waits: other
    // processes are kept from the reference data only while they are read.
    letGo.wait();
    // The lock lives until the lambda ends, so the mutex is held through the opening and the
    // loading.
    const qel::DatabaseLock lock(m_typeDatabase->GetMutex(), true, "CQelDevSettings::ReadReferenceData");
    // GetLastError is read straight after the failed wait, before any other call can overwrite it.
    const DWORD lockError = lock.Failed() ? GetLastError() : static_cast<DWORD>(ERROR_SUCCESS);
    CallReadStepHook(ReadStep::kStarted);
    OpenAndLoadTypes(lockError);
  });
  // kEnded fires after the lambda returns. The future becomes ready only when this function
  // returns, so a test sees kEnded before any waiter goes on.
  CallReadStepHook(ReadStep::kEnded);
  return refusal;
}

void CQelDevSettings::AwaitReferenceDataSlowly() const {
  // A reading still held back goes on now: whoever needs the data would wait for it forever.
  BeginReadingReferenceData();
  // future::get may be called only once, hence call_once. If get rethrows what the reading threw,
  // the exception leaves call_once without marking it done and skips the store below. The next
  // caller then enters again, finds the future no longer valid and only marks the data awaited.
  std::call_once(m_referenceDataJoin, [this] {
    // A reading that threw has nothing left to wait for: its exception went to the first caller.
    if (m_referenceDataRead.valid()) {
      m_referenceDataRead.get().PassOn();
    }
  });
  // The release store pairs with the acquire load in AwaitReferenceData, so a caller that sees
  // true also sees the lists filled on the other thread.
  m_referenceDataAwaited.store(true, std::memory_order_release);
}

void CQelDevSettings::LoadTypes() {
  // The items are handed to their lists once the store is let go, so that it is held no longer
  // than the reading: at the start the windows read the day on the same connection meanwhile.
  // No list has observers yet.
  std::vector<std::unique_ptr<CQelTypeLean>> items;
  // Every item is collected first; the answer from ReadItems decides the error afterwards.
  const int read = m_typeDatabase->ReadItems(
      [&items](std::unique_ptr<CQelTypeLean> item) { items.push_back(std::move(item)); }, true);
  for (std::unique_ptr<CQelTypeLean>& item : items) {
    // Items of any other kind are dropped here, and their unique_ptr frees them when the function
    // ends.
    if (CQelTypeListLean* list = ListOfKind(item->GetKind())) {
      list->AddType(item.release());
    }
  }
  NoteTypesRead(read);
}

void CQelDevSettings::NoteTypesRead(int read) {
  // Any non-negative count, zero items included, counts as a whole reading. A negative count takes
  // the database's last error code.
  m_typesReadError = read >= 0 ? static_cast<DWORD>(ERROR_SUCCESS) : m_typeDatabase->GetLastErrorCode();
}

void CQelDevSettings::LoadTexts() {
  for (std::size_t day = 0; day < m_dayAbbreviations.size(); ++day) {
    m_dayAbbreviations[day] =
        CStringLean(kNoInstance, kIdsFirstDayAbbreviation + static_cast<UINT>(day));
  }
  m_yesText = CStringLean(kNoInstance, kIdsYes);
  m_noText = CStringLean(kNoInstance, kIdsNo);
  m_holidaysText = CStringLean(kNoInstance, kIdsHolidays);
}

// Kinds are matched exactly. Any value outside the five gives null, and LoadTypes uses that null
// to drop the item.
CQelTypeListLean* CQelDevSettings::ListOfKind(int kind) const {
  switch (kind) {
    case CQelTypeLean::kKindWorkType:
      return m_workTypes.get();
    case CQelTypeLean::kKindProject:
      return m_projects.get();
    case CQelTypeLean::kKindPerson:
      return m_persons.get();
    case CQelTypeLean::kKindCollaborationType:
      return m_collaborationTypes.get();
    case CQelTypeLean::kKindHourlyRate:
      return m_hourlyRates.get();
    default:
      return nullptr;
  }
}

void CQelDevSettings::GetFlagName(CString& out, int index) const {
  if (index == 0) {
    out = m_flagName1;
  } else if (index == 1) {
    out = m_flagName2;
  } else {
    out.Empty();
  }
}

// When the key cannot be opened the write is skipped silently, although the setter has already
// changed the field.
void CQelDevSettings::WriteSetting(LPCWSTR valueName, DWORD value) {
  CRegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, true, false);
  if (key.IsOpen()) {
    key.WriteDword(valueName, value);
  }
}

void CQelDevSettings::WriteSetting(LPCWSTR valueName, const CStringLean& text) {
  CRegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, true, false);
  if (key.IsOpen()) {
    key.WriteString(valueName, text);
  }
}

void CQelDevSettings::SetDateFormat(DWORD format) {
  m_dateFormat = format;
  WriteSetting(kValueDateFormat, format);
}

void CQelDevSettings::SetTimeFormat(DWORD format) {
  m_timeFormat = format;
  WriteSetting(kValueTimeFormat, format);
}

void CQelDevSettings::SetDurationFormat(DWORD format) {
  m_durationFormat = format;
  WriteSetting(kValueDurationFormat, format);
}

void CQelDevSettings::SetAutoEditActivity(BOOL on) {
  m_autoEditActivity = on ? TRUE : FALSE;
  WriteSetting(kValueAutoEditActivity, on ? 1u : 0u);
}

void CQelDevSettings::SetAdjustMode(int mode) {
  // An out-of-range mode falls back to kAdjustPrevious, and that is the value written: mode 5
  // stores and writes 0.
  m_adjustMode = (mode >= kAdjustPrevious && mode <= kAdjustNone) ? mode : kAdjustPrevious;
  WriteSetting(kValueAdjustMode, static_cast<DWORD>(m_adjustMode));
}

void CQelDevSettings::SetAutoOptimizeColumnWidths(BOOL on) {
  m_autoOptimizeColumnWidths = on ? TRUE : FALSE;
  WriteSetting(kValueAutoOptimizeColumnWidths, on ? 1u : 0u);
}

void CQelDevSettings::SetUseLargeIcons(BOOL on) {
  m_useLargeIcons = on ? TRUE : FALSE;
  WriteSetting(kValueUseLargeIcons, on ? 1u : 0u);
}

void CQelDevSettings::SetFlagName(int index, LPCWSTR name) {
  if (index == 0) {
    m_flagName1 = name;
    WriteSetting(kValueFlagName1, qel::ToLean(m_flagName1));
  } else if (index == 1) {
    m_flagName2 = name;
    WriteSetting(kValueFlagName2, qel::ToLean(m_flagName2));
  }
}

void CQelDevSettings::GetLongNameSeparator(CStringLean& out) const {
  CRegistryKey key(HKEY_LOCAL_MACHINE, kProjectDialogKey, true, false);
  if (!key.IsOpen()) {
    // A key that cannot be opened gives the empty text, not the "." default.
    out = CStringLean(u"");
    return;
  }
  out = key.ReadString(kValueSeparator);
  if (out.IsNull() || out.IsEmpty()) {
    out = CStringLean(kDefaultSeparator);
  }
}

CStringLean CQelDevSettings::DialogKeyPath(LPCWSTR keyName) {
  CStringLean path(kSettingsKey);
  path.Append(CStringLean(u"\\"));
  // A null keyName gives kSettingsKey with a bare backslash at its end.
  path.Append(CStringLean(keyName != nullptr ? keyName : u""));
  return path;
}

BOOL CQelDevSettings::ReadShowHiddenItems(const CStringLean& keyPath) {
  CRegistryKey key(HKEY_LOCAL_MACHINE, keyPath.GetBuffer(), true, false);
  // The conditional operator binds last, so the whole || expression decides the result.
  return !key.IsOpen() || key.ReadDword(kValueShowHiddenItems, 0) != 0 ? TRUE : FALSE;
}

void CQelDevSettings::WriteShowHiddenItems(const CStringLean& keyPath, BOOL show) {
  CRegistryKey key(HKEY_LOCAL_MACHINE, keyPath.GetBuffer(), true, false);
  if (key.IsOpen()) {
    key.WriteDword(kValueShowHiddenItems, show ? 1 : 0);
  }
}

CStringLean CQelDevSettings::CategoryKeyPath(const CStringLean& categoryId) {
  // A backslash would name a key more than one level down, so an id like "a\b" is refused just
  // like an empty one. The refusal is the default-constructed null string, which callers test with
  // IsNull.
  if (categoryId.IsNull() || categoryId.IsEmpty() || categoryId.FindChar(u'\\') >= 0) {
    return CStringLean();
  }
  return CStringLean(kFavoritesDialogKey) + CStringLean(u"\\") + categoryId;
}

BOOL CQelDevSettings::GetShowCurrentProject(const CStringLean& categoryId) const {
  const CStringLean path = CategoryKeyPath(categoryId);
  if (path.IsNull()) {
    return FALSE;
  }
  CRegistryKey key(HKEY_LOCAL_MACHINE, path.GetBuffer(), false, true);
  return key.IsOpen() && key.ReadDword(kValueShowCurrentProject, 0) != 0;
}

void CQelDevSettings::SetShowCurrentProject(const CStringLean& categoryId, BOOL on) {
  const CStringLean path = CategoryKeyPath(categoryId);
  if (path.IsNull()) {
    return;
  }
  CRegistryKey key(HKEY_LOCAL_MACHINE, path.GetBuffer(), true, false);
  key.WriteDword(kValueShowCurrentProject, on ? 1u : 0u);
}

void CQelDevSettings::GetCurrentProjectId(CStringLean& out, const CStringLean& categoryId) const {
  // Reset first, so every early return leaves the null string.
  out = CStringLean();
  const CStringLean path = CategoryKeyPath(categoryId);
  if (path.IsNull()) {
    return;
  }
  CRegistryKey key(HKEY_LOCAL_MACHINE, path.GetBuffer(), false, true);
  if (key.IsOpen()) {
    out = key.ReadString(kValueCurrentProjectId);
  }
}

void CQelDevSettings::SetCurrentProjectId(const CStringLean& categoryId,
                                          const CStringLean& projectId) {
  const CStringLean path = CategoryKeyPath(categoryId);
  if (path.IsNull()) {
    return;
  }
  CRegistryKey key(HKEY_LOCAL_MACHINE, path.GetBuffer(), true, false);
  key.WriteString(kValueCurrentProjectId, projectId);
}

bool CQelDevSettings::ReloadTypes(CCommandSink* sink) {
  // Waits first, so the constructor's reading cannot run on the same lists alongside this one.
  AwaitReferenceData();
  // Without a sink nothing is read or merged, yet the answer is true.
  if (sink == nullptr) {
    return true;
  }
  // What another process stored, read under the database's lock in one go.
  CQelTypeListLean stored(true, kListBuckets);
  // Read fills a separate list, so the shown lists keep their items until the commands change
  // them.
  NoteTypesRead(m_typeDatabase->Read(&stored, true));
  if (m_typesReadError != ERROR_SUCCESS) {
    // Part of the store is no store with fewer items: the lists stay as they are.
    QEL_LOG_SITE("CQelDevSettings::ReloadTypes", kLogFailure)
        .Write(u"Can't read the stored reference data; the lists are kept; Error = %d",
               static_cast<int>(m_typesReadError));
    return false;
  }
  // Each row holds string-table ids in MergeStrings order (add, modify, remove), one row per kind.
  // For example, the projects row gives add 65086, modify 65092 and remove 65087.
  static constexpr MergeStrings kStrings[] = {
      {65088, 65093, 65089},  // activity types
      {65086, 65092, 65087},  // projects
      {65090, 65094, 65091},  // persons
      {65127, 65128, 65129},  // collaboration types
      {120, 121, 122},        // hourly rates
  };
  for (int kind = CQelTypeLean::kKindWorkType; kind <= CQelTypeLean::kKindHourlyRate; ++kind) {
    // kind - 1 picks the row, so the loop needs kKindWorkType to be 1 and the five kinds to be
    // consecutive in the rows' order.
    MergeTypes(sink, GetListOfKind(kind), stored, kind, kStrings[kind - 1]);
  }
  return true;
}

void CQelDevSettings::MergeTypes(CCommandSink* sink, CQelTypeListLean* list,
                                 const CQelTypeListLean& stored, int kind,
                                 const MergeStrings& strings) {
  // Every listed item starts as gone, and the pass over the store below reclassifies each one it
  // finds. Whatever stays gone is missing from the store.
  for (int index = 0; index < list->GetCount(); ++index) {
    list->GetAt(index)->SetReloadState(CQelTypeLean::kReloadGone);
  }
  std::vector<CQelTypeLean*> storedOfKind;
  for (int index = 0; index < stored.GetCount(); ++index) {
    CQelTypeLean* item = stored.GetAt(index);
    if (item->GetKind() != kind) {
      continue;
    }
    storedOfKind.push_back(item);
    CQelTypeLean* listed = list->FindById(item->GetId());
    if (listed == nullptr) {
      item->SetReloadState(CQelTypeLean::kReloadNew);
      continue;
    }
    const FILETIME storedTime = item->GetLastModified();
    const FILETIME listedTime = listed->GetLastModified();
    // Any difference in last-modified time counts, older as well as newer. A listed item with an
    // equal time is marked unchanged.
    if (CompareFileTime(&storedTime, &listedTime) != 0) {
      item->SetReloadState(CQelTypeLean::kReloadChanged);
      listed->SetReloadState(CQelTypeLean::kReloadChanged);
    } else {
      listed->SetReloadState(CQelTypeLean::kReloadUnchanged);
    }
  }
  // Collect the ids first: each delete changes the list.
  std::vector<CStringLean> goneIds;
  // Example: with A and B listed, and B (with another time) and C stored, A is deleted, then C is
  // added and B modified.
  for (int index = list->GetCount() - 1; index >= 0; --index) {
    const CQelTypeLean* listed = list->GetAt(index);
    if (listed->GetReloadState() == CQelTypeLean::kReloadGone) {
      goneIds.push_back(listed->GetId());
    }
  }
  for (const CStringLean& id : goneIds) {
    sink->ExecuteCommand(
        std::make_unique<CDeleteQelTypeCommand>(strings.remove, list, nullptr, id, FALSE));
  }
  // Adds and modifies follow the store's order and come after every delete.
  for (CQelTypeLean* item : storedOfKind) {
    if (item->GetReloadState() == CQelTypeLean::kReloadNew) {
      sink->ExecuteCommand(
          std::make_unique<CAddQelTypeCommand>(strings.add, list, nullptr, item, FALSE, FALSE));
    } else if (item->GetReloadState() == CQelTypeLean::kReloadChanged) {
      sink->ExecuteCommand(std::make_unique<CModifyQelTypeCommand>(strings.modify, list, nullptr,
                                                                   item, FALSE, FALSE));
    }
  }
}

CStringLean CQelDevSettings::FormatRateTime(const FILETIME& time) const {
  // Only the marker bit changes; the rest of the user's time format is kept.
  DWORD flags = m_timeFormat;
  if (flags & kTimeNoMarkerFlag) {
    flags = (flags & ~kTimeNoMarkerFlag) | kTimeMarkerFlag;
  }
  // The hours of an exception hold in every season: read (and written) with the zone's
  // standard offset.
  SYSTEMTIME local{};
  FILETIME wallClock{};
  // If either conversion fails, this end's time text is empty.
  if (!FileTimeToStandardTime(time, local) || !SystemTimeToFileTime(&local, &wallClock)) {
    return CStringLean(u"");
  }
  return FormatTime(wallClock, true, false, flags);
}

void CQelDevSettings::DescribeRateConditions(CStringLean& out,
                                             const CHourlyRateExceptionLean* exception) const {
  out = CStringLean(u"");
  if (exception == nullptr) {
    return;
  }
  // The work-type lookup below needs the loaded list.
  AwaitReferenceData();
  const LONG firstDay = exception->GetWeekdayFrom();
  const LONG lastDay = exception->GetWeekdayTo();
  if (IsWeekday(firstDay) && IsWeekday(lastDay)) {
    // Example: days 0 to 4 give abbreviation 0, then " - ", then abbreviation 4. Equal days give a
    // single abbreviation.
    CStringLean days = m_dayAbbreviations[static_cast<std::size_t>(firstDay)];
    if (firstDay != lastDay) {
      days = days + CStringLean(kRangeSeparator) +
             m_dayAbbreviations[static_cast<std::size_t>(lastDay)];
    }
    AppendPart(out, days);
  }
  const FILETIME from = exception->GetTimeFrom();
  const FILETIME to = exception->GetTimeTo();
  if (!IsZero(from) && !IsZero(to)) {
    AppendPart(out, FormatRateTime(from) + CStringLean(kRangeSeparator) + FormatRateTime(to));
  }
  if (exception->GetHolidays()) {
    AppendPart(out, m_holidaysText);
  }
  const CStringLean workTypeNumber = exception->GetWorkTypeNumber();
  if (!workTypeNumber.IsNull() && !workTypeNumber.IsEmpty()) {
    // The number is normalised before the lookup, and an unknown id adds nothing.
    if (const CQelTypeLean* workType = m_workTypes->FindById(NormalizeWorkTypeId(workTypeNumber))) {
      CStringLean name;
      workType->GetDisplayName(name);
      AppendPart(out, name);
    }
  }
  for (int flag = 0; flag < 2; ++flag) {
    const int condition = exception->GetFlagCondition(flag);
    // Condition 1 appends the yes text, 0 the no text, and any other value nothing. For example,
    // flag 1 with condition 1 gives the second flag name, " = " and the yes text.
    if (condition == 0 || condition == 1) {
      CString flagName;
      GetFlagName(flagName, flag);
      AppendPart(out, qel::ToLean(flagName) + CStringLean(kEqualsText) +
                          (condition == 1 ? m_yesText : m_noText));
    }
  }
}
