#include "app/commands/FavoriteCommands.h"

#include <algorithm>
#include <ctime>

#include "QelCommon/Job.h"
#include "QelCommon/JobListLean.h"
#include "QelDevCommon/JobDatabase.h"
#include "app/commands/CompositeCommand.h"
#include "app/commands/CreateActivityCommand.h"
#include "app/commands/DeleteActivityCommand.h"
#include "app/commands/ModifyActivityCommand.h"
#include "wince/CrtTime.h"
#include "wince/Time.h"

namespace {

constexpr UINT kAddDescription = 65134;     // "Créer une activité favorite"
constexpr UINT kDeleteDescription = 65136;  // "Supprimer une activité favorite"
// No neighbour follows a favourite.
constexpr int kModeNone = 2;

// A modify command giving the row's favourite the position.
std::unique_ptr<CCommand> MoveTo(CJobListLean* favorites, CJobDatabase* database,
                                 const CJobLean& favorite, int position) {
  auto moved = std::make_unique<CJob>(favorite, false);
  qel::SetFavoritePosition(*moved, position);
  return std::make_unique<CModifyActivityCommand>(favorites, database, moved.release(), TRUE,
                                                  TRUE, FALSE);
}

// The favourite's start and end are those of row `position`.
bool HoldsPosition(const CJobLean& favorite, int position) {
  CJob placed(favorite, false);
  qel::SetFavoritePosition(placed, position);
  const FILETIME start = favorite.GetStart();
  const FILETIME end = favorite.GetEnd();
  const FILETIME placedStart = placed.GetStart();
  const FILETIME placedEnd = placed.GetEnd();
  return CompareFileTime(&start, &placedStart) == 0 && CompareFileTime(&end, &placedEnd) == 0;
}

// Gives each row of the tab within the hour its row as position where it holds another (a gap,
// a tie, a minute past the hour that another program stored), written at once and kept out of
// the undo history: the rows stay in the order the user sees, and the add or delete built on
// them, and its undo, keep that order on every later read. Rows past the hour stay as stored.
void NumberRowsInOrder(CJobListLean* favorites, CJobDatabase* database, const std::vector<CJobLean*>& rows) {
  const int count = std::min(static_cast<int>(rows.size()), qel::kMaxFavoritesPerTab);
  for (int row = 0; row < count; ++row) {
    if (!HoldsPosition(*rows[static_cast<std::size_t>(row)], row)) {
      MoveTo(favorites, database, *rows[static_cast<std::size_t>(row)], row)->Execute();
    }
  }
}

}  // namespace

namespace qel {

void ReadFavorites(CJobListLean& favorites, CJobDatabase& database) {
  std::vector<std::unique_ptr<CJobLean>> old;
  for (int index = 0; index < favorites.GetCount(); ++index) {
    old.emplace_back(favorites.GetAt(index));
  }
  // The list never deletes its records: they go once it has let them go.
  favorites.RemoveAll(true);
  old.clear();
  database.Read(&favorites, true);
  favorites.SortByTime();
}

void SetFavoritePosition(CJob& favorite, int position) {
  // The local time of that day of the year 1999, by that day's rules: the positions of
  // favourites written in summer and in winter sort alike.
  std::tm local{};
  local.tm_year = 1999 - 1900;
  local.tm_mon = 0;
  local.tm_mday = 1;
  local.tm_min = position;
  local.tm_isdst = -1;
  const __time64_t time = _mktime64(&local);
  favorite.SetStartTime(time);
  favorite.SetEndTime(time);
}

std::unique_ptr<CCompositeCommand> MakeAddFavoriteCommand(CJobListLean* favorites,
                                                          CJobDatabase* database,
                                                          const std::vector<CJobLean*>& rows,
                                                          int insertRow,
                                                          std::unique_ptr<CJob> favorite) {
  const int count = static_cast<int>(rows.size());
  if (favorites == nullptr || !favorite || count >= kMaxFavoritesPerTab || insertRow < 0 ||
      insertRow > count) {
    return nullptr;
  }
  NumberRowsInOrder(favorites, database, rows);
  auto composite = std::make_unique<CCompositeCommand>(CStringLean(nullptr, kAddDescription));
  for (int row = count - 1; row >= insertRow; --row) {
    composite->Add(MoveTo(favorites, database, *rows[static_cast<std::size_t>(row)], row + 1));
  }
  const int listIndex =
      insertRow < count ? favorites->IndexOf(rows[static_cast<std::size_t>(insertRow)]) : -1;
  SetFavoritePosition(*favorite, insertRow);
  const FILETIME localDay = favorite->GetLocalDay();
  composite->Add(std::make_unique<CCreateActivityCommand>(favorites, database, favorite.release(),
                                                          listIndex, kModeNone, TRUE, TRUE, FALSE,
                                                          localDay, TRUE));
  return composite;
}

std::unique_ptr<CCompositeCommand> MakeDeleteFavoriteCommand(CJobListLean* favorites,
                                                             CJobDatabase* database,
                                                             const std::vector<CJobLean*>& rows,
                                                             int row) {
  const int count = static_cast<int>(rows.size());
  // The last row moves up to position count - 2 unless it is the one deleted.
  const bool renumbers = row < count - 1;
  if (favorites == nullptr || row < 0 || row >= count ||
      (renumbers && count - 2 >= kMaxFavoritesPerTab)) {
    return nullptr;
  }
  NumberRowsInOrder(favorites, database, rows);
  auto composite = std::make_unique<CCompositeCommand>(CStringLean(nullptr, kDeleteDescription));
  composite->Add(std::make_unique<CDeleteActivityCommand>(
      favorites, database, rows[static_cast<std::size_t>(row)]->GetId().GetBuffer(), kModeNone,
      TRUE));
  for (int later = row + 1; later < count; ++later) {
    composite->Add(MoveTo(favorites, database, *rows[static_cast<std::size_t>(later)], later - 1));
  }
  return composite;
}

}  // namespace qel
