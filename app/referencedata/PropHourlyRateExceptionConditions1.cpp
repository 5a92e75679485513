/*
 * The "Conditions 1" page of the hourly-rate exception sheet. OnInitDialog fills both weekday
 * lists, loads the first exception's weekdays, holidays and times, and ticks the master box when
 * any of them is set. Only after that does it connect the handlers and clear the changed flags, so
 * filling the page does not count as an edit. The handlers keep the first weekday no later than
 * the last, reparse the time edits into m_first and m_last, keep the master box in step, and
 * enable the controls to match. ApplyValues writes only the groups marked changed to every
 * exception of the sheet, so values that differ between exceptions survive in groups the user did
 * not touch.
 */
#include "app/referencedata/PropHourlyRateExceptionConditions1.h"

#include <QComboBox>
#include <QLineEdit>

#include "QelCommon/DateTimeLean.h"
#include "QelCommon/HourlyRateExceptionLean.h"
#include "app/QelDevSettings.h"
#include "app/dialogs/DialogTemplate.h"
#include "ui_PropHourlyRateExceptionConditions1.h"
#include "wince/Time.h"

namespace {

constexpr UINT kTabCaption = 132;   // "Conditions 1"
constexpr UINT kTitleCreate = 138;  // "Ajouter exception : cond. 1"
constexpr UINT kTitleModify = 135;  // "Modifier exception : cond. 1"
constexpr UINT kInvalid = 147;      // "Les paramètres sont invalides. ..."
// The weekday names are consecutive strings: day d (0 for Monday) is string 140 + d, so Sunday is
// 146.
constexpr UINT kMonday = 140;       // "Lu", then "Ma" ... "Di"
constexpr int kWeekdays = 7;
// List entries, not weekdays: entry 0 is the empty entry, so entry 1 is Monday and entry 5 is
// Friday.
constexpr int kMondayIndex = 1;
constexpr int kFridayIndex = 5;
constexpr WORD kTimeYear = 2000;

// A FILETIME with both halves zero is the stored value for "no time set".
bool IsZero(const FILETIME& time) { return time.dwHighDateTime == 0 && time.dwLowDateTime == 0; }

// The list entry of a stored weekday: the weekday plus 1, the empty entry for none.
int EntryOfWeekday(LONG weekday) { return weekday >= 0 && weekday < kWeekdays ? static_cast<int>(weekday) + 1 : 0; }

}  // namespace

CPropHourlyRateExceptionConditions1::CPropHourlyRateExceptionConditions1(int mode, CQelDevSettings* settings)
    : CPropHourlyRateExceptionPage(IDD, kTabCaption, kTitleCreate, kTitleModify, kHeaderStatic, mode, settings) {
  qel::RegisterDialogTemplate<Ui::PropHourlyRateExceptionConditions1>(IDD);
  OnCommand(kConditionsCheck, &CPropHourlyRateExceptionConditions1::OnConditionsClicked);
  // The holidays box is stored with the weekdays, so a click on it marks the weekdays group as
  // changed.
  OnCommand(kHolidaysCheck, [this] { m_bWeekdaysChanged = true; });
}

BOOL CPropHourlyRateExceptionConditions1::OnInitDialog() {
  CPropHourlyRateExceptionPage::OnInitDialog();
  for (int id : {kFirstWeekdayList, kLastWeekdayList}) {
    if (auto* list = qobject_cast<QComboBox*>(GetDlgItemWidget(id))) {
      // Entry 0 stays empty for "no weekday", which makes each entry's index the stored weekday
      // plus 1.
      list->addItem(QString());
      for (int day = 0; day < kWeekdays; ++day) {
        CString name;
        name.LoadString(kMonday + static_cast<UINT>(day));
        list->addItem(name.ToQString());
      }
    }
  }
  // When several exceptions are edited, only the first one fills the page.
  if (const CHourlyRateExceptionLean* exception = FirstException()) {
    const int first = EntryOfWeekday(exception->GetWeekdayFrom());
    const int last = EntryOfWeekday(exception->GetWeekdayTo());
    SelectWeekdayIndex(kFirstWeekdayList, first);
    SelectWeekdayIndex(kLastWeekdayList, last);
    // One weekday end alone does not tick the box; both ends must be set.
    if (first > 0 && last > 0) {
      CheckDlgButton(kConditionsCheck, 1);
    }
    if (exception->GetHolidays()) {
      CheckDlgButton(kHolidaysCheck, 1);
      CheckDlgButton(kConditionsCheck, 1);
    }
    const FILETIME from = exception->GetTimeFrom();
    const FILETIME to = exception->GetTimeTo();
    // A range with only one end set shows that end and leaves the other edit empty. It still ticks
    // the box.
    if ((!IsZero(from) || !IsZero(to)) && m_pSettings != nullptr) {
      SetDlgItemText(kFirstTimeEdit, IsZero(from) ? u"" : m_pSettings->FormatRateTime(from).GetBuffer());
      SetDlgItemText(kLastTimeEdit, IsZero(to) ? u"" : m_pSettings->FormatRateTime(to).GetBuffer());
      CheckDlgButton(kConditionsCheck, 1);
    }
  }
  if (auto* list = qobject_cast<QComboBox*>(GetDlgItemWidget(kFirstWeekdayList))) {
    QObject::connect(list, &QComboBox::activated, list, [this] { OnFirstWeekdayChosen(); });
  }
  if (auto* list = qobject_cast<QComboBox*>(GetDlgItemWidget(kLastWeekdayList))) {
    QObject::connect(list, &QComboBox::activated, list, [this] { OnLastWeekdayChosen(); });
  }
  // The textChanged handlers are connected only after the stored times were put into the edits, so
  // filling the page does not set m_bHoursChanged.
  for (int id : {kFirstTimeEdit, kLastTimeEdit}) {
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItemWidget(id))) {
      QObject::connect(edit, &QLineEdit::textChanged, edit, [this] { OnTimeChanged(); });
    }
  }
  // Reads the times just shown into m_first and m_last, so UpdateConditionsCheck and ApplyValues
  // see them even if the user never edits a time.
  ParseHours();
  UpdateEnabledControls();
  // The page starts unchanged: ApplyValues then writes nothing for groups the user leaves alone,
  // except when the master box is unticked.
  m_bWeekdaysChanged = false;
  m_bHoursChanged = false;
  return TRUE;
}

