#pragma once
// The day view's commands that open a dialog: the selected activity's property sheet (also on a
// double tap on a row), the column chooser, and the management dialogs of activity types,
// projects, persons and hourly rates. The view registers them and hands its list's
// notifications here.
//
// The sheet edits a copy of the activity; only a copy that the sheet changed goes to the
// document, as one modify command whose neighbours follow unless the hour-adjustment mode is
// "inactive". Without a document the commands that hand changes to it do nothing.

#include "framework/CommonControls.h"
#include "wince/WinCETypes.h"

class CQelDevView;

class CDayViewDialogCommands {
 public:
  static constexpr UINT kIdChooseColumns = 32800;
  static constexpr UINT kIdManageWorkTypes = 32853;
  static constexpr UINT kIdManageProjects = 32851;
  static constexpr UINT kIdManagePersons = 32852;
  static constexpr UINT kIdManageHourlyRates = 32900;

  explicit CDayViewDialogCommands(CQelDevView& view);

  void OnProperties();
  void OnChooseColumns();
  // The management dialogs, with the document as command sink; nothing without a document.
  void OnManageWorkTypes();
  void OnManageProjects();
  void OnManagePersons();
  void OnManageHourlyRates();
  // A notification of the view's list: a double tap on a row opens its properties; TRUE when
  // the notification was handled.
  BOOL OnListNotify(const NMHDR& header);

 private:
  CQelDevView& m_view;
};
