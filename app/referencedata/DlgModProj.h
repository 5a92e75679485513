#pragma once
// The projects dialog: manages the projects as a list with their long names or as a tree
// (flags 0, no selection list), or picks one project for an activity (a selection list that
// holds the activity's project). It remembers every cost centre it has seen and offers them
// in the project sheet.

#include <optional>
#include <vector>

#include "app/referencedata/DlgModTypeTree.h"
#include "app/referencedata/PropProjectBilling.h"

class CDlgModProj : public CDlgModTypeTree {
 public:
  static constexpr UINT kMenuBarId = 153;
  static constexpr UINT kToolbarId = 2020;

  // Column ids of the dialog's own columns.
  static constexpr int kColLongName = 65151;
  static constexpr int kColName = 65073;
  static constexpr int kColCostCenter = 65075;
  static constexpr int kColRate = 157;

  CDlgModProj(CCommandSink* sink, CQelDevSettings* settings, DWORD flags, CQelTypeListLean* selection,
              CWnd* parent);
  ~CDlgModProj() override;

  CQelTypeLean* CreateItem() override;
  // The row's cells are spelt when the list shows or reads them (GetCellText): a list of
  // thousands of projects spells the rows it shows.
  void UpdateRow(int row, CQelTypeLean* item) override;
  CString GetCellText(const CListColumn* column, const CQelTypeLean& item) override;
  void UpdateTreeItem(HTREEITEM node, CQelTypeLean* item) override;
  // Every project is shown; its cost centre joins those the sheet offers.
  BOOL IncludeItem(CQelTypeLean* item) override;
  BOOL EditNewItems(CQelTypeListLean* list) override;
  CQelTypeListLean* EditItems(CQelTypeListLean* list) override;

  // The image choice of the toolbar (resource 2020) by screen density, icon size and style.
  void ChooseToolbarBitmaps(BOOL highDpi, BOOL largeIcons, BOOL dark);
  const CPropProjectBilling::CostCenters& GetCostCenters() const { return m_costCenters; }

  // The list's comparison: rate, name, cost centre, long name or a common column; lParamSort
  // is the dialog.
  static int CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
  // The places of the items by the rate, name, cost-centre or long-name column, ordered as
  // CompareItems orders them; nothing for a common column.
  std::optional<std::vector<int>> RankItems(int columnId, const std::vector<CQelTypeLean*>& items);

 protected:
  // Large icons leave no room for "Afficher les éléments invisibles" on the toolbar; the menu
  // keeps it.
  BOOL OnInitDialog() override;

 private:
  // The display name of the project's own rate, empty without one or when it is missing.
  CStringLean RateName(const CQelTypeLean& project) const;

  CPropProjectBilling::CostCenters m_costCenters;
};
