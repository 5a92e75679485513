/*
 * Wraps a qel::ListView whose qel::ListModel keeps the columns and the rows' texts, data, images
 * and kept states, while selection and focus live in the view's selection model; GetItemState
 * merges both. Changes to kept states reach the parent as LVN_ITEMCHANGED through WM_NOTIFY,
 * except while m_quietChanges is raised around bulk operations. Cells set to LPSTR_TEXTCALLBACKW
 * get their text from the parent through LVN_GETDISPINFOW in AskText. Mouse and character messages
 * land in DefWindowProc, which selects, focuses and toggles check boxes. The image lists are
 * copied here and drawn by DrawImage and DrawStateImage.
 */
#include "framework/ListCtrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>

#include "framework/ListModel.h"
#include "framework/ListView.h"
#include "wince/Display.h"

namespace {

// The states the rows keep themselves; selection and focus are the view's.
constexpr UINT kRowStates = LVIS_CUT | LVIS_DROPHILITED | LVIS_OVERLAYMASK | LVIS_STATEIMAGEMASK;
constexpr int kHighDpiThreshold = 130;  // pixels per inch above which the device's images double

// The screen's horizontal DPI is read on each call; 192 gives true, 96 gives false.
bool IsHighDpiScreen() {
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  ReleaseDC(nullptr, dc);
  return dpi > kHighDpiThreshold;
}

// RECT's right and bottom lie past the last pixel, so they are left plus width: QRect(10, 20, 30,
// 5) becomes {10, 20, 40, 25}.
RECT ToRect(const QRect& rect) { return RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()}; }

}  // namespace

CListCtrl::CListCtrl() = default;

CListCtrl::~CListCtrl() = default;

// Null before Create or when the widget is not a ListView; every method checks for it.
qel::ListView* CListCtrl::GetListView() const { return dynamic_cast<qel::ListView*>(GetWidget()); }

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  QWidget* parent = pParentWnd != nullptr ? pParentWnd->GetWidget() : nullptr;
  auto* view = new qel::ListView(parent);  // owned by this wrapper, then by its parent widget
  // Only the low 16 bits, the list's own styles, go to the view; the full style goes into the
  // CREATESTRUCT.
  view->SetListStyle(dwStyle & 0xFFFF);
  CREATESTRUCT cs = qel::CreateStructAt(u"SysListView32", dwStyle, rect);
  return CreateFromWidget(view, cs, pParentWnd, nID);
}

DWORD CListCtrl::GetListStyle() const {
  const qel::ListView* view = GetListView();
  return view != nullptr ? view->ListStyle() : 0;
}

BOOL CListCtrl::ModifyListStyle(DWORD dwRemove, DWORD dwAdd) {
  qel::ListView* view = GetListView();
  if (view == nullptr) {
    return FALSE;
  }
  const DWORD before = view->ListStyle();
  view->SetListStyle((before & ~dwRemove) | dwAdd);
  // Answers whether the style actually changed: removing a bit that was not set and adding none
  // gives FALSE.
  return before != view->ListStyle();
}

DWORD CListCtrl::GetExtendedStyle() const {
  const qel::ListView* view = GetListView();
  return view != nullptr ? view->ExtendedStyle() : 0;
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) {
  qel::ListView* view = GetListView();
  if (view == nullptr) {
    return 0;
  }
  const DWORD before = view->ExtendedStyle();
  view->SetExtendedStyle(dwNewStyle);
  // Only when check boxes are newly turned on are the rows given state images.
  if ((dwNewStyle & LVS_EX_CHECKBOXES) != 0 && (before & LVS_EX_CHECKBOXES) == 0) {
    // Rows without a state image get the empty check box, as on the device.
    ++m_quietChanges;
    for (int row = 0; row < GetItemCount(); ++row) {
      if (STATEIMAGEINDEX(GetItemState(row, LVIS_STATEIMAGEMASK)) == 0) {
        SetItemState(row, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK);
      }
    }
    --m_quietChanges;
  }
  return before;
}

void CListCtrl::SetRedraw(BOOL bRedraw) { SendMessage(WM_SETREDRAW, bRedraw ? 1 : 0); }

