#pragma once
// The rows of a reference-data management dialog, which the list dialogs (CDlgModTypeList)
// and the list-and-tree dialogs (CDlgModTypeTree) share: the items of one of the settings'
// lists as rows of a report list with a column set, the sort passes, the picker's sets, the
// hidden items shown or not, the add, modify and delete commands built for the command sink,
// the column chooser, the column layout stored on close, and the rows' part of following the
// model list. The dialog owns the list control and this object, and supplies what its kind
// needs through CQelTypeRowsOwner.
//
// Rows carry the model items themselves as their data. The list selects one row or several
// (extended selection): the delete, the multi-item sheet and the picker count selected rows.
// The picker's sets hold ids rather than items: an item may be destroyed (deleted, reloaded)
// while it is remembered; an item leaving the model list also leaves the caller's selection
// list.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "QelCommon/StringLean.h"
#include "app/controls/ListColumnArray.h"
#include "app/controls/QelDevListCtrl.h"
#include "framework/CommonControls.h"
#include "framework/core/String.h"

class CCommand;
class CCommandSink;
class CCompositeCommand;
class CListColumn;
class CListColumnArray;
class CListLeanObserver;
class CPtrListLean;
class CQelDevDlgBase;
class CQelDevSettings;
class CQelTypeDatabase;
class CQelTypeLean;
class CQelTypeListLean;
class CQelTypeRowsOwner;

class CQelTypeRows {
 public:
  static constexpr int kSetCapacity = 100;

  // The caption ids of the common columns.
  static constexpr int kColComment = 65074;
  static constexpr int kColVisible = 65076;
  static constexpr int kColCreated = 65077;
  static constexpr int kColModified = 65078;
  static constexpr int kColSourceSystem = 65079;
  static constexpr int kColNumber = 65080;

  // One column of a dialog's column set: its caption string id, its name (also the registry
  // value name of its width), its default width, its id and whether it is shown by default.
  struct ColumnShape {
    UINT caption;
    LPCWSTR name;
    int width;
    int id;
    bool shown;
  };

  // The descriptions of the commands: string ids.
  struct Descriptions {
    int add = -1;
    int modifyOne = -1;
    int modifyAll = -1;
    int deleteOne = -1;
    int deleteAll = -1;
  };

  // keyName: the dialog's key below SOFTWARE\Quellorax\QelDev (HKEY_LOCAL_MACHINE). Reads
  // "ShowHiddenItems" (on when the key cannot be opened). The selection list stays the
  // caller's and may be null.
  CQelTypeRows(CQelTypeRowsOwner& owner, CQelDevListCtrl& list, CCommandSink* sink, CQelDevSettings* settings,
               LPCWSTR keyName, DWORD flags, CQelTypeListLean* selection);
  ~CQelTypeRows();

  // --- Set by the dialog's subclass ---
  void SetModelList(CQelTypeListLean* list) { m_pModelList = list; }
  // compare is called with the rows' items and sortParam (the dialog).
  void SetCompare(PFNLVCOMPARE compare, DWORD_PTR sortParam);
  // The places of the rows' items by a sort column (its id), ordered as compare orders them in
  // ascending order, or nothing for a column only compare knows: a sort then compares numbers.
  using Ranker = std::function<std::optional<std::vector<int>>(int columnId, const std::vector<CQelTypeLean*>& items)>;
  void SetRanker(Ranker ranker) { m_ranker = std::move(ranker); }
  void SetFixedSortColumnId(int id) { m_nFixedSortColumnId = id; }
  // The column set of the columns, in order.
  void SetColumns(const ColumnShape* shapes, std::size_t count);
  template <std::size_t N>
  void SetColumns(const ColumnShape (&shapes)[N]) {
    SetColumns(shapes, N);
  }
  void SetDescriptions(const Descriptions& descriptions) { m_descriptions = descriptions; }

  CQelTypeListLean* GetModelList() const { return m_pModelList; }
  const Descriptions& GetDescriptions() const { return m_descriptions; }
  CListColumnArray* GetColumns() const { return m_pColumns.get(); }
  CQelDevListCtrl& GetListCtrl() const { return m_list; }
  CQelDevSettings* GetSettings() const { return m_pSettings; }
  BOOL IsCheckBoxMode() const { return m_bCheckBoxes; }
  BOOL IsShowingHidden() const { return m_bShowHidden; }
  const CStringLean& GetKeyPath() const { return m_strKeyPath; }
  bool IsFilling() const { return m_nFillDepth > 0; }
  const CString& YesText() const { return m_strYes; }
  const CString& NoText() const { return m_strNo; }

