#pragma once
// The document's commands that run a dialog or a property sheet and act on its result: a new
// activity from a favourite and the favourites' management (the favourites dialog), the new-day
// calendar, the diagnostics and the options sheets, and the activity sheet on an activity of the
// day. The document registers them with its own commands and offers EditActivity and
// EditNewActivity to the views.
//
// The sheet edits a copy of the activity; only a copy that the sheet changed goes back, as one
// modify command whose neighbours follow unless the hour-adjustment mode is "inactive".

#include "wince/WinCETypes.h"

class CQelDevDoc;
class CWnd;

class CDocDialogCommands {
 public:
  explicit CDocDialogCommands(CQelDevDoc& document);

  // Runs the activity sheet on a copy of the day's activity at the index; TRUE when the changed
  // copy was handed to the document.
  BOOL EditActivity(int index, CWnd* parent);
  // Offers the newly added activity at the index (-1: the last) in the activity sheet, when the
  // settings ask for it (AutoEditActivity).
  void EditNewActivity(int index);

  // A new activity from a favourite picked in the favourites dialog.
  void OnNewFavoriteActivity();
  void OnManageFavorites();
  // Loads the day picked in the calendar.
  void OnNewDay();
  // After the diagnostics sheet, a changed activities database reloads the shown day and a
  // changed favourites database marks the favourites stale.
  void OnDiagnostics();
  // After the options sheet, closed with OK or Cancel (its pages store most choices at once),
  // the views hear what changed and the toolbar follows the icon size.
  void OnOptions();

 private:
  // Reads the favourites again when they were marked stale.
  void ReadFavoritesIfStale();

  CQelDevDoc& m_document;
};