int CListCtrl::InsertColumn(int nCol, LPCWSTR lpszColumnHeading, int nFormat, int nWidth, int /*nSubItem*/) {
  qel::ListView* view = GetListView();
  if (view == nullptr || nCol < 0) {
    return -1;
  }
  // A negative width falls back to the header's default section size; the sub-item argument is
  // ignored.
  const int width = nWidth >= 0 ? nWidth : view->header()->defaultSectionSize();
  const int column = view->Model()->InsertColumn(nCol, CString(lpszColumnHeading).ToQString(), nFormat, width);
  view->ApplyColumnWidths();
  return column;
}

BOOL CListCtrl::DeleteColumn(int nCol) {
  qel::ListView* view = GetListView();
  if (view == nullptr || !view->Model()->RemoveColumn(nCol)) {
    return FALSE;
  }
  view->ApplyColumnWidths();
  return TRUE;
}

int CListCtrl::GetColumnCount() const {
  const qel::ListView* view = GetListView();
  return view != nullptr ? view->Model()->ColumnCount() : 0;
}

BOOL CListCtrl::GetColumn(int nCol, LVCOLUMN* pColumn) const {
  const qel::ListView* view = GetListView();
  const qel::ListModel::Column* column = view != nullptr ? view->Model()->GetColumn(nCol) : nullptr;
  if (column == nullptr || pColumn == nullptr) {
    return FALSE;
  }
  if (pColumn->mask & LVCF_FMT) {
    pColumn->fmt = column->format;
  }
  if (pColumn->mask & LVCF_WIDTH) {
    // This is the width the model stores, not the header's drawn width.
    pColumn->cx = GetColumnWidth(nCol);
  }
  if ((pColumn->mask & LVCF_TEXT) && pColumn->pszText != nullptr && pColumn->cchTextMax > 0) {
    const std::u16string text = column->caption.toStdU16String();
    // The caption is cut to leave room for the terminator: "Name" with cchTextMax 3 gives "Na".
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(pColumn->cchTextMax - 1));
    std::copy_n(text.begin(), count, pColumn->pszText);
    pColumn->pszText[count] = u'\0';
  }
  if (pColumn->mask & LVCF_SUBITEM) {
    pColumn->iSubItem = nCol;
  }
  return TRUE;
}

int CListCtrl::GetColumnWidth(int nCol) const {
  const qel::ListView* view = GetListView();
  const qel::ListModel::Column* column = view != nullptr ? view->Model()->GetColumn(nCol) : nullptr;
  return column != nullptr ? column->width : 0;
}

int CListCtrl::GetColumnDrawnWidth(int nCol) const {
  const qel::ListView* view = GetListView();
  if (view == nullptr || view->Model()->GetColumn(nCol) == nullptr) {
    return 0;
  }
  // The header's current size can differ from the stored width GetColumnWidth reports.
  return view->header()->sectionSize(nCol);
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx) {
  qel::ListView* view = GetListView();
  // A negative width is stored as 0.
  if (view == nullptr || !view->Model()->SetColumnWidth(nCol, std::max(cx, 0), false)) {
    return FALSE;
  }
  view->ApplyColumnWidths();
  return TRUE;
}

BOOL CListCtrl::IsColumnSizedByUser(int nCol) const {
  const qel::ListView* view = GetListView();
  const qel::ListModel::Column* column = view != nullptr ? view->Model()->GetColumn(nCol) : nullptr;
  return column != nullptr && column->sizedByUser;
}

void CListCtrl::SetColumnSizedByUser(int nCol, BOOL bByUser) {
  if (qel::ListView* view = GetListView()) {
    view->Model()->SetColumnSizedByUser(nCol, bByUser != FALSE);
  }
}

void CListCtrl::SetSortIndicator(int nCol, BOOL bAscending) {
  if (qel::ListView* view = GetListView()) {
    view->SetSortIndicator(nCol, bAscending != FALSE);
  }
}

int CListCtrl::GetItemCount() const {
  const qel::ListView* view = GetListView();
  return view != nullptr ? view->Model()->RowCount() : 0;
}

