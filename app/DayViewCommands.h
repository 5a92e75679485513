#pragma once
// The day view's commands that act on the shown day's rows: inserting, splitting, resuming,
// deleting, copying, pasting and replacing activities, updating an end time, toggling the two
// flags, choosing the hour-adjustment mode and fitting the columns, with the update handlers
// that enable them. The view registers them; its commands that open a dialog are
// CDayViewDialogCommands.
//
// Every change is made on a copy of a row's activity and handed to the document, which records
// it for undo; the rows then follow through the day list's notifications. The commands keep no
// state of their own, and without a document they do nothing.

#include <memory>

#include "wince/WinCETypes.h"

class CCmdUI;
class CJob;
class CQelDevView;

class CDayViewCommands {
 public:
  explicit CDayViewCommands(CQelDevView& view);

  void OnInsertActivity();
  void OnSplitActivity();
  void OnResumeActivity();
  void OnDeleteActivity();
  void OnCopyActivity();
  void OnPasteActivity();
  void OnReplaceActivity();
  void OnUpdateEndTime();
  void OnToggleFlag(UINT nID);
  void OnAdjustMode(UINT nID);
  void OnFitColumnWidths();

  void OnUpdateInsertActivity(CCmdUI* pCmdUI);
  void OnUpdateSplitActivity(CCmdUI* pCmdUI);
  void OnUpdateResumeActivity(CCmdUI* pCmdUI);
  void OnUpdateRowSelected(CCmdUI* pCmdUI);
  void OnUpdatePasteActivity(CCmdUI* pCmdUI);
  void OnUpdateReplaceActivity(CCmdUI* pCmdUI);
  void OnUpdateUpdateEndTime(CCmdUI* pCmdUI);
  void OnUpdateOneRowSelected(CCmdUI* pCmdUI);
  void OnUpdateFlag(CCmdUI* pCmdUI);

 private:
  // A copy of the row's activity (same id), or null without one.
  std::unique_ptr<CJob> CopyOfRow(int row) const;
  void ResumeRow(int row);
  void ResumeLastRowOfToday(int row);

  CQelDevView& m_view;
};