  // The item of a row, or null.
  CQelTypeLean* GetRowItem(int row) const;
  // The row whose item has the id, or -1.
  int FindRowById(const CStringLean& id) const;
  // The row of exactly this item, or -1: two stored items may share an id.
  int FindRowOf(const CQelTypeLean* item) const;
  // The items of the selected rows, in row order.
  std::vector<CQelTypeLean*> SelectedItems() const;

  // While a fill depth is held, selection changes are the dialog's own doing and not
  // remembered.
  class FillScope {
   public:
    explicit FillScope(CQelTypeRows& rows) : m_rows(rows) { ++m_rows.m_nFillDepth; }
    ~FillScope() { --m_rows.m_nFillDepth; }
    FillScope(const FillScope&) = delete;
    FillScope& operator=(const FillScope&) = delete;

   private:
    CQelTypeRows& m_rows;
  };

  // --- Initialisation ---
  // Owner drawing, check boxes, extended selection, the stored column layout (the fixed check
  // column shown exactly in check-box mode) and the header. TRUE when a layout was stored.
  BOOL InitList();
  // Starts following the model list with the dialog as observer.
  void Observe(CListLeanObserver* observer);
  // At the end of the initialisation: widths fitted when no layout was stored (else those the
  // user has not set), the caller's first item made visible.
  void FinishInit(BOOL layoutLoaded);

  // --- Fill and sort ---
  // Rebuilds the rows from the model list. shown (an item and its place in the model list)
  // decides whether an invisible item is listed while hidden items are not shown; an item the
  // caller pre-checked is listed in check-box mode whatever it says. Answers the kept items in
  // list order, each with its place in the model list and whether it was pre-selected (only
  // with preselect).
  struct Kept {
    CQelTypeLean* item;
    int index;
    bool preselected;
  };
  using Shown = std::function<bool(const CQelTypeLean& item, int index)>;
  std::vector<Kept> Fill(bool preselect, const Shown& shown);
  // The items Fill would keep, with no row made; the rows are deleted (a view not shown is
  // filled when it is shown).
  std::vector<Kept> KeepWithoutRows(bool preselect, const Shown& shown);
  // New rows are made with texts the list asks for (LPSTR_TEXTCALLBACKW), which the owner's
  // UpdateRow leaves so: the list spells the rows it shows.
  void SetRowsSpeltWhenShown(bool on) { m_bSpeltWhenShown = on; }
  // The sort passes: the fixed sort column first, then the user's sort column, then in
  // check-box mode the checked rows first; the user's sort column stays the sort column.
  void SortRows();
  // A click on a column header: the same column inverts the direction, another sorts up.
  void OnColumnClick(int position);
  // The rows' part of remembering the selection: the checked rows, and the selected rows
  // unless the dialog's view says otherwise.
  void RememberChecks();
  void RememberSelectedRows();
  void RememberSelectedItem(const CQelTypeLean* item);
  // Outside a bulk change: fits every column's width when the settings ask for it, else the
  // widths the user has not set.
  void AutoFitIfWanted();
  void FitColumns();
  void FitUnsizedColumns();

  // --- Common columns ---
  // The text of a common column written into the cell (TRUE), or FALSE for another column.
  BOOL GetCommonColumnText(const CListColumn* column, int row, int subItem, const CQelTypeLean* item) const;
  // The text of a common column, or nothing for another column.
  std::optional<CString> CommonColumnText(const CListColumn* column, const CQelTypeLean& item) const;
  // Compares by the sort column when it is a common column or the check column; 0 otherwise.
  // The result is for ascending order.
  static int CompareCommonColumns(const CQelTypeLean* item1, const CQelTypeLean* item2,
                                  const CListColumnArray* columns);
  // The frame of the dialogs' sort callbacks: compare, given the sort column's id (-1 for
  // none), answers for ascending order; the set's direction is applied to its answer.
  template <typename Compare>
  static int Sorted(const CListColumnArray* columns, Compare compare);

