#pragma once
// The base of the management dialogs of hierarchical reference data (the projects): the items
// of one of the settings' lists as rows of a report list, as the list dialogs show them (the
// shared CQelTypeRows), and as a tree in which every item hangs under its parent item. Both
// views are filled at once and take the same place; one is shown at a time ("Vue liste",
// "Vue arborescente"), and the choice is stored. The tree's placement rules are the plain
// CQelTypeNodeTree; the tree control mirrors it.
//
// Between the list dialog and this one the differences are: a new item goes under the item
// selected in the tree (a name must differ from its siblings' only); a delete takes every
// descendant along (hidden ones too), asks first in the list view when unselected
// descendants go with it, and deletes children before their parents in one undo step, so
// that an undo restores the parents first; a rename rewrites the rows whose long names follow
// from it; and the long names' separator is chosen here.
//
// A subclass's constructor sets, besides what a list dialog's sets (header title, label text
// and through Rows() the model list, sort callback, fixed sort column, columns and
// descriptions), the list-view and tree-view labels, the sub-item warning, its menu bar and
// toolbar images.

#include <memory>

#include "QelCommon/ListLeanObserver.h"
#include "QelCommon/StringLean.h"
#include "app/QelDevDlgBase.h"
#include "app/controls/ListCtrlOwner.h"
#include "app/controls/QelDevListCtrl.h"
#include "app/controls/QelDevTreeCtrl.h"
#include "app/controls/TreeCtrlOwner.h"
#include "app/referencedata/QelTypeAncestry.h"
#include "app/referencedata/QelTypeNodeTree.h"
#include "app/referencedata/QelTypeRows.h"
#include "app/referencedata/QelTypeRowsOwner.h"
#include "app/referencedata/QelTypeTreeMirror.h"

class CCommandSink;
class CListColumn;
class CListColumnArray;
class CQelDevSettings;
class CQelTypeLean;
class CQelTypeListLean;

