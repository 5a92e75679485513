/*
 * Builds and lays out the shared chooser dialog. OnInitDialog calls the hooks in a fixed order:
 * the derived PrepareList, the base's PrepareColumn, the derived FillList, then FitColumn. That
 * order puts the images in place before the styles and column are set, and measures the column
 * only once the rows exist. The static LayoutListAndButtons places any list above OK and Cancel,
 * with an optional spin button beside it, and other dialogs reuse it.
 */
#include "app/dialogs/DlgChooserBase.h"

#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

#include <algorithm>

#include "framework/DataExchange.h"

namespace {

constexpr UINT kColumnCaption = 65034;  // "Colonnes"
constexpr int kList = 1035;
constexpr int kHeaderStatic = 1039;

constexpr int kButtonGap = 8;
// Space beside a row's check box, image and text.
constexpr int kCellPadding = 6;

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

// The width of a vertical scroll bar (the device's SM_CXVSCROLL).
int VerticalScrollBarWidth(const QWidget* widget) {
  // Without a widget no bar is subtracted, so the column takes the whole client width.
  return widget != nullptr ? widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget) : 0;
}

}  // namespace

CDlgChooserBase::CDlgChooserBase(UINT nIDTemplate, UINT headerTitleId, DWORD listExtendedStyles,
                                 CQelDevSettings* settings, CWnd* parent)
    : CQelDevDlgBase(nIDTemplate, nullptr, settings, parent), m_listExtendedStyles(listExtendedStyles) {
  m_strHeaderTitle.LoadString(headerTitleId);
}

void CDlgChooserBase::DoDataExchange(CDataExchange* pDX) {
  CQelDevDlgBase::DoDataExchange(pDX);
  DDX_Control(pDX, kList, m_list);
  DDX_Control(pDX, kHeaderStatic, m_headerStatic);
}

BOOL CDlgChooserBase::OnInitDialog() {
  CQelDevDlgBase::OnInitDialog();
  SetHeaderStatic(&m_headerStatic);
  PrepareList();
  PrepareColumn();
  FillList();
  FitColumn();
  RECT client{};
  GetClientRect(&client);
  ResizeControls(client.right - client.left, client.bottom - client.top);
  return TRUE;
}

void CDlgChooserBase::PrepareColumn() {
  m_list.ModifyListStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
  m_list.SetExtendedStyle(m_listExtendedStyles);
  CString caption;
  caption.LoadString(kColumnCaption);
  RECT client{};
  m_list.GetClientRect(&client);
  // Clamped at 0, so a list narrower than a scroll bar gets an empty column rather than a negative
  // width.
  m_list.InsertColumn(0, caption, LVCFMT_LEFT,
                      std::max(0, Width(client) - VerticalScrollBarWidth(m_list.GetWidget())));
}

void CDlgChooserBase::FitColumn() {
  const QFontMetrics metrics(m_list.GetFont());
  int widest = 0;
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    widest = std::max(widest, metrics.horizontalAdvance(m_list.GetItemText(row, 0).ToQString()));
  }
  // With check boxes and a small image list the lead is both images plus a padding each: 16-pixel
  // images give 16 + 6 + 16 + 6 = 44, and a widest text of 100 makes the column 44 + 100 + 12 =
  // 156.
  int lead = m_list.HasStateImages() ? m_list.GetStateImageSize() + kCellPadding : 0;
  if (m_list.HasImageList(LVSIL_SMALL)) {
    lead += m_list.GetImageSize(LVSIL_SMALL) + kCellPadding;
  }
  m_list.SetColumnWidth(0, lead + widest + 2 * kCellPadding);
}

void CDlgChooserBase::ResizeControls(int cx, int cy) {
  LayoutListAndButtons(*this, m_list, SpinButton(), cx, cy);
}

void CDlgChooserBase::LayoutListAndButtons(CQelDevDlgBase& dialog, CListCtrl& list, CWnd* spin,
                                           int cx, int cy) {
  RECT listRect{};
  GetControlRect(listRect, &dialog, &list);
  // The list's left offset in the template serves as the margin on every side.
  const int margin = listRect.left;

  int buttonsTop = cy - margin;
  int right = cx - margin;
  // Cancel is placed first, at the right edge, and OK to its left: with cx 240, margin 8 and
  // buttons 60 wide, Cancel spans 172 to 232 and OK 104 to 164. A missing button is skipped and
  // takes no room.
  for (int id : {IDCANCEL, IDOK}) {
    CWnd* button = dialog.GetDlgItem(id);
    if (button == nullptr) {
      continue;
    }
    RECT rect{};
    GetControlRect(rect, &dialog, button);
    const int top = cy - margin - Height(rect);
    button->MoveWindow(right - Width(rect), top, Width(rect), Height(rect));
    right -= Width(rect) + kButtonGap;
    // The list stops one margin above the higher of the two buttons.
    buttonsTop = std::min(buttonsTop, top);
  }

  int listRight = cx - margin;
  if (spin != nullptr && spin->GetWidget() != nullptr) {
    RECT spinRect{};
    GetControlRect(spinRect, &dialog, spin);
    const int spinLeft = cx - margin - Width(spinRect);
    spin->MoveWindow(spinLeft, spinRect.top, Width(spinRect), Height(spinRect));
    listRight = spinLeft - margin;
  }
  // Both sizes are clamped at 0 for a client area too small to hold the list.
  list.MoveWindow(listRect.left, listRect.top, std::max(0, listRight - listRect.left),
                  std::max(0, buttonsTop - margin - listRect.top));
}
