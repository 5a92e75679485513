#include "wince/TimeZone.h"

#include <QDateTime>
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "wince/TestClock.h"
#include "wince/Time.h"

namespace qel {
namespace {

struct ZoneCache {
  std::mutex mutex;
  bool filled = false;
  std::optional<std::string> tz;  // the TZ value the zone was read for; none when unset
  QTimeZone zone;
  bool known = false;
};

ZoneCache& Cache() {
  static ZoneCache cache;
  return cache;
}

std::optional<std::string> CurrentTzVariable() {
  const char* value = std::getenv("TZ");
  return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

QDateTime UtcDateTime(ULONGLONG utcTicks) {
  // Any 64-bit count (a record of another program may hold any): the distance from 1970 is taken
  // without a signed overflow, and its milliseconds, truncated towards 1970, always fit.
  const auto milliseconds = [](ULONGLONG ticks) { return static_cast<LONGLONG>(ticks / kTicksPerMillisecond); };
  const LONGLONG sinceUnix = utcTicks >= kUnixEpochTicks ? milliseconds(utcTicks - kUnixEpochTicks)
                                                         : -milliseconds(kUnixEpochTicks - utcTicks);
  return QDateTime::fromMSecsSinceEpoch(sinceUnix, Qt::UTC);
}

QTimeZone SessionTimeZone() {
  ZoneCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  const std::optional<std::string> tz = CurrentTzVariable();
  if (!cache.filled || cache.tz != tz) {
    cache.zone = QTimeZone::systemTimeZone();
    cache.known = cache.zone.isValid();
    if (!cache.known) {
      cache.zone = QTimeZone(QByteArrayLiteral("UTC"));
    }
    cache.tz = tz;
    cache.filled = true;
  }
  return cache.zone;
}

bool IsSessionTimeZoneKnown() {
  SessionTimeZone();
  ZoneCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  return cache.known;
}

int UtcOffsetSecondsAt(ULONGLONG utcTicks) {
  return SessionTimeZone().offsetFromUtc(UtcDateTime(utcTicks));
}

int DaylightSavingSecondsAt(ULONGLONG utcTicks) {
  return SessionTimeZone().daylightTimeOffset(UtcDateTime(utcTicks));
}

ULONGLONG LocalTicksToUtcTicks(ULONGLONG localTicks) {
  // The offsets a day before and a day after bracket every change near the time: the moment is
  // the local time less whichever of them is in effect at the moment it gives.
  const ULONGLONG margin = std::min(localTicks, kTicksPerDay);
  const int before = UtcOffsetSecondsAt(localTicks - margin);
  const int after = UtcOffsetSecondsAt(localTicks + kTicksPerDay);
  const auto momentWith = [localTicks](int offsetSeconds) {
    return localTicks - static_cast<ULONGLONG>(static_cast<LONGLONG>(offsetSeconds) *
                                               static_cast<LONGLONG>(kTicksPerSecond));
  };
  if (UtcOffsetSecondsAt(momentWith(before)) == before) {
    return momentWith(before);  // also the first moment of a repeated time
  }
  if (UtcOffsetSecondsAt(momentWith(after)) == after) {
    return momentWith(after);
  }
  return momentWith(before);  // a skipped time
}

}  // namespace qel

namespace {

// The year's two changes of offset: daylight saving starts at the first change that raises the
// offset and ends at the first one that lowers it. Deciding by the offsets rather than by the
// database's daylight flag also describes zones whose database entry keeps "negative" daylight
// saving in winter the way the device does (summer as daylight saving).
struct YearRules {
  QTimeZone::OffsetData daylightStart;
  QTimeZone::OffsetData standardStart;
  int offsetBeforeDaylight = 0;  // the standard offset
  int offsetBeforeStandard = 0;  // the daylight offset
};

std::optional<YearRules> FindYearRules(const QTimeZone& zone, int year) {
  const QDateTime from(QDate(year, 1, 1), QTime(0, 0), zone);
  const QDateTime to(QDate(year + 1, 1, 1), QTime(0, 0), zone);
  std::optional<YearRules> rules;
  bool haveDaylight = false;
  bool haveStandard = false;
  YearRules found;
  for (const QTimeZone::OffsetData& change : zone.transitions(from, to)) {
    const int before = zone.offsetFromUtc(change.atUtc.addSecs(-1));
    if (change.offsetFromUtc > before && !haveDaylight) {
      found.daylightStart = change;
      found.offsetBeforeDaylight = before;
      haveDaylight = true;
    } else if (change.offsetFromUtc < before && !haveStandard) {
      found.standardStart = change;
      found.offsetBeforeStandard = before;
      haveStandard = true;
    }
  }
  if (haveDaylight && haveStandard) {
    rules = found;
  }
  return rules;
}

// A change of offset as the device's rule: month, weekday, week of the month (5 = last) and the
// time of day in the local time before the change.
SYSTEMTIME RuleOfChange(const QDateTime& atUtc, int offsetBefore) {
  const QDateTime local = atUtc.addSecs(offsetBefore);  // still UTC-specified: read its fields
  const QDate date = local.date();
  const QTime time = local.time();
  SYSTEMTIME rule{};
  rule.wMonth = static_cast<WORD>(date.month());
  rule.wDayOfWeek = static_cast<WORD>(date.dayOfWeek() % 7);  // Qt: Monday 1 .. Sunday 7
  rule.wDay = static_cast<WORD>(date.day() + 7 > date.daysInMonth() ? 5 : (date.day() - 1) / 7 + 1);
  rule.wHour = static_cast<WORD>(time.hour());
  rule.wMinute = static_cast<WORD>(time.minute());
  rule.wSecond = static_cast<WORD>(time.second());
  return rule;
}

void CopyName(WCHAR (&target)[32], const QString& name) {
  const auto length = std::min<qsizetype>(name.size(), 31);
  std::copy_n(reinterpret_cast<const WCHAR*>(name.constData()), length, target);
  target[length] = 0;
}

}  // namespace

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION information) {
  if (!information) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return TIME_ZONE_ID_INVALID;
  }
  *information = TIME_ZONE_INFORMATION{};
  const QTimeZone zone = qel::SessionTimeZone();
  const QDateTime now = qel::UtcDateTime(qel::UtcNowTicks());
  const int offsetNow = zone.offsetFromUtc(now);
  const int localYear = now.addSecs(offsetNow).date().year();
  const std::optional<YearRules> rules = FindYearRules(zone, localYear);
  if (!rules) {
    information->Bias = -offsetNow / 60;
    CopyName(information->StandardName, zone.abbreviation(now));
    return TIME_ZONE_ID_UNKNOWN;
  }
  const int standardOffset = rules->offsetBeforeDaylight;
  const int daylightOffset = rules->daylightStart.offsetFromUtc;
  information->Bias = -standardOffset / 60;
  information->StandardBias = 0;
  information->DaylightBias = -(daylightOffset - standardOffset) / 60;
  information->DaylightDate = RuleOfChange(rules->daylightStart.atUtc, standardOffset);
  information->StandardDate = RuleOfChange(rules->standardStart.atUtc, rules->offsetBeforeStandard);
  CopyName(information->StandardName, rules->standardStart.abbreviation);
  CopyName(information->DaylightName, rules->daylightStart.abbreviation);
  return offsetNow > standardOffset ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}