class CDlgModTypeTree : public CQelDevDlgBase,
                        public CListLeanObserver,
                        public CListCtrlOwner,
                        public CTreeCtrlOwner,
                        public CQelTypeRowsOwner {
 public:
  static constexpr UINT IDD = 160;
  // The commands and controls of every management dialog are CQelTypeRowsOwner's; beside
  // them:
  static constexpr UINT kCmdListView = 32877;
  static constexpr UINT kCmdTreeView = 32878;
  static constexpr UINT kCmdSeparator = 32879;
  static constexpr UINT kCmdAutoExpand = 32880;
  static constexpr int kTree = 1091;

  // The views.
  static constexpr int kViewNone = 0;
  static constexpr int kViewList = 1;
  static constexpr int kViewTree = 2;

  // keyName: the dialog's key below SOFTWARE\Quellorax\QelDev (HKEY_LOCAL_MACHINE), which also
  // holds the separator, the automatic expansion and the last view. The selection list stays
  // the caller's and may be null.
  CDlgModTypeTree(CCommandSink* sink, CQelDevSettings* settings, LPCWSTR keyName, DWORD flags,
                  CQelTypeListLean* selection, CWnd* parent);
  ~CDlgModTypeTree() override;

  // The list and the tree take the list's place stretched to the dialog; the label its width.
  void ResizeControls(int cx, int cy) override;
  // "Supprimer" and "Propriétés..." need a selected row (list view) or a selected item node
  // (tree view), "Supprimer" also CanDelete; the view and option commands show their state.
  void GetCommandState(UINT nID, BOOL& bEnabled, BOOL& bChecked) override;

  // CQelTypeRowsOwner: CreateItem, EditNewItems and EditItems are the subclass's.
  void UpdateRow(int row, CQelTypeLean* item) override;
  BOOL IncludeItem(CQelTypeLean* item) override;
  void RememberSelection() override;
  // Sets the node's text (normally the item's display name) and stores the item as its data.
  virtual void UpdateTreeItem(HTREEITEM node, CQelTypeLean* item);
  // Whether the selected items may be deleted.
  virtual BOOL CanDelete();

  // The text of a common column written into the cell (TRUE), or FALSE for another column.
  BOOL GetCommonColumnText(const CListColumn* column, int row, int subItem, const CQelTypeLean* item);
  // The text of the item's cell in the column, for a cell whose text the list asks for
  // (LPSTR_TEXTCALLBACKW): a common column's here, the subclass's own columns there.
  virtual CString GetCellText(const CListColumn* column, const CQelTypeLean& item);
  // Compares by the sort column when it is a common column or the check column; 0 otherwise.
  static int CompareCommonColumns(const CQelTypeLean* item1, const CQelTypeLean* item2, CDlgModTypeTree* dialog);

  CQelTypeRows& Rows() { return m_rows; }
  CQelDevListCtrl& GetListCtrl() { return m_list; }
  CQelDevTreeCtrl& GetTreeCtrl() { return m_tree; }
  CListColumnArray* GetColumns() const { return m_rows.GetColumns(); }
  CQelTypeListLean* GetModelList() const { return m_rows.GetModelList(); }
  CStringLean GetSeparator() const { return m_separator; }
  int GetView() const { return m_nView; }
  BOOL IsAutoExpand() const { return m_bAutoExpand; }
  // The item's long name with the dialog's separator, through the dialog's ancestry index.
  const CStringLean& GetLongName(const CQelTypeLean& item);
  // The place of the item's long name among all, ignoring case (CQelTypeAncestry::LongNameRank).
  int GetLongNameRank(const CQelTypeLean& item);
  // The item of the selected tree node; null for none, the root and the orphans node.
  CQelTypeLean* GetSelectedNodeItem() const;

  // CListLeanObserver: both views follow the model list.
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
  // CTreeCtrlOwner: the same menu on any node.
  void OnTapAndHold(int x, int y, HTREEITEM hItem) override;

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
  void OnAutoExpand();
  void OnSeparator();
  void ShowListView();
  void ShowTreeView();

  // The index of the model list as it stands, held by the dialog until the list changes.
  const CQelTypeAncestry& Ancestry();

  // Set by the subclass.
  CString m_strLabel;
  int m_nListLabelId = -1;
  int m_nTreeLabelId = -1;
  int m_nSubItemWarningId = -1;

 private:
  // Rows and nodes rebuilt from the model list. Only the view shown (or the list, with
  // listToo) gets its control filled; the other one is filled when it is shown (ShowView).
  void FillBothViews(bool preselect, bool listToo = false);
  // The list's rows made from the model list, as the opening makes them.
  void FillRows(bool preselect);
  // The tree control made from the plain tree, its node of the fill selected and shown.
  void MirrorTree();
  // The plain tree of the last fill, made now when the fill left it to be made later (the
  // list view does not show it): before anything reads it or follows a change of the model
  // list in it.
  void MakeNodes();
  // The index of the model list as it stands (shared with whoever asked before while nothing
  // changed).
  std::shared_ptr<const CQelTypeAncestry> AncestryOfModel() const;
  void ForgetAncestry() { m_ancestry.reset(); }
  void FocusView();
  void ShowView(int view);
  // The items a delete takes, selected first (in row order in the list view), then every
  // descendant; selectedCount receives how many were selected.
  std::vector<CQelTypeLean*> ItemsToDelete(int* selectedCount, int* lastSelectedRow);
  bool ConfirmSubItems(int selectedCount, int subItemCount);
  // Rewrites the rows of the items' descendants (their long names follow their ancestors').
  void UpdateDescendantRows(const std::vector<CStringLean>& ids);
  void WriteDword(LPCWSTR name, DWORD value) const;
  // The list asks for a cell's text (LVN_GETDISPINFOW).
  void AnswerCellText(NMLVDISPINFOW& info);

  CQelDevListCtrl m_list;
  CQelDevTreeCtrl m_tree;
  CQelTypeRows m_rows;
  CQelTypeNodeTree m_nodes;
  CQelTypeTreeMirror m_mirror;
  CWnd m_headerStatic;
  CWnd m_labelStatic;
  CStringLean m_separator;
  CString m_cellText;  // the last text given to the list, until it asks again
  int m_nView = kViewNone;
  BOOL m_bAutoExpand = FALSE;
  bool m_bKeyOpens = false;
  std::shared_ptr<const CQelTypeAncestry> m_ancestry;
  // Whether the list holds the rows and the tree control mirrors the plain tree: a view is
  // filled when it is shown, then follows the model list as long as the dialog lives.
  bool m_bFilledOnce = false;
  bool m_bRowsMade = false;
  bool m_bTreeMirrored = false;
  BOOL m_bLayoutLoaded = FALSE;
  // The items the last fill kept while the plain tree is not made yet: their places in the
  // index of the list as the fill found it, which the dialog holds until then; and whether a
  // placed sub-item's ancestors open, as the fill chose it.
  struct Unplaced {
    int place;
    bool preselected;
  };
  std::vector<Unplaced> m_unplaced;
  std::shared_ptr<const CQelTypeAncestry> m_fillAncestry;
  bool m_bNodesMade = false;
  bool m_bFillAutoExpand = false;
  // The items of the nodes the last fill selected and showed, for the tree control made later.
  CStringLean m_filledSelectedId;
  CStringLean m_filledShownId;
};