int CListCtrl::InsertItem(int nItem, LPCWSTR lpszItem, int nImage) {
  qel::ListView* view = GetListView();
  if (view == nullptr) {
    return -1;
  }
  // A callback text leaves the row's own text empty and marks column 0 as asked, so its text comes
  // from the parent.
  const bool asked = lpszItem == LPSTR_TEXTCALLBACKW;
  const int row = view->Model()->InsertRow(nItem, asked ? QString() : CString(lpszItem).ToQString(), nImage);
  if (asked) {
    view->Model()->SetTextAsked(row, 0);
  }
  // With check boxes on, a new row starts with state image 1, the empty box.
  if (GetExtendedStyle() & LVS_EX_CHECKBOXES) {
    view->Model()->SetState(row, INDEXTOSTATEIMAGEMASK(1));
  }
  return row;
}

BOOL CListCtrl::DeleteItem(int nItem) {
  qel::ListView* view = GetListView();
  if (view == nullptr) {
    return FALSE;
  }
  // The rows that move up keep their states: no change to notify.
  ++m_quietChanges;
  const bool removed = view->Model()->RemoveRow(nItem);
  --m_quietChanges;
  return removed;
}

BOOL CListCtrl::DeleteAllItems() {
  qel::ListView* view = GetListView();
  if (view == nullptr) {
    return FALSE;
  }
  ++m_quietChanges;
  view->Model()->RemoveAllRows();
  --m_quietChanges;
  return TRUE;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCWSTR lpszText) {
  qel::ListView* view = GetListView();
  if (view == nullptr) {
    return FALSE;
  }
  if (lpszText == LPSTR_TEXTCALLBACKW) {
    return view->Model()->SetTextAsked(nItem, nSubItem);
  }
  return view->Model()->SetText(nItem, nSubItem, CString(lpszText).ToQString());
}

