#pragma once
// Texts derived from an activity: the title shown in lists, the persons column, the separator
// line among favourites, and the placeholders that a favourite's title and comment may hold and
// that are filled in when a new activity is started from the favourite:
//   "<Date>"            today's date in the date style of the settings
//   "<DayName>"         today's weekday, full name
//   "<MonthName>"       today's month, full name
//   "<Year>"            today's year, four digits
//   "<ProjectName>"     the long name of the activity's project
//   "<WorkTypeName>"    the name of the activity's type
//   "<SystemLoginName>" the device owner's name (HKEY_CURRENT_USER "\ControlPanel\Owner",
//                       value "Owner")
// Today is the current time formatted as local time.

#include "QelCommon/JobLean.h"
#include "QelCommon/StringLean.h"
#include "wince/WinCETypes.h"

class CQelTypeListLean;

// The title of a separator favourite. It is stored in favourites, so it never changes.
inline constexpr WCHAR kSeparatorJobTitle[] = u"{5C2E8A41-7D3B-4F96-A0E5-9B18C6D4F273}";
// The id of the default favourite category ("Activités favorites"): favourites carry it in
// their category text, so it never changes either.
inline constexpr WCHAR kDefaultFavoriteCategoryId[] = u"{8B3D5F27-1C6A-4E90-B4D2-7A95E0C3F618}";

// True when the title is the separator marker exactly.
bool IsSeparatorJob(const CJobLean& job);

// The title; for an activity without a title, the comment's first line.
CStringLean GetDisplayTitle(const CJobLean& job);

// The persons' display names in the activity's order, joined by "; "; a person the list does
// not hold reads "<inconnu> (ID = '<id as stored>')". No persons give an empty text.
CStringLean FormatPersons(const CJobLean& job, const CQelTypeListLean* persons);

// Replaces the placeholders in the text, one kind after the other in the order listed above;
// each works on the result of the one before. An empty text stays as it is. The project and the
// activity type are looked up in the lists by the activity's ids (short ids with their kind
// prefix); one that cannot be found, or a list that is missing, gives an empty text.
void ExpandPlaceholders(const CJobLean& job, CStringLean& text, int dateStyle,
                        const CStringLean& separator, const CQelTypeListLean* workTypes,
                        const CQelTypeListLean* projects);

// Expands the placeholders of the title and then of the comment (each only when it is not
// empty) and trims blanks, tabs and line breaks from both ends. The texts are written straight
// into the activity: it is neither stamped nor marked modified, and its listener hears nothing.
void ExpandJobTexts(CJobLean& job, int dateStyle, const CStringLean& separator,
                    const CQelTypeListLean* workTypes, const CQelTypeListLean* projects);
