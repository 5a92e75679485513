#pragma once
// Local wall-clock times as the FILETIMEs the activities store, and back as text, for the
// tests of commands and of the document.

#include <ctime>
#include <string>

#include "wince/WinCETypes.h"

namespace qel::test {

// The C library's fields of a local wall-clock time, tm_isdst -1 (the zone's rules decide).
struct tm WallClockFields(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// The moment of a local wall-clock time in seconds since 1970, by the C library (mktime).
std::time_t LocalSeconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// A local wall-clock time (by the zone's rules of its own date) as the UTC FILETIME an activity
// stores.
FILETIME LocalTime(WORD year, WORD month, WORD day, WORD hour, WORD minute = 0, WORD second = 0);

// Local midnight of the day written as a FILETIME without conversion: an activity's day.
FILETIME LocalDay(WORD year, WORD month, WORD day);

// "MM-DD HH:MM:SS" of a UTC FILETIME in its true local time; "running" for 0.
std::string LocalClock(const FILETIME& utc);

}  // namespace qel::test