QString CListCtrl::AskText(int nItem, int nSubItem) {
  // Room for the longest texts a cell is asked for (long names of deep trees).
  constexpr int kTextRoom = 1024;
  // Zeroed, so a parent that fills the room without a terminator still leaves a bounded text.
  WCHAR room[kTextRoom] = {};
  NMLVDISPINFOW info{};
  info.hdr.code = LVN_GETDISPINFOW;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = nItem;
  info.item.iSubItem = nSubItem;
  info.item.pszText = room;
  info.item.cchTextMax = kTextRoom;
  info.item.lParam = static_cast<LPARAM>(GetItemData(nItem));
  Notify(info.hdr);
  // A parent that clears pszText or leaves the callback marker gives an empty text.
  if (info.item.pszText == nullptr || info.item.pszText == LPSTR_TEXTCALLBACKW) {
    return {};
  }
  if (info.item.pszText != room) {
    return QString::fromUtf16(info.item.pszText);  // the parent's own text
  }
  // A text copied into the room ends at its terminator or at the room's end.
  const std::u16string_view copied(room, static_cast<std::size_t>(kTextRoom));
  // Without a terminator, find answers npos and the full 1024 characters are taken.
  return QString::fromUtf16(room, static_cast<qsizetype>(std::min(copied.find(u'\0'), copied.size())));
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
  const qel::ListView* view = GetListView();
  return view != nullptr ? CString(view->Model()->Text(nItem, nSubItem)) : CString();
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPWSTR lpszText, int nLen) const {
  if (lpszText == nullptr || nLen <= 0) {
    return 0;
  }
  const CString text = GetItemText(nItem, nSubItem);
  // The answer counts the copied characters without the terminator; nLen 1 gives an empty string
  // and 0.
  const int count = std::min(text.GetLength(), nLen - 1);
  std::copy_n(text.GetString(), count, lpszText);
  lpszText[count] = u'\0';
  return count;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
  qel::ListView* view = GetListView();
  return view != nullptr && view->Model()->SetData(nItem, dwData);
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const {
  const qel::ListView* view = GetListView();
  const qel::ListModel::Row* row = view != nullptr ? view->Model()->GetRow(nItem) : nullptr;
  return row != nullptr ? row->data : 0;
}

BOOL CListCtrl::SetItemImage(int nItem, int nImage) {
  qel::ListView* view = GetListView();
  return view != nullptr && view->Model()->SetImage(nItem, nImage);
}

int CListCtrl::GetItemImage(int nItem) const {
  const qel::ListView* view = GetListView();
  const qel::ListModel::Row* row = view != nullptr ? view->Model()->GetRow(nItem) : nullptr;
  return row != nullptr ? row->image : -1;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
  qel::ListView* view = GetListView();
  if (view == nullptr) {
    return FALSE;
  }
  // Row -1 means every row. Deselection is done once for the whole list and then removed from the
  // mask, so the per-row calls below do not repeat it.
  if (nItem == -1) {
    if ((nMask & LVIS_SELECTED) && !(nState & LVIS_SELECTED)) {
      view->selectionModel()->clearSelection();
      nMask &= ~static_cast<UINT>(LVIS_SELECTED);
    }
    for (int row = 0; row < GetItemCount(); ++row) {
      SetItemState(row, nState, nMask);
    }
    return TRUE;
  }
  qel::ListModel* model = view->Model();
  const qel::ListModel::Row* row = model->GetRow(nItem);
  if (row == nullptr) {
    return FALSE;
  }
  if ((nMask & (LVIS_SELECTED | LVIS_FOCUSED)) != 0) {
    // Announce is called first, since the selection model works on rows the view knows.
    model->Announce();  // selection and focus are the view's: it must know the row
  }
  const QModelIndex index = model->index(nItem, 0);
  if (nMask & LVIS_SELECTED) {
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Rows;
    if (!(nState & LVIS_SELECTED)) {
      flags |= QItemSelectionModel::Deselect;
    } else if (GetListStyle() & LVS_SINGLESEL) {
      flags |= QItemSelectionModel::ClearAndSelect;
    } else {
      flags |= QItemSelectionModel::Select;
    }
    view->selectionModel()->select(index, flags);
  }
  if (nMask & LVIS_FOCUSED) {
    if (nState & LVIS_FOCUSED) {
      view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    } else if (view->selectionModel()->currentIndex().row() == nItem) {
      view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
  }
  // Only row-kept bits that differ from the row's state are written and notified; selection and
  // focus changes here send no LVN_ITEMCHANGED.
  const UINT kept = nMask & kRowStates;
  row = model->GetRow(nItem);  // the notifications above may have changed the rows
  if (kept != 0 && row != nullptr && ((row->state ^ nState) & kept) != 0) {
    // The full old and new states go into the notification, so the parent also sees selection and
    // focus.
    const UINT before = GetItemState(nItem, ~0U);
    model->SetState(nItem, (row->state & ~kept) | (nState & kept));
    NotifyItemChanged(nItem, before, GetItemState(nItem, ~0U));
  }
  return TRUE;
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const {
  const qel::ListView* view = GetListView();
  const qel::ListModel::Row* row = view != nullptr ? view->Model()->GetRow(nItem) : nullptr;
  if (row == nullptr) {
    return 0;
  }
  // Kept bits come from the row, selection and focus from the view; the mask is applied last.
  UINT state = row->state & kRowStates;
  if (view->selectionModel()->isRowSelected(nItem, QModelIndex())) {
    state |= LVIS_SELECTED;
  }
  const QModelIndex current = view->selectionModel()->currentIndex();
  if (current.isValid() && current.row() == nItem) {
    state |= LVIS_FOCUSED;
  }
  return state & nMask;
}

// State image 2 is the ticked box and 1 the empty one, as SetCheck writes them.
BOOL CListCtrl::GetCheck(int nItem) const { return STATEIMAGEINDEX(GetItemState(nItem, LVIS_STATEIMAGEMASK)) == 2; }

BOOL CListCtrl::SetCheck(int nItem, BOOL bCheck) {
  return SetItemState(nItem, INDEXTOSTATEIMAGEMASK(bCheck ? 2 : 1), LVIS_STATEIMAGEMASK);
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const {
  const UINT wanted = ((nFlags & LVNI_SELECTED) ? LVIS_SELECTED : 0U) | ((nFlags & LVNI_FOCUSED) ? LVIS_FOCUSED : 0U);
  // Searching starts after nItem, so -1 starts at row 0.
  const int from = std::max(nItem + 1, 0);
  const qel::ListView* view = GetListView();
  if (wanted == 0 || view == nullptr) {
    // With no state asked for, the answer is simply the next row, or -1 past the end.
    return view != nullptr && from < GetItemCount() ? from : -1;
  }
  // Only the focused row and the selected ones can qualify: a list of thousands of rows is not
  // walked row by row.
  int next = -1;
  const auto consider = [&](int row) {
    // The smallest qualifying row at or after from wins; with both flags asked the row must also
    // carry the other state.
    if (row >= from && row < GetItemCount() && (next < 0 || row < next) && GetItemState(row, wanted) == wanted) {
      next = row;
    }
  };
  if ((wanted & LVIS_FOCUSED) != 0) {
    const QModelIndex current = view->selectionModel()->currentIndex();
    consider(current.isValid() ? current.row() : -1);
    return next;
  }
  for (const QItemSelectionRange& range : view->selectionModel()->selection()) {
    // Each range offers its first row at or after from: ranges 2-4 and 8-9 searched from 4 offer 4
    // and 8, and 4 is answered.
    consider(std::max(range.top(), from));
  }
  return next;
}

UINT CListCtrl::GetSelectedCount() const {
  const qel::ListView* view = GetListView();
  return view != nullptr ? static_cast<UINT>(view->selectionModel()->selectedRows().size()) : 0;
}

int CListCtrl::FindItem(const LVFINDINFO* pFindInfo, int nStart) const {
  // Only a search by item data is supported; other searches answer -1.
  if (pFindInfo == nullptr || (pFindInfo->flags & LVFI_PARAM) == 0) {
    return -1;
  }
  // Rows after nStart are searched to the end without wrapping round.
  for (int row = std::max(nStart + 1, 0); row < GetItemCount(); ++row) {
    if (GetItemData(row) == static_cast<DWORD_PTR>(pFindInfo->lParam)) {
      return row;
    }
  }
  return -1;
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK) {
  qel::ListView* view = GetListView();
  if (view == nullptr || nItem < 0 || nItem >= GetItemCount()) {
    return FALSE;
  }
  view->Model()->Announce();
  const QModelIndex index = view->Model()->index(nItem, 0);
  // With partial visibility allowed, any overlap with the viewport counts as visible and nothing
  // scrolls.
  if (bPartialOK && view->viewport()->rect().intersects(view->visualRect(index))) {
    return TRUE;
  }
  view->scrollTo(index, QAbstractItemView::EnsureVisible);
  return TRUE;
}

int CListCtrl::GetTopIndex() const {
  const qel::ListView* view = GetListView();
  if (view == nullptr) {
    return 0;
  }
  // The row under the viewport's top-left corner; an empty list answers 0.
  const QModelIndex top = view->indexAt(QPoint(0, 0));
  return top.isValid() ? top.row() : 0;
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) {
  qel::ListView* view = GetListView();
  if (view == nullptr || pfnCompare == nullptr) {
    return FALSE;
  }
  ++m_quietChanges;
  view->Model()->SortRows([&](const qel::ListModel::Row& a, const qel::ListModel::Row& b) {
    // A negative answer from the callback puts a before b; the callbacks receive the rows' item
    // data.
    return pfnCompare(static_cast<LPARAM>(a.data), static_cast<LPARAM>(b.data), static_cast<LPARAM>(dwData)) < 0;
  });
  --m_quietChanges;
  return TRUE;
}

BOOL CListCtrl::SortItemsByRank(const std::vector<int>& ranks, BOOL bDescending) {
  qel::ListView* view = GetListView();
  // One rank is needed for every row; a list of another length is refused.
  if (view == nullptr || ranks.size() != static_cast<std::size_t>(view->Model()->RowCount())) {
    return FALSE;
  }
  ++m_quietChanges;
  view->Model()->SortRowsByRank(ranks, bDescending != FALSE);
  --m_quietChanges;
  return TRUE;
}

int CListCtrl::HitTest(LVHITTESTINFO* pHitTestInfo) const { return SubItemHitTest(pHitTestInfo); }

int CListCtrl::HitTest(POINT pt, UINT* pFlags) const {
  LVHITTESTINFO info;
  info.pt = pt;
  const int row = SubItemHitTest(&info);
  if (pFlags != nullptr) {
    *pFlags = info.flags;
  }
  return row;
}

int CListCtrl::SubItemHitTest(LVHITTESTINFO* pInfo) const {
  const qel::ListView* view = GetListView();
  if (pInfo == nullptr) {
    return -1;
  }
  pInfo->iItem = -1;
  pInfo->iSubItem = -1;
  pInfo->flags = LVHT_NOWHERE;
  if (view == nullptr) {
    return -1;
  }
  // The point is in the control's coordinates; the viewport offset is subtracted, and a point
  // above the rows, such as on the header, answers LVHT_ABOVE.
  const QPoint inRows = QPoint(pInfo->pt.x, pInfo->pt.y) - view->ViewportOffset();
  if (inRows.y() < 0) {
    pInfo->flags = LVHT_ABOVE;
    return -1;
  }
  const QModelIndex index = view->indexAt(inRows);
  if (!index.isValid()) {
    return -1;
  }
  pInfo->iItem = index.row();
  pInfo->iSubItem = index.column();
  pInfo->flags = LVHT_ONITEMLABEL;
  // In column 0 the icon's rect splits the row: with 16-pixel state and small images from x 0, x
  // 10 is the state icon, x 20 the icon, x 40 the label.
  if (index.column() == 0) {
    RECT icon;
    GetItemRect(index.row(), &icon, LVIR_ICON);
    if (pInfo->pt.x < icon.left) {
      pInfo->flags = LVHT_ONITEMSTATEICON;
    } else if (pInfo->pt.x < icon.right) {
      pInfo->flags = LVHT_ONITEMICON;
    }
  }
  return pInfo->iItem;
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const {
  const qel::ListView* view = GetListView();
  if (view == nullptr || lpRect == nullptr || nItem < 0 || nItem >= GetItemCount()) {
    return FALSE;
  }
  // Announced so the view can give the row's visual rect.
  view->Model()->Announce();
  const QHeaderView* header = view->header();
  const QRect first = view->visualRect(view->Model()->index(nItem, 0));
  const int lastColumn = view->Model()->columnCount() - 1;
  const int left = header->sectionViewportPosition(0);
  // The bounds run from column 0's left edge to the last column's right edge.
  const int right = header->sectionViewportPosition(lastColumn) + header->sectionSize(lastColumn);
  const int stateWidth = HasStateImages() ? GetStateImageSize() : 0;
  const int iconWidth = HasImageList(LVSIL_SMALL) ? GetImageSize(LVSIL_SMALL) : 0;
  QRect rect;
  switch (nCode) {
    case LVIR_ICON:
      rect = QRect(left + stateWidth, first.top(), iconWidth, first.height());
      break;
    case LVIR_LABEL:
      // The label fills the rest of column 0: a 100-pixel column with 16-pixel state and small
      // images gives a label at x 32, 68 wide.
      rect = QRect(left + stateWidth + iconWidth, first.top(),
                   std::max(header->sectionSize(0) - stateWidth - iconWidth, 0), first.height());
      break;
    default:
      rect = QRect(left, first.top(), right - left, first.height());
      break;
  }
  *lpRect = ToRect(rect.translated(view->ViewportOffset()));
  return TRUE;
}

BOOL CListCtrl::RedrawItems(int nFirst, int nLast) {
  qel::ListView* view = GetListView();
  if (view == nullptr) {
    return FALSE;
  }
  // The range is clipped to existing rows, and each row's full bounds is invalidated.
  for (int row = std::max(nFirst, 0); row <= nLast && row < GetItemCount(); ++row) {
    RECT bounds;
    GetItemRect(row, &bounds, LVIR_BOUNDS);
    InvalidateRect(&bounds);
  }
  return TRUE;
}

void CListCtrl::SetImageList(const std::vector<QIcon>& images, int nImageListType, int nImageSize) {
  qel::ListView* view = GetListView();
  if (nImageListType == LVSIL_STATE) {
    m_stateImages = images;
    m_stateImageSize = nImageSize;
    m_hasStateImages = true;
  } else if (nImageListType == LVSIL_SMALL) {
    m_smallImages = images;
    m_smallImageSize = nImageSize;
    m_hasSmallImages = true;
    if (view != nullptr) {
      view->setIconSize(QSize(nImageSize, nImageSize));
      // The model is given a pointer to this control's copy of the small images.
      view->Model()->SetSmallImages(&m_smallImages);
    }
  }
  if (view != nullptr) {
    view->viewport()->update();
  }
}

BOOL CListCtrl::HasImageList(int nImageListType) const {
  switch (nImageListType) {
    case LVSIL_SMALL:
      return m_hasSmallImages;
    case LVSIL_STATE:
      return m_hasStateImages;
    default:
      return FALSE;
  }
}

int CListCtrl::GetImageSize(int nImageListType) const {
  return nImageListType == LVSIL_STATE ? GetStateImageSize() : m_smallImageSize;
}

void CListCtrl::DrawImage(QPainter* painter, int nImageListType, int nImage, const QRect& rect) const {
  const std::vector<QIcon>& images = nImageListType == LVSIL_STATE ? m_stateImages : m_smallImages;
  if (painter != nullptr && nImage >= 0 && nImage < static_cast<int>(images.size())) {
    images[static_cast<std::size_t>(nImage)].paint(painter, rect);
  }
}

BOOL CListCtrl::HasStateImages() const {
  return m_hasStateImages || (GetExtendedStyle() & LVS_EX_CHECKBOXES) != 0;
}

int CListCtrl::GetStateImageSize() const {
  if (m_hasStateImages) {
    return m_stateImageSize;
  }
  // Without a state list the default check box size is 32 pixels on a high-DPI screen and 16
  // otherwise.
  return IsHighDpiScreen() ? 32 : 16;
}

void CListCtrl::DrawStateImage(QPainter* painter, int nImage, const QRect& rect) const {
  if (painter == nullptr) {
    return;
  }
  if (m_hasStateImages) {
    DrawImage(painter, LVSIL_STATE, nImage, rect);
    return;
  }
  // Without a state list only the check box style draws anything, and only for images 0 and 1.
  if ((GetExtendedStyle() & LVS_EX_CHECKBOXES) == 0 || nImage < 0 || nImage > 1) {
    return;
  }
  // The check box the device's list shows: image 0 empty, image 1 ticked.
  const QWidget* widget = GetWidget();
  QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  QStyleOptionViewItem option;
  option.initFrom(widget);
  // The box is the style's indicator size, shrunk to fit the rect and centred in it.
  const int side = std::min({style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget), rect.width(), rect.height()});
  option.rect = QRect(0, 0, side, side);
  option.rect.moveCenter(rect.center());
  // The focus state is removed so the box never draws as focused, and it always draws enabled.
  option.state = (option.state & ~QStyle::State_HasFocus) | QStyle::State_Enabled |
                 (nImage == 1 ? QStyle::State_On : QStyle::State_Off);
  style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &option, painter, widget);
}

QFont CListCtrl::GetFont() const {
  const QWidget* widget = GetWidget();
  return widget != nullptr ? widget->font() : QApplication::font();
}

void CListCtrl::MeasureItem(LPMEASUREITEMSTRUCT /*lpMeasureItemStruct*/) {}

void CListCtrl::DrawItem(LPDRAWITEMSTRUCT /*lpDrawItemStruct*/) {}

LRESULT CListCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // A right press has MK_RBUTTON added, so DefaultButtonDown can tell which button it was.
      DefaultButtonDown(message == WM_RBUTTONDOWN ? (wParam | MK_RBUTTON) : wParam, point);
      return 0;
    case WM_LBUTTONDBLCLK:
      // A double click first acts as a press, then sends NM_DBLCLK for the row under the point.
      DefaultButtonDown(wParam, point);
      NotifyDoubleClick(point);
      return 0;
    case WM_CHAR:
      // With check boxes on, the space bar toggles the focused row; other characters go to the
      // view's default handling.
      if (static_cast<WCHAR>(wParam) == u' ' && (GetExtendedStyle() & LVS_EX_CHECKBOXES)) {
        ToggleCheck(GetNextItem(-1, LVNI_FOCUSED));
      } else if (qel::ListView* view = GetListView()) {
        view->RunDefaultCharacter(static_cast<WCHAR>(wParam));
      }
      return 0;
    case WM_SETREDRAW:
      if (qel::ListView* view = GetListView()) {
        // Rows appended meanwhile reach the view at once when the redraw is back.
        view->Model()->Hold(wParam == 0);
        view->setUpdatesEnabled(wParam != 0);
        if (wParam != 0) {
          view->viewport()->update();
        }
      }
      return 0;
    default:
      return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

void CListCtrl::DefaultButtonDown(WPARAM wParam, POINT point) {
  LVHITTESTINFO hit;
  hit.pt = point;
  const int row = SubItemHitTest(&hit);
  // Ctrl counts only in a multi-selection list.
  const bool control = (wParam & MK_CONTROL) != 0 && (GetListStyle() & LVS_SINGLESEL) == 0;
  if (row < 0) {
    // A click on empty space clears the selection unless Ctrl is held.
    if (!control) {
      SetItemState(-1, 0, LVIS_SELECTED);
    }
    return;
  }
  const bool leftButton = (wParam & MK_RBUTTON) == 0;
  // Only the left button on the state icon toggles the check box.
  if (leftButton && (hit.flags & LVHT_ONITEMSTATEICON) && (GetExtendedStyle() & LVS_EX_CHECKBOXES)) {
    ToggleCheck(row);
  }
  if (control) {
    // Ctrl flips the row's selection and keeps the others; a plain click selects the row alone
    // through the selection model.
    SetItemState(row, GetItemState(row, LVIS_SELECTED) ^ LVIS_SELECTED, LVIS_SELECTED);
  } else if (qel::ListView* view = GetListView()) {
    view->selectionModel()->select(view->Model()->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  // The clicked row always takes the focus.
  SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
}

void CListCtrl::ToggleCheck(int nItem) {
  if (nItem >= 0 && nItem < GetItemCount()) {
    SetCheck(nItem, !GetCheck(nItem));
  }
}

void CListCtrl::NotifyItemChanged(int nItem, UINT uOldState, UINT uNewState) {
  // Nothing is sent while m_quietChanges is raised, or when the state did not change.
  if (m_quietChanges > 0 || uOldState == uNewState) {
    return;
  }
  NMLISTVIEW change;
  change.hdr.code = LVN_ITEMCHANGED;
  change.iItem = nItem;
  change.uOldState = uOldState;
  change.uNewState = uNewState;
  change.uChanged = LVIF_STATE;
  change.lParam = static_cast<LPARAM>(GetItemData(nItem));
  Notify(change.hdr);
}

void CListCtrl::NotifyColumnClick(int nSubItem) {
  NMLISTVIEW click;
  click.hdr.code = LVN_COLUMNCLICK;
  // A header click names no row, hence -1.
  click.iItem = -1;
  click.iSubItem = nSubItem;
  Notify(click.hdr);
}

void CListCtrl::NotifyDoubleClick(POINT point) {
  NMLISTVIEW click;
  click.hdr.code = NM_DBLCLK;
  click.iItem = HitTest(point);
  click.ptAction = point;
  Notify(click.hdr);
}

LRESULT CListCtrl::Notify(NMHDR& header) {
  // The sender's handle and control id are filled in before WM_NOTIFY goes to the parent; the
  // answer is the parent's, or 0 without one.
  header.hwndFrom = GetSafeHwnd();
  header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  CWnd* parent = GetParent();
  return parent != nullptr ? parent->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
}
