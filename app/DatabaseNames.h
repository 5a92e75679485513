#pragma once
// The names of the program's databases and of its document's named mutex. Each database object
// also takes a named mutex of its database's name, so every name here is a mutex's name too.

#include "wince/WinCETypes.h"

inline constexpr WCHAR kDocumentMutexName[] = u"QelDevDoc";
inline constexpr WCHAR kJobDatabaseName[] = u"QelDevJobs";
inline constexpr WCHAR kFavoritesDatabaseName[] = u"QelDevFavJobs";
inline constexpr WCHAR kTypeDatabaseName[] = u"QelDevTypes";
