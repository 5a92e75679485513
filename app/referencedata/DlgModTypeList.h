#pragma once
// The base of the dialogs that manage one flat list of reference data (the persons, the
// activity types): the items of one of the settings' lists as rows of a report list, with
// add, edit (one or several items at once), delete, show or hide invisible items, column
// choice and width fitting. The dialog never changes the list itself: every change goes to
// the command sink as an undoable command, and the rows follow the list through its
// notifications, whoever changed it.
//
// The same dialog is a picker: given a selection list, in check-box mode (flag 2) the user
// checks any number of rows, otherwise selects one; OK rewrites the selection list with the
// checked rows, else with the selected row. The selection list must not own its items (they
// are the model list's); an item deleted from the model list while the dialog runs leaves
// the selection list as well.
//
// A subclass's constructor sets the header title, the label text, the model list, the sort
// callback, the fixed sort column id, the column set and the five description ids.

#include <memory>
#include <vector>

#include "QelCommon/ListLeanObserver.h"
#include "QelCommon/StringLean.h"
#include "app/controls/ListCtrlOwner.h"
#include "app/QelDevDlgBase.h"
#include "app/controls/QelDevListCtrl.h"
#include "framework/CommonControls.h"

class CCommandSink;
class CListColumn;
class CListColumnArray;
class CQelDevSettings;
class CQelTypeLean;
class CQelTypeListLean;

class CDlgModTypeList : public CQelDevDlgBase, public CListLeanObserver, public CListCtrlOwner {
 public:
  static constexpr UINT IDD = 150;
  static constexpr UINT kMenuBarId = 1145;
  static constexpr UINT kToolbarId = 2000;
  // Bit 1 of the flags: check boxes.
  static constexpr DWORD kFlagCheckBoxes = 2;

  // Commands.
  static constexpr UINT kCmdAdd = 32817;
  static constexpr UINT kCmdDelete = 32832;
  static constexpr UINT kCmdProperties = 32833;
  static constexpr UINT kCmdShowHidden = 32834;
  static constexpr UINT kCmdChooseColumns = 32831;
  static constexpr UINT kCmdFitColumns = 32854;

  // Controls.
  static constexpr int kHeaderStatic = 1060;
  static constexpr int kList = 1059;
  static constexpr int kLabelStatic = 1061;

  // The caption ids of the common columns.
  static constexpr int kColComment = 65074;
  static constexpr int kColVisible = 65076;
  static constexpr int kColCreated = 65077;
  static constexpr int kColModified = 65078;
  static constexpr int kColSourceSystem = 65079;
  static constexpr int kColNumber = 65080;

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

  // A new item of the managed kind with a fresh id, owned by the caller.
  virtual CQelTypeLean* CreateItem() = 0;
  // Writes the texts of the row's shown columns and stores the item as the row's data.
  virtual void UpdateRow(int row, CQelTypeLean* item);
  // FALSE for items the dialog never shows, adds or modifies.
  virtual BOOL IncludeItem(CQelTypeLean* item);
  // Runs the item's sheet in create mode on the list holding the one new item; TRUE when the
  // item is to be added.
  virtual BOOL EditNewItems(CQelTypeListLean* list) = 0;
  // Runs the sheet in modify mode on the copies; the edited copies (the caller owns them), or
  // null when the user cancelled.
  virtual CQelTypeListLean* EditItems(CQelTypeListLean* list) = 0;
  // Whether the selected rows may be deleted.
  virtual BOOL CanDelete();

  // The text of a common column written into the cell (TRUE), or FALSE for another column.
  BOOL GetCommonColumnText(const CListColumn* column, int row, int subItem, const CQelTypeLean* item);
  // Compares by the sort column when it is a common column or the check column; 0 otherwise.
  // The result is for ascending order.
  static int CompareCommonColumns(const CQelTypeLean* item1, const CQelTypeLean* item2, CDlgModTypeList* dialog);

  // The image choice of the toolbar (resource 2000) by screen density, icon size and style.
  void ChooseToolbarBitmaps(BOOL highDpi, BOOL largeIcons, BOOL dark);

  CQelDevListCtrl& GetListCtrl() { return m_list; }
  CListColumnArray* GetColumns() const { return m_pColumns.get(); }
  BOOL IsCheckBoxMode() const { return m_bCheckBoxes; }
  BOOL IsShowingHidden() const { return m_bShowHidden; }
  const CStringLean& GetKeyPath() const { return m_strKeyPath; }
  // The item of a row, or null.
  CQelTypeLean* GetRowItem(int row) const;
  // The row whose item has the id, or -1.
  int FindRowById(const CStringLean& id) const;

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
  void OnFitColumns();

  // Set by the subclass.
  CString m_strLabel;
  CQelTypeListLean* m_pModelList = nullptr;
  PFNLVCOMPARE m_pfnCompare = nullptr;
  std::unique_ptr<CListColumnArray> m_pColumns;
  int m_nAddDescriptionId = -1;
  int m_nModifyOneDescriptionId = -1;
  int m_nModifyAllDescriptionId = -1;
  int m_nDeleteOneDescriptionId = -1;
  int m_nDeleteAllDescriptionId = -1;
  int m_nFixedSortColumnId = -1;

  // "Oui", "Non", "PC", "Pocket PC".
  CString m_strYes;
  CString m_strNo;
  CString m_strPC;
  CString m_strPocketPC;

 private:
  void Fill(bool preselect);
  void SortRows();
  void SortOnce();
  void CopyChecksToItems();
  void RememberSelection();
  void OnColumnClick(int position);
  void AutoFitIfWanted();
  void ShowWarning(UINT textId);
  bool IsModelList(const CPtrListLean* list) const;
  static bool Contains(const std::vector<CStringLean>& ids, const CStringLean& id);
  // Drops the item from the caller's selection list (it is about to be destroyed).
  void ForgetSelected(const CQelTypeLean* item);

  CCommandSink* m_pSink;
  CStringLean m_strKeyPath;
  BOOL m_bCheckBoxes;
  CQelTypeListLean* m_pSelection;
  // The ids of the items to select and to check when the rows are filled. Ids rather than the
  // items themselves: an item may be destroyed (deleted, reloaded) while it is remembered.
  std::vector<CStringLean> m_preSelected;
  std::vector<CStringLean> m_preChecked;
  BOOL m_bUpdating = FALSE;
  int m_nFillDepth = 0;
  BOOL m_bShowHidden = TRUE;
  bool m_bObserving = false;

  CQelDevListCtrl m_list;
  CWnd m_headerStatic;
  CWnd m_labelStatic;
};
