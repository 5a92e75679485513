#pragma once
// The tree control: items with a text and a datum, nested under one another, one of them
// selected, in the way the device's tree view is driven. Its widget is a qel::TreeView,
// created by Create or placed by a dialog template and bound with DDX_Control.
//
// An item handle (HTREEITEM) names an item of this tree; a handle of an item that was deleted,
// or of another tree, is refused (FALSE, null or empty answers), never followed. A change of
// the selected item reaches the parent as WM_NOTIFY TVN_SELCHANGED, a double click as NM_DBLCLK.
//
// While the redraw is off (SetRedraw(FALSE), WM_SETREDRAW), the view hears of nothing that
// changes the items until the redraw is on again, and then of everything at once: filling a
// tree of thousands of items costs the view one reset, after which it asks only for the items
// of the branches it shows open. Items are items all the same meanwhile (texts, data,
// navigation, expansion, deletion); selecting one, scrolling to one or asking where one is
// shows the view the items first.

#include <QSet>

#include <functional>
#include <vector>

#include "framework/CommonControls.h"
#include "framework/Wnd.h"
#include "framework/core/String.h"

namespace qel {
class TreeModel;
class TreeView;
struct TreeNode;
}

class CTreeCtrl : public CWnd {
 public:
  CTreeCtrl();
  ~CTreeCtrl() override;

  // Creates the tree as a child of pParentWnd; the low word of dwStyle holds its TVS_* styles.
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  qel::TreeView* GetTreeView() const;

  // hParent TVI_ROOT (or null) for a top-level item; hInsertAfter TVI_FIRST, TVI_LAST, TVI_SORT
  // (by text, ignoring case) or a child of hParent. Null when the tree or hParent is not there.
  HTREEITEM InsertItem(LPCWSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
  // The same with the item's datum (lParam, with TVIF_PARAM in nMask) given at once, before the
  // item enters the tree: the view hears of the new item once rather than of its datum again.
  // Images and states are not kept (the tree shows none).
  HTREEITEM InsertItem(UINT nMask, LPCWSTR lpszItem, int nImage, int nSelectedImage, UINT nState, UINT nStateMask,
                       LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
  // Deletes the item with everything below it.
  BOOL DeleteItem(HTREEITEM hItem);
  BOOL DeleteAllItems();
  // WM_SETREDRAW.
  void SetRedraw(BOOL bRedraw = TRUE);
  UINT GetCount() const;
  BOOL IsItem(HTREEITEM hItem) const;

  CString GetItemText(HTREEITEM hItem) const;
  BOOL SetItemText(HTREEITEM hItem, LPCWSTR lpszItem);
  DWORD_PTR GetItemData(HTREEITEM hItem) const;
  BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);

  // Navigation (TVGN_ROOT, TVGN_NEXT, TVGN_PREVIOUS, TVGN_PARENT, TVGN_CHILD, TVGN_CARET).
  HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const;
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
  HTREEITEM GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
  HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
  HTREEITEM GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
  BOOL ItemHasChildren(HTREEITEM hItem) const;

  // The selected item (TVGN_CARET); null for none.
  HTREEITEM GetSelectedItem() const;
  // Selects the item, or clears the selection for null.
  BOOL SelectItem(HTREEITEM hItem);
  BOOL Select(HTREEITEM hItem, UINT nCode);  // TVGN_CARET
  BOOL Expand(HTREEITEM hItem, UINT nCode);  // TVE_EXPAND, TVE_COLLAPSE, TVE_TOGGLE
  BOOL IsExpanded(HTREEITEM hItem) const;
  BOOL EnsureVisible(HTREEITEM hItem);
  // Orders hItem's children (the top-level items for TVI_ROOT or null) by text, ignoring case.
  BOOL SortChildren(HTREEITEM hItem);

  // Children made when first needed, as a tree of thousands of items wants them: an item marked
  // so shows that it has children (ItemHasChildren, the view's button), and the source is
  // called to insert them under it the first time they are needed: when the user opens it, or
  // a caller asks for its first child (TVGN_CHILD), expands it or sorts its children. The mark
  // goes before the source runs. Items not made yet are no items of the tree (GetCount).
  void SetChildrenSource(std::function<void(HTREEITEM hItem)> source) { m_childrenSource = std::move(source); }
  BOOL SetChildrenOnDemand(HTREEITEM hItem, BOOL bOnDemand);

  // Geometry in client coordinates.
  HTREEITEM HitTest(TVHITTESTINFO* pHitTestInfo) const;
  HTREEITEM HitTest(POINT pt, UINT* pFlags = nullptr) const;
  BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;

 protected:
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  friend class qel::TreeView;

  qel::TreeModel* Model() const;
  qel::TreeNode* ItemOf(HTREEITEM hItem) const;
  static HTREEITEM HandleOf(const qel::TreeNode* node);
  void Forget(qel::TreeNode* node);  // with its descendants
  // The changes made while the redraw was off reach the view; the open branches and the
  // selection are given back to it.
  void ShowHeld() const;
  // The children of an item marked to have them made on demand are made now.
  void MakeChildren(qel::TreeNode* node) const;
  void ApplySelection() const;
  // Called by the widget when the selection may have changed.
  void OnSelectionChanged(UINT action);
  void NotifyDoubleClick();

  QSet<const qel::TreeNode*> m_items;  // an open hash table: one entry an item, made by thousands
  HTREEITEM m_hSelected = nullptr;  // as the parent last heard of it
  qel::TreeNode* m_current = nullptr;  // the selected item
  bool m_redraw = true;
  std::function<void(HTREEITEM hItem)> m_childrenSource;
};