int CPropHourlyRateExceptionConditions1::WeekdayIndex(int listId) const {
  const auto* list = qobject_cast<const QComboBox*>(GetDlgItemWidget(listId));
  // -1 when the control is not a combo box; callers treat it like the empty entry, since both are
  // <= 0.
  return list != nullptr ? list->currentIndex() : -1;
}

void CPropHourlyRateExceptionConditions1::SelectWeekdayIndex(int listId, int index) {
  if (auto* list = qobject_cast<QComboBox*>(GetDlgItemWidget(listId))) {
    list->setCurrentIndex(index);
  }
}

void CPropHourlyRateExceptionConditions1::OnConditionsClicked() {
  // A click that switches the conditions on (or off) with no weekday chosen offers the working
  // week.
  if (WeekdayIndex(kFirstWeekdayList) <= 0) {
    // Entries 1 and 5 select Monday to Friday, and the group is marked changed so that ApplyValues
    // stores them.
    SelectWeekdayIndex(kFirstWeekdayList, kMondayIndex);
    SelectWeekdayIndex(kLastWeekdayList, kFridayIndex);
    m_bWeekdaysChanged = true;
  }
  UpdateEnabledControls();
}

void CPropHourlyRateExceptionConditions1::OnFirstWeekdayChosen() {
  const int first = WeekdayIndex(kFirstWeekdayList);
  const int last = WeekdayIndex(kLastWeekdayList);
  // If Thursday (4) is chosen while the last day is Tuesday (2), the last day moves to Thursday.
  // Emptying the first day empties the last day too and unticks the holidays box, because holidays
  // are only kept with both weekdays.
  if (first > 0 && (last <= 0 || last < first)) {
    SelectWeekdayIndex(kLastWeekdayList, first);
  } else if (first <= 0 && last > 0) {
    SelectWeekdayIndex(kLastWeekdayList, 0);
    CheckDlgButton(kHolidaysCheck, 0);
  }
  m_bWeekdaysChanged = true;
  UpdateConditionsCheck();
  UpdateEnabledControls();
}

void CPropHourlyRateExceptionConditions1::OnLastWeekdayChosen() {
  const int first = WeekdayIndex(kFirstWeekdayList);
  const int last = WeekdayIndex(kLastWeekdayList);
  // The mirror of the first list: if Monday (1) is chosen while the first day is Wednesday (3),
  // the first day moves back to Monday.
  if (last > 0 && (first <= 0 || first > last)) {
    SelectWeekdayIndex(kFirstWeekdayList, last);
  } else if (last <= 0 && first > 0) {
    SelectWeekdayIndex(kFirstWeekdayList, 0);
    CheckDlgButton(kHolidaysCheck, 0);
  }
  m_bWeekdaysChanged = true;
  UpdateConditionsCheck();
  UpdateEnabledControls();
}

// Each keystroke reparses both edits, so m_first and m_last always match the edits' current text.
void CPropHourlyRateExceptionConditions1::OnTimeChanged() {
  m_bHoursChanged = true;
  ParseHours();
  UpdateConditionsCheck();
  UpdateEnabledControls();
}

void CPropHourlyRateExceptionConditions1::ParseHours() {
  CString text;
  GetDlgItemText(kFirstTimeEdit, text);
  m_first = ReadTime(text);
  GetDlgItemText(kLastTimeEdit, text);
  m_last = ReadTime(text);
}

