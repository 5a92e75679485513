/*
 * Runs a report list control that draws its own rows and turns presses into taps or tap-and-holds
 * for the windows that own it. Mouse messages go through OnButtonDown, which selects the row and
 * starts m_gesture; the gesture's outcome reaches the first owner, and a tap on the check box area
 * goes on to ContinueTap. DrawItem paints a row in colours from ChooseRowColors that every owner
 * may change, and fits each cell's text with LayoutCellText and FitText before DrawCell lets the
 * owners draw it. The header and measuring methods answer CListColumnHost for a column set.
 * m_pressUndecided is true only between the press and the gesture's outcome, and DrawItem relies
 * on focus changes calling RedrawSelection.
 */
#include "app/controls/QelDevListCtrl.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSet>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionHeader>
#include <QWidget>

#include <algorithm>

#include "QelCommon/PtrListLean.h"
#include "QelCommon/QelUtilLean.h"
#include "app/controls/ListCtrlOwner.h"
#include "app/QelDevSettings.h"
#include "framework/ListModel.h"
#include "framework/ListView.h"
#include "wince/Display.h"
#include "wince/WideQString.h"

namespace {

constexpr int kOwnerCapacity = 4;
// The label is cut to this length before FitText shortens it further to the cell's width.
constexpr int kMaxLabelLength = 520;  // characters of column 0 read for drawing
// Both insets are taken off each side of a cell's rectangle before its text is drawn: 2 pixels in
// column 0 and 6 in every other column.
constexpr int kFirstColumnInset = 2;
constexpr int kColumnInset = 6;
constexpr WCHAR kEllipsis[] = u"...";
// Only a cell whose whole text equals one of these markers shows a tick or a cross instead of its
// text.
constexpr WCHAR kTrueMarker[] = u"#true#";
constexpr WCHAR kFalseMarker[] = u"#false#";

QColor ToQColor(COLORREF colour) { return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

// RECT's right and bottom are exclusive and QRect's right() and bottom() inclusive, hence the -1:
// {0, 0, 10, 5} becomes a QRect 10 wide and 5 high.
QRect ToQRect(const RECT& rect) { return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)); }

// The inverse of ToQRect: left plus width gives the exclusive right again, so a round trip keeps
// the rectangle.
RECT ToRect(const QRect& rect) { return RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()}; }

// The prefix length that does not cut a surrogate pair in two.
int WholeCharacters(const QString& text, int length) {
  // Example: with length 3, where text[2] is a high surrogate and text[3] its low one, the result
  // is 2, so the pair is not split.
  if (length > 0 && length < text.size() && text.at(length - 1).isHighSurrogate() && text.at(length).isLowSurrogate()) {
    return length - 1;
  }
  return length;
}

}  // namespace

// Shared by every list; set by SetRowHeightSource and read by MeasureItem for the large-icons
// setting.
CQelDevSettings* CQelDevListCtrl::s_pRowHeightSource = nullptr;

