/*
 * Helpers for the chooser dialogs' single-column check-box list. PrepareChooserList sets report
 * view and one left-aligned column as wide as the client area less a scroll bar. FitChooserColumn
 * later sizes that column to its content. LayoutChooser places the buttons, the optional spin
 * button and the list for a new client size, using the list's left offset as the margin on every
 * edge.
 */
#include "app/dialogs/ChooserLayout.h"

#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

#include <algorithm>

#include "app/QelDevDlgBase.h"
#include "framework/ListCtrl.h"

namespace {

constexpr int kButtonGap = 8;
// Space beside a row's check box, image and text.
constexpr int kCellPadding = 6;

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

// The width of a vertical scroll bar (the device's SM_CXVSCROLL).
int VerticalScrollBarWidth(const QWidget* widget) {
  // Without a widget this is 0, so the column takes the whole client width.
  return widget != nullptr ? widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget) : 0;
}

}  // namespace

void qel::PrepareChooserList(CListCtrl& list, DWORD extendedStyles, UINT captionId) {
  // LVS_TYPEMASK clears whatever view type was set before report view, single selection and
  // always-shown selection are applied.
  list.ModifyListStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
  list.SetExtendedStyle(extendedStyles);
  CString caption;
  caption.LoadString(captionId);
  RECT client{};
  list.GetClientRect(&client);
  // Clamped at 0 so a list narrower than a scroll bar gets no negative width; a client 240 wide
  // with a 13-pixel bar gives a column of 227.
  list.InsertColumn(0, caption, LVCFMT_LEFT, std::max(0, Width(client) - VerticalScrollBarWidth(list.GetWidget())));
}

void qel::FitChooserColumn(CListCtrl& list) {
  const QFontMetrics metrics(list.GetFont());
  int widest = 0;
  for (int row = 0; row < list.GetItemCount(); ++row) {
    widest = std::max(widest, metrics.horizontalAdvance(list.GetItemText(row, 0).ToQString()));
  }
  // The lead is the room before the text: check box plus padding, then small image plus padding.
  // With 16-pixel state and small images it is 44, and a widest text of 100 gives a column of 44 +
  // 100 + 12 = 156.
  int lead = list.HasStateImages() ? list.GetStateImageSize() + kCellPadding : 0;
  if (list.HasImageList(LVSIL_SMALL)) {
    lead += list.GetImageSize(LVSIL_SMALL) + kCellPadding;
  }
  list.SetColumnWidth(0, lead + widest + 2 * kCellPadding);
}

void qel::LayoutChooser(CQelDevDlgBase& dialog, CListCtrl& list, CWnd* spin, int cx, int cy) {
  RECT listRect{};
  dialog.GetControlRect(listRect, &dialog, &list);
  const int margin = listRect.left;

  int buttonsTop = cy - margin;
  int right = cx - margin;
  // Cancel goes at the right edge first, then OK to its left with an 8-pixel gap; a missing button
  // is skipped and leaves no gap.
  for (int id : {IDCANCEL, IDOK}) {
    CWnd* button = dialog.GetDlgItem(id);
    if (button == nullptr) {
      continue;
    }
    RECT rect{};
    dialog.GetControlRect(rect, &dialog, button);
    const int top = cy - margin - Height(rect);
    button->MoveWindow(right - Width(rect), top, Width(rect), Height(rect));
    right -= Width(rect) + kButtonGap;
    // The highest button top is kept, so the list ends above the tallest button.
    buttonsTop = std::min(buttonsTop, top);
  }

  int listRight = cx - margin;
  if (spin != nullptr && spin->GetWidget() != nullptr) {
    RECT spinRect{};
    dialog.GetControlRect(spinRect, &dialog, spin);
    const int spinLeft = cx - margin - Width(spinRect);
    // The spin keeps its top and size; only its left edge moves, to the right margin.
    spin->MoveWindow(spinLeft, spinRect.top, Width(spinRect), Height(spinRect));
    listRight = spinLeft - margin;
  }
  // Both sizes are clamped at 0 for client areas too small to hold the controls.
  list.MoveWindow(listRect.left, listRect.top, std::max(0, listRight - listRect.left),
                  std::max(0, buttonsTop - margin - listRect.top));
}