CPropHourlyRateExceptionConditions1::TimeEntry CPropHourlyRateExceptionConditions1::ReadTime(const CString& text) {
  TimeEntry entry;
  CString trimmed = text;
  trimmed.Trim();
  // A text that is empty after trimming and normalizing returns the default entry: empty, valid,
  // and time 0.
  const CStringLean normalized = NormalizeTimeEntry(CStringLean(trimmed.GetString()));
  if (normalized.GetLength() == 0) {
    return entry;
  }
  entry.empty = false;
  int hour = 0;
  int minute = 0;
  int second = 0;
  SYSTEMTIME local{};
  // Text that ParseTime cannot read, or a time it rejects, marks the entry invalid and skips the
  // conversion.
  entry.invalid = !ParseTime(normalized, hour, minute, second);
  if (!entry.invalid) {
    // Only the time of day matters; the date is always 2000-01-01, so equal hours always give the
    // same stored value.
    local.wYear = kTimeYear;
    local.wMonth = 1;
    local.wDay = 1;
    local.wHour = static_cast<WORD>(hour);
    local.wMinute = static_cast<WORD>(minute);
    local.wSecond = static_cast<WORD>(second);
    // The hours hold in every season: written (and shown) with the zone's standard offset.
    entry.invalid = !StandardTimeToFileTime(local, entry.time);
  }
  if (entry.invalid) {
    // An invalid entry keeps time 0, so a partly converted value is never kept.
    entry.time = FILETIME{};
  }
  return entry;
}

void CPropHourlyRateExceptionConditions1::UpdateConditionsCheck() {
  // The box should be ticked exactly while something is chosen. Clearing both weekdays and both
  // times, with holidays unticked, unticks it.
  const bool wanted = WeekdayIndex(kFirstWeekdayList) > 0 || WeekdayIndex(kLastWeekdayList) > 0 || !m_first.empty ||
                      !m_last.empty || IsDlgButtonChecked(kHolidaysCheck) != 0;
  // CheckDlgButton is called only when the state actually differs from the wanted one.
  if ((IsDlgButtonChecked(kConditionsCheck) != 0) != wanted) {
    CheckDlgButton(kConditionsCheck, wanted ? 1 : 0);
  }
}

void CPropHourlyRateExceptionConditions1::UpdateEnabledControls() {
  const bool on = IsDlgButtonChecked(kConditionsCheck) != 0;
  for (int id : {kFirstWeekdayList, kLastWeekdayList, kFirstTimeEdit, kLastTimeEdit}) {
    if (CWnd* control = GetDlgItem(id)) {
      control->EnableWindow(on ? TRUE : FALSE);
    }
  }
  if (CWnd* holidays = GetDlgItem(kHolidaysCheck)) {
    // The holidays box is enabled only while the master box is ticked and both weekdays are
    // chosen.
    holidays->EnableWindow(on && WeekdayIndex(kFirstWeekdayList) > 0 && WeekdayIndex(kLastWeekdayList) > 0);
  }
}

UINT CPropHourlyRateExceptionConditions1::ApplyValues() {
  const bool on = IsDlgButtonChecked(kConditionsCheck) != 0;
  // Entry index minus 1: the empty entry gives -1 (no weekday) and Monday gives 0.
  const LONG first = WeekdayIndex(kFirstWeekdayList) - 1;
  const LONG last = WeekdayIndex(kLastWeekdayList) - 1;
  const bool holidays = first >= 0 && last >= 0 && IsDlgButtonChecked(kHolidaysCheck) != 0;
  // A range needs both ends; both empty removes it.
  const bool hoursInvalid = m_first.invalid || m_last.invalid || m_first.empty != m_last.empty;
  UINT error = 0;
  // Every exception of the sheet gets the same values.
  for (int index = 0; index < ExceptionCount(); ++index) {
    CHourlyRateExceptionLean* exception = ExceptionAt(index);
    if (exception == nullptr) {
      continue;
    }
    // An unticked box clears every condition of the page on every exception, whether or not a
    // group was marked changed.
    if (!on) {
      exception->SetWeekdayFrom(-1);
      exception->SetWeekdayTo(-1);
      exception->SetHolidays(false);
      exception->SetTimeFrom(FILETIME{});
      exception->SetTimeTo(FILETIME{});
      continue;
    }
    if (m_bWeekdaysChanged) {
      exception->SetWeekdayFrom(first);
      exception->SetWeekdayTo(last);
      exception->SetHolidays(holidays);
    }
    // Invalid hours leave the stored times as they are and return 147. Changed weekdays are still
    // written, because the loop goes on.
    if (m_bHoursChanged && hoursInvalid) {
      error = kInvalid;
    } else if (m_bHoursChanged) {
      exception->SetTimeFrom(m_first.time);
      exception->SetTimeTo(m_last.time);
    }
  }
  return error;
}
