#pragma once
// The base of the dialogs that manage one flat list of reference data (the persons, the
// activity types): the items of one of the settings' lists as rows of a report list, with
// add, edit (one or several items at once), delete, show or hide invisible items, column
// choice and width fitting. The dialog never changes the list itself: every change goes to
// the command sink as an undoable command, and the rows follow the list through its
// notifications, whoever changed it. The rows, their columns and commands are the shared
// CQelTypeRows.
//
// The same dialog is a picker: given a selection list, in check-box mode (flag 2) the user
// checks any number of rows, otherwise selects rows; OK rewrites the selection list with the
// checked rows, else with the first selected row. The selection list must not own its items
// (they are the model list's); an item deleted from the model list while the dialog runs
// leaves the selection list as well.
//
// A subclass's constructor sets the header title, the label text, and through Rows() the model
// list, the sort callback, the fixed sort column id, the column set and the five descriptions.

#include "QelCommon/ListLeanObserver.h"
#include "QelCommon/StringLean.h"
#include "app/QelDevDlgBase.h"
#include "app/controls/ListCtrlOwner.h"
#include "app/controls/QelDevListCtrl.h"
#include "app/referencedata/QelTypeRows.h"
#include "app/referencedata/QelTypeRowsOwner.h"
#include "framework/CommonControls.h"

class CCommandSink;
class CListColumn;
class CListColumnArray;
class CQelDevSettings;
class CQelTypeLean;
class CQelTypeListLean;

class CDlgModTypeList : public CQelDevDlgBase,
                        public CListLeanObserver,
                        public CListCtrlOwner,
                        public CQelTypeRowsOwner {
 public:
  static constexpr UINT IDD = 150;
  static constexpr UINT kMenuBarId = 1145;
  static constexpr UINT kToolbarId = 2000;
  // The commands and controls are CQelTypeRowsOwner's, shared with the list-and-tree dialogs.

  // keyName: the dialog's key below SOFTWARE\Quellorax\QelDev (HKEY_LOCAL_MACHINE). The
  // selection list stays the caller's and may be null.
  CDlgModTypeList(CCommandSink* sink, CQelDevSettings* settings, LPCWSTR keyName, DWORD flags,
                  CQelTypeListLean* selection, CWnd* parent);
  ~CDlgModTypeList() override;

  // The list keeps its template offsets and fills the rest above the buttons.
  void ResizeControls(int cx, int cy) override;
  // "Supprimer" follows CanDelete; "Afficher les éléments invisibles" is checked while
  // invisible items are shown.
  void GetCommandState(UINT nID, BOOL& bEnabled, BOOL& bChecked) override;

  // CQelTypeRowsOwner: CreateItem, EditNewItems and EditItems are the subclass's.
  void UpdateRow(int row, CQelTypeLean* item) override;
  BOOL IncludeItem(CQelTypeLean* item) override;
  void RememberSelection() override;
  // Whether the selected rows may be deleted.
  virtual BOOL CanDelete();

  // The text of a common column written into the cell (TRUE), or FALSE for another column.
  BOOL GetCommonColumnText(const CListColumn* column, int row, int subItem, const CQelTypeLean* item);
  // Compares by the sort column when it is a common column or the check column; 0 otherwise.
  // The result is for ascending order.
  static int CompareCommonColumns(const CQelTypeLean* item1, const CQelTypeLean* item2, CDlgModTypeList* dialog);

  // The image choice of the toolbar (resource 2000) by screen density, icon size and style.
  void ChooseToolbarBitmaps(BOOL highDpi, BOOL largeIcons, BOOL dark);

  CQelTypeRows& Rows() { return m_rows; }
  CQelDevListCtrl& GetListCtrl() { return m_list; }
  CListColumnArray* GetColumns() const { return m_rows.GetColumns(); }
  BOOL IsCheckBoxMode() const { return m_rows.IsCheckBoxMode(); }
  BOOL IsShowingHidden() const { return m_rows.IsShowingHidden(); }
  const CStringLean& GetKeyPath() const { return m_rows.GetKeyPath(); }
  // The item of a row, or null.
  CQelTypeLean* GetRowItem(int row) const { return m_rows.GetRowItem(row); }
  // The row whose item has the id, or -1.
  int FindRowById(const CStringLean& id) const { return m_rows.FindRowById(id); }

  // CListLeanObserver: the rows follow the model list.
  void OnItemInserted(void* item, int index, CPtrListLean* list) override;
  void OnItemReplaced(void* item, int index, CPtrListLean* list) override;
  void OnItemRemoved(void* item, int index, CPtrListLean* list) override;
  void OnAllRemoved(CPtrListLean* list) override;
  void OnBeginUpdate(int hint, CPtrListLean* list) override;
  void OnEndUpdate(int hint, CPtrListLean* list) override;
  void OnItemChanged(void* item, int index, CPtrListLean* list) override;

  // CListCtrlOwner.
  void GetItemColors(int nRow, BOOL bSelected, COLORREF& crBackground, COLORREF& crText) override;
  void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags, CQelDevListCtrl* pListCtrl) override;
  BOOL DrawCellText(int nRow, int nColumn, QPainter* pDC, const RECT& rcText, const CString& strText) override;
  // The context menu ("ManageQelTypes") on a row.
  void OnTapAndHold(int x, int y, int nRow) override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnDestroy() override;

  void OnAdd();
  void OnDelete();
  void OnProperties();
  void OnShowHidden();
  void OnChooseColumns();

  // Set by the subclass.
  CString m_strLabel;

 private:
  void Fill(bool preselect);

  CQelDevListCtrl m_list;
  CQelTypeRows m_rows;
  CWnd m_headerStatic;
  CWnd m_labelStatic;
};