CQelDevListCtrl::CQelDevListCtrl()
    : m_crText(GetSysColor(COLOR_WINDOWTEXT)),
      m_crBackground(GetSysColor(COLOR_WINDOW)),
      m_crIconBackground(GetSysColor(COLOR_WINDOW)) {
  // GET_X_LPARAM and GET_Y_LPARAM keep the sign, so a point left of or above the client area stays
  // negative.
  const auto pointOf = [](LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; };
  OnMessage(WM_LBUTTONDOWN, [this, pointOf](WPARAM wParam, LPARAM lParam) {
    OnButtonDown(wParam, pointOf(lParam), false);
    return LRESULT{0};
  });
  // Without owners a right press gets the default handling; with owners it is a tap-and-hold at
  // once.
  OnMessage(WM_RBUTTONDOWN, [this, pointOf](WPARAM wParam, LPARAM lParam) {
    if (OwnerCount() == 0) {
      return DefWindowProc(WM_RBUTTONDOWN, wParam, lParam);
    }
    OnButtonDown(wParam, pointOf(lParam), true);
    return LRESULT{0};
  });
  // Moves and the release feed the gesture, which decides between tap and hold; the default
  // handling still runs.
  OnMessage(WM_MOUSEMOVE, [this, pointOf](WPARAM wParam, LPARAM lParam) {
    m_gesture.Move(pointOf(lParam));
    return DefWindowProc(WM_MOUSEMOVE, wParam, lParam);
  });
  OnMessage(WM_LBUTTONUP, [this](WPARAM wParam, LPARAM lParam) {
    m_gesture.End();
    return DefWindowProc(WM_LBUTTONUP, wParam, lParam);
  });
  // Every owner hears the character in the order they were added, then the default handling runs.
  OnMessage(WM_CHAR, [this](WPARAM wParam, LPARAM lParam) {
    for (int i = 0; i < OwnerCount(); ++i) {
      Owner(i)->OnChar(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)),
                       HIWORD(static_cast<DWORD_PTR>(lParam)), this);
    }
    return DefWindowProc(WM_CHAR, wParam, lParam);
  });
  for (UINT message : {WM_SETFOCUS, WM_KILLFOCUS}) {
    OnMessage(message, [this, message](WPARAM wParam, LPARAM lParam) {
      // The default handling runs before the selection is repainted.
      const LRESULT result = DefWindowProc(message, wParam, lParam);
      // The other window is one of the list's own parts (its header): the rows keep their colours.
      CWnd* other = CWnd::FromHandle(reinterpret_cast<HWND>(wParam));
      if (!IsChild(other)) {
        OnFocusChange();
      }
      return result;
    });
  }
}

CQelDevListCtrl::~CQelDevListCtrl() = default;

void CQelDevListCtrl::OnDestroy() {
  // The pending gesture's callback captures this list, so it is cancelled before the window goes.
  m_gesture.Cancel();
  m_pressUndecided = false;
  CListCtrl::OnDestroy();
}

LRESULT CQelDevListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return CListCtrl::WindowProc(message, wParam, lParam);
}

void CQelDevListCtrl::AddOwner(CListCtrlOwner* pOwner) {
  // The owner list is made on the first AddOwner; owners are called in the order they were added.
  if (m_pOwners == nullptr) {
    m_pOwners = std::make_unique<CPtrListLean>(false, kOwnerCapacity, 0);
  }
  m_pOwners->Add(pOwner);
}

int CQelDevListCtrl::OwnerCount() const { return m_pOwners != nullptr ? m_pOwners->GetCount() : 0; }

// Null when no owner was ever added, so Owner(0) also tells whether there is a first owner.
CListCtrlOwner* CQelDevListCtrl::Owner(int index) const {
  return m_pOwners != nullptr ? static_cast<CListCtrlOwner*>(m_pOwners->GetAt(index)) : nullptr;
}

void CQelDevListCtrl::SetRowHeightSource(CQelDevSettings* pSettings) { s_pRowHeightSource = pSettings; }

BOOL CQelDevListCtrl::IsReportView() const { return (GetListStyle() & LVS_TYPEMASK) == LVS_REPORT; }

// Redraw is off while the style changes; only a report view whose style really changed is
// invalidated.
void CQelDevListCtrl::EnableOwnerDraw(BOOL bOn) {
  SetRedraw(FALSE);
  m_bOwnerDraw = bOn ? TRUE : FALSE;
  const BOOL changed = bOn ? ModifyListStyle(0, LVS_OWNERDRAWFIXED) : ModifyListStyle(LVS_OWNERDRAWFIXED, 0);
  if (changed && IsReportView()) {
    Invalidate(TRUE);
  }
  SetRedraw(TRUE);
}

void CQelDevListCtrl::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  if (lpMeasureItemStruct == nullptr) {
    return;
  }
  // The first height the list proposes is kept as the base (negative means none yet), so later
  // measures scale that base and never a height already doubled.
  if (m_nRowHeight < 0) {
    m_nRowHeight = static_cast<int>(lpMeasureItemStruct->itemHeight);
  }
  const BOOL largeIcons = s_pRowHeightSource != nullptr && s_pRowHeightSource->GetUseLargeIcons() ? TRUE : FALSE;
  lpMeasureItemStruct->itemHeight = static_cast<UINT>(RowHeightFor(m_nRowHeight, largeIcons));
}

