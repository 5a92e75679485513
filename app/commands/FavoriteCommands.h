#pragma once
// The favourites' order and the undoable changes that keep it. A favourite's row in its tab
// lives in its start and end, which both hold the local time 1999-01-01 00:p:00 for row p;
// sorting the favourites by start therefore gives each tab's order. The positions are the
// minutes of one hour, so a tab holds at most 60 favourites: an add to a full tab, or a
// renumbering that would need position 60 or more, is refused and changes nothing.
//
// Favourites that another program stored may have gaps, ties or minutes past the hour: before
// an add or a delete (the changes that renumber) every row of the tab within the hour is first
// given its row as position, at once and outside the undo history, so that the order the user
// sees holds on every later read, also after the change is undone.
//
// Adding and deleting renumber the rows after the change, and the whole is one undo step: a
// composite of modify commands for the moved rows and the create or delete command itself,
// all on the favourites list and database, with no neighbour following (mode 2), the created
// favourite keeping its own times.

#include <memory>
#include <vector>

#include "wince/WinCETypes.h"

class CCompositeCommand;
class CJob;
class CJobDatabase;
class CJobLean;
class CJobListLean;

namespace qel {

inline constexpr int kMaxFavoritesPerTab = 60;

// Empties the favourites list (telling its observers) and destroys its favourites, then reads
// the database whole into it (with the database's lock) and sorts it by position.
void ReadFavorites(CJobListLean& favorites, CJobDatabase& database);

// Gives the favourite the start and end of row `position` (0 to 59).
void SetFavoritePosition(CJob& favorite, int position);

// Adds `favorite` at row insertRow of a tab with these rows (in row order; insertRow equal to
// the row count appends): the rows from insertRow on move one row down, the new favourite takes
// position insertRow and goes into the list before the favourite it displaces, or at the end.
// Described as "Créer une activité favorite". Null when the tab is full; the favourite is
// then destroyed.
std::unique_ptr<CCompositeCommand> MakeAddFavoriteCommand(CJobListLean* favorites,
                                                          CJobDatabase* database,
                                                          const std::vector<CJobLean*>& rows,
                                                          int insertRow,
                                                          std::unique_ptr<CJob> favorite);

// Deletes the favourite of row `row` of a tab with these rows; the later rows move one row up.
// Described as "Supprimer une activité favorite". Null for a row outside the tab, or when a
// later row would still need position 60 or more.
std::unique_ptr<CCompositeCommand> MakeDeleteFavoriteCommand(CJobListLean* favorites,
                                                             CJobDatabase* database,
                                                             const std::vector<CJobLean*>& rows,
                                                             int row);

}  // namespace qel