  // --- Commands ---
  // The add command: a new item through the owner's sheet; refused with 65095 when
  // nameTaken says an item of the model list already bears its name. parentId, when given,
  // becomes the new item's parent. The new row is selected (checked in check-box mode) and
  // made visible. Answers the new item's id, empty when nothing was added.
  CStringLean Add(const std::function<bool(const CQelTypeLean& item, const CQelTypeLean& other)>& nameTaken,
                  const CStringLean& parentId);
  // Runs the owner's sheet on copies of the items and sends one modify command per changed
  // item, as one undo step; an empty first name is refused with 65122. Answers the ids of the
  // items modified (maybe none), or nothing when the sheet was cancelled, gave no item back or
  // the name was refused.
  std::optional<std::vector<CStringLean>> Modify(const std::vector<CQelTypeLean*>& items);
  // The delete command of one item, and the composite of the delete-all description.
  std::unique_ptr<CCommand> MakeDeleteCommand(const CStringLean& id) const;
  std::unique_ptr<CCompositeCommand> MakeComposite(int descriptionId) const;
  // Sends the composite when it holds a command.
  void Send(std::unique_ptr<CCompositeCommand> composite);
  // After a delete: row r when it is still there, else the row before it.
  void SelectAfterDelete(int lastSelected);
  // Inverts "ShowHiddenItems" and stores it.
  void ToggleShowHidden();
  // Runs the column chooser; on OK the rows are deleted and the header rebuilt (the caller
  // refills, then StoreLayout(false)). TRUE on OK.
  bool ChooseColumns(CQelDevDlgBase* dialog);
  // The column layout, with or without the sort, when the list has rows.
  void StoreLayout(bool withSort);
  // OK: the caller's selection list gets the checked rows in check-box mode, else picked.
  void WriteSelection(CQelTypeLean* picked);
  // The tap-and-hold menu ("ManageQelTypes") at client point (x, y) of the control, its items
  // enabled as the dialog's command states say.
  static void TrackContextMenu(CQelDevDlgBase* dialog, CWnd& control, int x, int y);
  // A warning box (caption 65051, OK, warning icon).
  void ShowWarning(UINT textId) const;

  // --- The rows' part of following the model list ---
  bool IsModelList(const CPtrListLean* list) const;
  void OnItemInserted(CQelTypeLean* item, int index);
  void OnItemReplaced(CQelTypeLean* item, int index);
  void OnItemRemoved(const CQelTypeLean* item);
  void OnAllRemoved();
  void OnBeginUpdate();
  void OnEndUpdate();
  void OnItemChanged(CQelTypeLean* item);
  // Stops following the model list (the window is going).
  void StopObserving();

 private:
  // The sort passes by ranks wait, so that the rows move once for all of them: each pass's ranks
  // of the rows as they stood before the first one.
  struct SortPasses {
    struct Ranked {
      std::vector<int> ranks;
      bool descending;
    };
    std::vector<CQelTypeLean*> items;  // the rows' items
    std::vector<Ranked> ranked;
  };
  // One pass by the sort column: ranked to wait when the ranker knows the column, else the
  // waiting passes are applied and the rows sorted by the comparison.
  void SortOnce(SortPasses& passes);
  void ApplyRankedPasses(SortPasses& passes);
  // Reorders the rows of `order` by their ranks (one per row, by row), keeping the order of
  // equal ranks.
  static void StableSortByRank(std::vector<int>& order, const std::vector<int>& ranks, bool descending);
  // Whether a fill keeps the item (and whether for the picker's checks).
  bool Keeps(CQelTypeLean* item, int index, const Shown& shown, bool& keptForPicker);
  // The text a new row is made with.
  LPCWSTR NewRowText() const { return m_bSpeltWhenShown ? LPSTR_TEXTCALLBACKW : u""; }
  void CopyChecksToItems();
  static bool Contains(const std::vector<CStringLean>& ids, const CStringLean& id);
  bool IsPreselected(const CQelTypeLean& item) const;
  // Drops the item from the caller's selection list (it is about to be destroyed).
  void ForgetSelected(const CQelTypeLean* item);
  CWnd* MessageParent() const;
  CQelTypeDatabase* Database() const;
  void RememberAsLeft();

  CQelTypeRowsOwner& m_owner;
  CQelDevListCtrl& m_list;
  CCommandSink* m_pSink;
  CQelDevSettings* m_pSettings;
  CStringLean m_strKeyPath;
  BOOL m_bCheckBoxes;
  CQelTypeListLean* m_pSelection;
  CQelTypeListLean* m_pModelList = nullptr;
  CListLeanObserver* m_pObserver = nullptr;
  PFNLVCOMPARE m_pfnCompare = nullptr;
  Ranker m_ranker;
  DWORD_PTR m_sortParam = 0;
  std::unique_ptr<CListColumnArray> m_pColumns;
  Descriptions m_descriptions;
  int m_nFixedSortColumnId = -1;
  // The ids of the items to select and to check when the rows are filled.
  std::vector<CStringLean> m_preSelected;
  std::vector<CStringLean> m_preChecked;
  BOOL m_bUpdating = FALSE;
  int m_nFillDepth = 0;
  BOOL m_bShowHidden = TRUE;
  bool m_bSpeltWhenShown = false;
  CString m_strYes;
  CString m_strNo;
  CString m_strPC;
  CString m_strPocketPC;
};

template <typename Compare>
int CQelTypeRows::Sorted(const CListColumnArray* columns, Compare compare) {
  if (columns == nullptr) {
    return 0;
  }
  const CListColumn* sortColumn = columns->GetSortColumn();
  const int result = compare(sortColumn != nullptr ? sortColumn->GetId() : -1);
  return columns->GetSortDirection() == 1 ? result : -result;
}