int CQelDevListCtrl::RowHeightFor(int proposedHeight, BOOL largeIcons) {
  // Example: a proposed height of 16 becomes 33 with large icons and stays 16 without.
  return largeIcons ? proposedHeight * 2 + 1 : proposedHeight;
}

CString CQelDevListCtrl::FitText(const QFontMetrics& metrics, const CString& text, int width, int margin) {
  const QString& whole = text.ToQString();
  // A text of at most one character, or one that fits together with the margin, comes back
  // unchanged; a width of 0 or less gives an empty text.
  if (whole.size() <= 1 || metrics.horizontalAdvance(whole) + margin <= width) {
    return text;
  }
  if (width <= 0) {
    return CString();
  }
  // room is what is left for the prefix once the margin and the ellipsis are taken off; it may be
  // negative.
  const int room = width - margin - metrics.horizontalAdvance(qel::WideToQString(kEllipsis));
  // The longest prefix that fits; the extent grows with the prefix.
  int low = 1;
  int high = static_cast<int>(whole.size()) - 1;
  while (low < high) {
    const int middle = (low + high + 1) / 2;
    if (metrics.horizontalAdvance(whole.left(middle)) <= room) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  // Example: "Projet" with room for "Pro" gives low 3 and the result "Pro...".
  const int length = std::max(WholeCharacters(whole, low), 1);
  return CString(whole.left(length) + qel::WideToQString(kEllipsis));
}

CQelDevListCtrl::CellText CQelDevListCtrl::LayoutCellText(const QFontMetrics& metrics, const CString& text, int width,
                                                         int margin, int columnFormat) {
  // Right or centred alignment applies only to a text shown whole or to a glyph; a shortened text
  // is left-aligned so its start stays in view.
  CellText cell;
  // The markers are decided on the whole text: a tick or a cross fits any cell.
  if (text.Compare(kTrueMarker) == 0) {
    cell.glyph = CellGlyph::Tick;
  } else if (text.Compare(kFalseMarker) == 0) {
    cell.glyph = CellGlyph::Cross;
  }
  cell.text = cell.glyph == CellGlyph::None ? FitText(metrics, text, width, margin) : text;
  const bool fits = cell.glyph != CellGlyph::None || cell.text.Compare(text) == 0;
  cell.alignment = Qt::AlignLeft;
  if (fits && (columnFormat & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) {
    cell.alignment = Qt::AlignRight;
  } else if (fits && (columnFormat & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) {
    cell.alignment = Qt::AlignHCenter;
  }
  return cell;
}

// A row counts as highlighted when selected while the list has the focus or always shows its
// selection, or when it is drop-highlighted.
CQelDevListCtrl::RowColors CQelDevListCtrl::ChooseRowColors(UINT itemState, BOOL listHasFocus,
                                                           BOOL showSelectionAlways, COLORREF background,
                                                           COLORREF text) {
  RowColors colors;
  colors.highlighted =
      ((itemState & LVIS_SELECTED) != 0 && (listHasFocus || showSelectionAlways)) || (itemState & LVIS_DROPHILITED) != 0;
  // With the focus the system highlight colours are used; without it the button face colour shows
  // the selection in a muted way.
  if (colors.highlighted && listHasFocus) {
    colors.background = GetSysColor(COLOR_HIGHLIGHT);
    colors.text = GetSysColor(COLOR_HIGHLIGHTTEXT);
  } else if (colors.highlighted) {
    colors.background = GetSysColor(COLOR_BTNFACE);
    colors.text = GetSysColor(COLOR_WINDOWTEXT);
  } else {
    colors.background = background;
    colors.text = text;
  }
  return colors;
}

// The CListColumnHost methods map directly onto the list's own columns: a header column is a list
// column at the same index.
int CQelDevListCtrl::GetHeaderColumnCount() const { return GetColumnCount(); }

void CQelDevListCtrl::DeleteHeaderColumn(int column) { DeleteColumn(column); }

void CQelDevListCtrl::InsertHeaderColumn(int column, LPCWSTR caption, int width) {
  InsertColumn(column, caption, LVCFMT_LEFT, width);
}

int CQelDevListCtrl::GetHeaderColumnWidth(int column) const { return GetColumnWidth(column); }

void CQelDevListCtrl::SetHeaderColumnWidth(int column, int width) { SetColumnWidth(column, width); }

bool CQelDevListCtrl::IsHeaderColumnSizedByUser(int column) const { return IsColumnSizedByUser(column) != FALSE; }

void CQelDevListCtrl::SetHeaderColumnSizedByUser(int column, bool byUser) {
  SetColumnSizedByUser(column, byUser ? TRUE : FALSE);
}

void CQelDevListCtrl::SetSortIndicator(int column, bool ascending) {
  CListCtrl::SetSortIndicator(column, ascending ? TRUE : FALSE);
}

int CQelDevListCtrl::GetRowCount() const { return GetItemCount(); }

int CQelDevListCtrl::GetTopRow() const { return GetTopIndex(); }

int CQelDevListCtrl::MeasureWidestCell(int column, int firstRow, int endRow) const {
  const qel::ListView* view = GetListView();
  if (view == nullptr) {
    return 0;
  }
  // One metrics for the run, and the model's own texts (shared, not copied). Laying a text out
  // costs far more than looking it up, and columns repeat their texts (times, types, "Oui"):
  // each different text is measured once.
  const QFontMetrics metrics(GetFont());
  // Rows are read from the model from max(firstRow, 0) up to endRow.
  const qel::ListModel& model = *view->Model();
  QSet<QString> measured;
  int widest = 0;
  for (int row = std::max(firstRow, 0); row < endRow; ++row) {
    const QString text = model.Text(row, column);
    const qsizetype known = measured.size();
    measured.insert(text);
    // The set only grows on a text not seen before, so only new texts are measured.
    if (measured.size() > known) {
      widest = std::max(widest, metrics.horizontalAdvance(text));
    }
  }
  return widest;
}

int CQelDevListCtrl::MeasureText(LPCWSTR text) const {
  return QFontMetrics(GetFont()).horizontalAdvance(CString(text).ToQString());
}

int CQelDevListCtrl::GetAverageCharWidth() const { return QFontMetrics(GetFont()).averageCharWidth(); }

int CQelDevListCtrl::MeasureHeaderText(LPCWSTR caption) const {
  const qel::ListView* view = GetListView();
  if (view == nullptr) {
    // Without a view there is no header to ask, so the caption is measured as plain text in the
    // list's font.
    return MeasureText(caption);
  }
  // As the header measures a section for its contents, with a sort mark whether or not the
  // column is sorted now: sorting later cuts no caption.
  const QHeaderView* header = view->header();
  QStyleOptionHeader option;
  option.initFrom(header);
  option.orientation = Qt::Horizontal;
  // The caption is measured in the header's font made bold.
  QFont bold = header->font();
  bold.setBold(true);
  option.fontMetrics = QFontMetrics(bold);
  option.text = CString(caption).ToQString();
  option.sortIndicator = QStyleOptionHeader::SortDown;
  return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
}

void CQelDevListCtrl::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  QPainter* painter = lpDrawItemStruct != nullptr ? lpDrawItemStruct->pDC : nullptr;
  QWidget* widget = GetWidget();
  // Only a report view is drawn; the painter's state is saved here and restored at the end.
  if (painter == nullptr || widget == nullptr || !IsReportView()) {
    return;
  }
  painter->save();
  const int row = static_cast<int>(lpDrawItemStruct->itemID);
  const CString label = GetItemText(row, 0).Left(kMaxLabelLength);
  const UINT state = GetItemState(row, ~0U);
  const BOOL hasFocus = widget->hasFocus() ? TRUE : FALSE;

  // The colours are chosen first; then each owner in turn may change them, and a later owner sees
  // an earlier one's changes.
  RowColors colors = ChooseRowColors(state, hasFocus, (GetListStyle() & LVS_SHOWSELALWAYS) != 0 ? TRUE : FALSE,
                                     m_crBackground, m_crText);
  for (int i = 0; i < OwnerCount(); ++i) {
    Owner(i)->GetItemColors(row, colors.highlighted, colors.background, colors.text);
  }

  const QRect bounds = ToQRect(lpDrawItemStruct->rcItem);
  RECT labelRect;
  GetItemRect(row, &labelRect, LVIR_LABEL);
  // The fill starts at the label's left edge; the state image and the icon left of it are drawn
  // separately.
  const QRect filled(QPoint(labelRect.left, bounds.top()), bounds.bottomRight());
  painter->fillRect(filled, ToQColor(colors.background));

  // The state image (a check box) at the row's left edge, centred when the row is taller.
  if (const UINT stateImage = STATEIMAGEINDEX(state); stateImage != 0) {
    const int size = GetStateImageSize();
    QRect place(bounds.left(), bounds.top(), size, size);
    if (size < bounds.height()) {
      place.moveTop(bounds.top() + (bounds.height() - size) / 2);
    }
    DrawStateImage(painter, static_cast<int>(stateImage) - 1, place);
  }

  // The small icon, blended with the icon background when cut, with the highlight when selected.
  if (HasImageList(LVSIL_SMALL) && bounds.width() >= 2) {
    RECT iconRect;
    GetItemRect(row, &iconRect, LVIR_ICON);
    const int size = GetImageSize(LVSIL_SMALL);
    const QRect place(iconRect.left, bounds.top() + (bounds.height() - size) / 2, size, size);
    // The icon is drawn into a pixmap filled with the icon background, then covered at half
    // opacity with the icon background when cut, or with the highlight colour when highlighted.
    QPixmap icon(size, size);
    icon.fill(ToQColor(m_crIconBackground));
    {
      QPainter iconPainter(&icon);
      DrawImage(&iconPainter, LVSIL_SMALL, GetItemImage(row), QRect(0, 0, size, size));
      if ((state & LVIS_CUT) != 0 || colors.highlighted) {
        QColor blend = ToQColor((state & LVIS_CUT) != 0 ? m_crIconBackground : GetSysColor(COLOR_HIGHLIGHT));
        blend.setAlpha(128);
        iconPainter.fillRect(icon.rect(), blend);
      }
    }
    painter->drawPixmap(place.topLeft(), icon);
  }

  const QFont font = GetFont();
  const QFontMetrics metrics(font);
  painter->setFont(font);

  const QRect firstCell = ToQRect(labelRect);
  // Column 0 is fitted to the label's full width with kFirstColumnMargin and drawn inset by
  // kFirstColumnInset on each side.
  DrawCell(painter, row, 0, firstCell.adjusted(kFirstColumnInset, 0, -kFirstColumnInset, 0),
           LayoutCellText(metrics, label, firstCell.width(), kFirstColumnMargin, LVCFMT_LEFT), colors.text);

  // The cells as wide as they are drawn: the last column may take the list's free width.
  LVCOLUMN column;
  column.mask = LVCF_FMT;
  // The sub-items start after column 0's drawn width; the loop ends at the first column GetColumn
  // cannot read.
  int left = bounds.left() + GetColumnDrawnWidth(0);
  for (int subItem = 1; GetColumn(subItem, &column); ++subItem) {
    const int width = GetColumnDrawnWidth(subItem);
    const QRect cell(left, bounds.top(), width, bounds.height());
    left += width;
    DrawCell(painter, row, subItem, cell.adjusted(kColumnInset, 0, -kColumnInset, 0),
             LayoutCellText(metrics, GetItemText(row, subItem), width, kColumnMargin, column.fmt), colors.text);
  }

  // The focus frame is drawn only on the focused row while the list itself has the focus, over the
  // same area as the fill.
  if ((state & LVIS_FOCUSED) != 0 && hasFocus) {
    QStyleOptionFocusRect focus;
    focus.initFrom(widget);
    focus.rect = filled;
    focus.backgroundColor = ToQColor(colors.background);
    widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
  }
  painter->restore();
}

void CQelDevListCtrl::DrawCell(QPainter* painter, int row, int column, const QRect& textRect, const CellText& cell,
                               COLORREF textColor) {
  const RECT rect = ToRect(textRect);
  BOOL drawn = FALSE;
  // Every owner is asked, even after one has drawn, each with the painter's state restored
  // afterwards; when any owner drew, the list draws nothing.
  for (int i = 0; i < OwnerCount(); ++i) {
    painter->save();
    if (Owner(i)->DrawCellText(row, column, painter, rect, cell.text)) {
      drawn = TRUE;
    }
    painter->restore();
  }
  if (drawn) {
    return;
  }
  const QColor color = ToQColor(textColor);
  if (cell.glyph != CellGlyph::None) {
    DrawGlyph(painter, textRect, cell.glyph, cell.alignment, color);
    return;
  }
  painter->setPen(color);
  // The text stays on one line, vertically centred, and is not clipped to its rectangle.
  painter->drawText(textRect, static_cast<int>(cell.alignment | Qt::AlignVCenter) | Qt::TextSingleLine | Qt::TextDontClip,
                    cell.text.ToQString());
}

void CQelDevListCtrl::DrawGlyph(QPainter* painter, const QRect& rect, CellGlyph glyph, Qt::Alignment alignment,
                                const QColor& color) {
  // Example: a cell 20 high with a font 16 high gives min(16, 14) = 14; the side is kept between 6
  // and 64.
  const int side = std::clamp(std::min(rect.height() - 4, painter->fontMetrics().height() - 2), 6, 64);
  QRect box(0, 0, side, side);
  box.moveTop(rect.top() + (rect.height() - side) / 2);
  if (alignment & Qt::AlignRight) {
    box.moveRight(rect.right());
  } else if (alignment & Qt::AlignHCenter) {
    box.moveLeft(rect.left() + (rect.width() - side) / 2);
  } else {
    box.moveLeft(rect.left());
  }
  const QRectF b(box);
  QPainterPath path;
  // The strokes are placed at fractions of the box, so they scale with the side; the pen is side /
  // 7 wide, at least 1.5 (2 for a side of 14).
  if (glyph == CellGlyph::Tick) {
    path.moveTo(b.left() + 0.12 * b.width(), b.top() + 0.55 * b.height());
    path.lineTo(b.left() + 0.40 * b.width(), b.top() + 0.82 * b.height());
    path.lineTo(b.left() + 0.88 * b.width(), b.top() + 0.18 * b.height());
  } else {
    path.moveTo(b.left() + 0.2 * b.width(), b.top() + 0.2 * b.height());
    path.lineTo(b.left() + 0.8 * b.width(), b.top() + 0.8 * b.height());
    path.moveTo(b.left() + 0.8 * b.width(), b.top() + 0.2 * b.height());
    path.lineTo(b.left() + 0.2 * b.width(), b.top() + 0.8 * b.height());
  }
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(color, std::max(1.5, side / 7.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter->drawPath(path);
  painter->restore();
}

void CQelDevListCtrl::RedrawSelection() {
  if (GetWidget() == nullptr) {
    return;
  }
  // Each row is invalidated from its label's left edge to its right bound, the area DrawItem
  // fills.
  const auto invalidateRow = [this](int row) {
    RECT label;
    RECT bounds;
    if (GetItemRect(row, &label, LVIR_LABEL) && GetItemRect(row, &bounds, LVIR_BOUNDS)) {
      bounds.left = label.left;
      InvalidateRect(&bounds, FALSE);
    }
  };
  invalidateRow(GetNextItem(-1, LVNI_FOCUSED));
  // Every selected row changes colour with the focus, also in a list that always shows its
  // selection.
  for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED)) {
    invalidateRow(row);
  }
  // UpdateWindow paints the invalidated rows at once rather than later.
  UpdateWindow();
}

void CQelDevListCtrl::OnFocusChange() {
  // Only an owner-draw report view repaints, since only its row colours depend on whether the list
  // has the focus.
  if (m_bOwnerDraw && IsReportView()) {
    RedrawSelection();
  }
}

void CQelDevListCtrl::OnButtonDown(WPARAM wParam, POINT point, bool rightClick) {
  const int row = HitTest(point);
  // Set before the selection below: its owners learn of it while the press is undecided.
  m_pressUndecided = OwnerCount() > 0;
  if (row >= 0) {
    // In a multiple-selection list, Control toggles the pressed row's selection; otherwise only
    // the pressed row stays selected.
    if ((GetListStyle() & LVS_SINGLESEL) == 0 && (wParam & MK_CONTROL) != 0) {
      SetItemState(row, GetItemState(row, LVIS_SELECTED) ^ LVIS_SELECTED, LVIS_SELECTED);
    } else {
      for (int other = GetNextItem(-1, LVNI_SELECTED); other >= 0; other = GetNextItem(other, LVNI_SELECTED)) {
        if (other != row) {
          SetItemState(other, 0, LVIS_SELECTED);
        }
      }
      SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    // The keyboard goes on from the tapped row.
    SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
  }
  if (OwnerCount() > 0) {
    // A right press with owners is a tap-and-hold at once, without a gesture.
    if (rightClick) {
      OnTapAndHold(point);
      m_pressUndecided = false;
      return;
    }
    // wParam and point are captured by value for when the gesture decides.
    m_gesture.Begin(point, [this, wParam, point](qel::TapAndHoldGesture::Outcome outcome) {
      if (outcome == qel::TapAndHoldGesture::Outcome::Hold) {
        OnTapAndHold(point);
        m_pressUndecided = false;
      } else {
        m_pressUndecided = false;
        ContinueTap(wParam, point);
        if (CListCtrlOwner* first = Owner(0)) {
          // The row is hit-tested again, since ContinueTap and the time passed may have changed
          // the rows.
          first->OnTap(HitTest(point));
        }
      }
    });
    return;
  }
  // Without owners a press goes straight on as a tap.
  ContinueTap(wParam, point);
}

void CQelDevListCtrl::OnTapAndHold(POINT point) {
  const int row = HitTest(point);
  if (row < 0) {
    // An item index of -1 applies the state to every row, so a hold off the rows clears the whole
    // selection.
    SetItemState(-1, 0, LVIS_SELECTED);
  }
  if (CListCtrlOwner* first = Owner(0)) {
    first->OnTapAndHold(point.x, point.y, row);
  }
}

// Only a press within the check box area at the row's left edge goes on to the default handling;
// the area is twice as wide on a high-DPI display.
void CQelDevListCtrl::ContinueTap(WPARAM wParam, POINT point) {
  const int row = HitTest(point);
  RECT bounds;
  if (row < 0 || !GetItemRect(row, &bounds, LVIR_BOUNDS)) {
    return;
  }
  const int checkBoxWidth = IsHighDpi() ? 2 * kCheckBoxAreaWidth : kCheckBoxAreaWidth;
  if (point.x < bounds.left || point.x >= bounds.left + checkBoxWidth) {
    return;  // a tap beside the check box only selects
  }
  const UINT before = STATEIMAGEINDEX(GetItemState(row, LVIS_STATEIMAGEMASK));
  // The coordinates go through short and WORD so that negative values pack into the LPARAM as the
  // default handling reads them.
  DefWindowProc(WM_LBUTTONDOWN, wParam,
                MAKELPARAM(static_cast<WORD>(static_cast<short>(point.x)), static_cast<WORD>(static_cast<short>(point.y))));
  // The default handling may have removed rows, so the row is checked again before its state is
  // read.
  if (row >= GetItemCount()) {
    return;
  }
  const UINT after = STATEIMAGEINDEX(GetItemState(row, LVIS_STATEIMAGEMASK));
  // When the default handling left the check box as it was, its state image switches between 1 and
  // 2, unchecked and checked.
  if ((GetExtendedStyle() & LVS_EX_CHECKBOXES) != 0 && before == after) {
    SetItemState(row, INDEXTOSTATEIMAGEMASK(before == 1 ? 2 : 1), LVIS_STATEIMAGEMASK);
  }
}
