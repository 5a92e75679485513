// The program's report list: its drawing decisions (shortened texts and their alignment,
// ticks and crosses, row colours, two-line rows), the rows it paints with the owner's colours
// and a selection colour that follows the focus, and its taps: tap-and-hold (held or right
// click) reported to the first owner, check boxes that toggle exactly once.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "app/controls/ListColumnArray.h"
#include "app/controls/ListCtrlOwner.h"
#include "app/controls/QelDevListCtrl.h"
#include "app/QelDevSettings.h"
#include "framework/ListView.h"
#include "support/TempDataFolder.h"
#include "wince/Display.h"

namespace {

using qel::test::HostWindow;
using qel::test::RunLoopPast;
using qel::test::RunLoopUntil;
using qel::test::WidgetApplication;
using CellGlyph = CQelDevListCtrl::CellGlyph;

constexpr COLORREF kLightRed = 0x8080FF;

class RecordingOwner : public CListCtrlOwner {
 public:
  struct Hold {
    int x;
    int y;
    int row;
  };
  struct Cell {
    int row;
    int column;
    std::u16string text;
  };

  void GetItemColors(int nRow, BOOL bSelected, COLORREF& crBackground, COLORREF& /*crText*/) override {
    if (!bSelected && backgrounds.count(nRow) != 0) {
      crBackground = backgrounds[nRow];
    }
  }
  void OnChar(UINT nChar, UINT /*nRepCnt*/, UINT /*nFlags*/, CQelDevListCtrl* /*pListCtrl*/) override {
    chars.push_back(nChar);
  }
  BOOL DrawCellText(int nRow, int nColumn, QPainter* /*pDC*/, const RECT& /*rcText*/, const CString& strText) override {
    cells.push_back({nRow, nColumn, strText.ToStdString()});
    return FALSE;
  }
  void OnTapAndHold(int x, int y, int nRow) override { holds.push_back({x, y, nRow}); }

  std::map<int, COLORREF> backgrounds;
  std::vector<Cell> cells;
  std::vector<UINT> chars;
  std::vector<Hold> holds;
};

// Counts the taps that reach the framework's own handling, which may be told not to toggle.
class TestList : public CQelDevListCtrl {
 public:
  bool frameworkToggles = true;
  int frameworkTaps = 0;

 protected:
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_LBUTTONDOWN) {
      ++frameworkTaps;
      if (!frameworkToggles) {
        return 0;
      }
    }
    return CQelDevListCtrl::DefWindowProc(message, wParam, lParam);
  }
};

QFontMetrics Metrics() {
  WidgetApplication();
  return QFontMetrics(QApplication::font());
}

int Advance(const QString& text) { return Metrics().horizontalAdvance(text); }

// ---- Drawing decisions ----

TEST(ListDrawingDecisions, TextsAreShortenedWithDotsToTheirCell) {
  // The title includes an accented letter, so these widths are measured with the same font metrics
  // the list is given, not assumed per character.
  const QString title = u"Réunion de projet"_qs;
  // The width of the three dots is added to every expected width, because a shortened text must
  // fit together with its dots.
  const int dots = Advance(u"..."_qs);
  // Here width is the whole cell and margin is the part of it that text may not use, so the room
  // for text is width minus margin.
  struct Case {
    const char* name;
    QString text;
    int width;
    int margin;
    QString expected;
  };
  // Traced: "room for a word" leaves exactly Advance("Réunion") plus the dots, so "Réunion..."
  // fits; one pixel less forces "Réunio...". Width 3 still keeps one character plus dots, width 0
  // gives nothing, and a lone "W" is never shortened. The last case leaves room for one emoji, the
  // dots and half another, and expects the cut to fall between surrogate pairs.
  const std::vector<Case> cases = {
      {"fits exactly", title, Advance(title) + 4, 4, title},
      {"room for a word", title, Advance(u"Réunion"_qs) + dots + 12, 12, u"Réunion..."_qs},
      {"a pixel less than the word", title, Advance(u"Réunion"_qs) + dots + 11, 12, u"Réunio..."_qs},
      {"at least one character", title, 3, 4, u"R..."_qs},
      {"no width", title, 0, 4, QString()},
      {"a single character stays", u"W"_qs, 1, 12, u"W"_qs},
      {"empty stays empty", QString(), 0, 4, QString()},
      {"a pair of surrogates is not cut", u"😀😀😀😀😀😀"_qs, Advance(u"😀"_qs) + dots + Advance(u"😀"_qs) / 2, 0,
       u"😀..."_qs},
  };
  // SCOPED_TRACE names the failing case, since all cases share one assertion.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CQelDevListCtrl::FitText(Metrics(), CString(c.text), c.width, c.margin).ToQString(), c.expected);
  }
}

// Checks every width from 1 up to the full text for two properties: the kept prefix fits with its
// dots, and one more character would not.
TEST(ListDrawingDecisions, AShortenedTextIsTheLongestPrefixThatFitsWithItsDots) {
  const QString title = u"Réunion de projet"_qs;
  const int dots = Advance(u"..."_qs);
  const int margin = 12;
  for (int width = 1; width <= Advance(title) + margin; ++width) {
    SCOPED_TRACE(width);
    const QString shown = CQelDevListCtrl::FitText(Metrics(), CString(title), width, margin).ToQString();
    // Only at exactly the text's advance plus margin is the title kept whole with no dots.
    if (width == Advance(title) + margin) {
      EXPECT_EQ(shown, title);
      continue;
    }
    ASSERT_TRUE(shown.endsWith(u"..."_qs));
    // kept counts the characters shown before the three dots.
    const qsizetype kept = shown.size() - 3;
    ASSERT_GE(kept, 1);
    EXPECT_EQ(shown.left(kept), title.left(kept));
    // A single kept character is exempt from the fit check, because FitText keeps at least one
    // character even when it does not fit (see the width 3 case above).
    if (kept > 1) {
      EXPECT_LE(Advance(title.left(kept)) + dots + margin, width);
    }
    // Maximality: adding the next character of the title, with dots and margin, must exceed the
    // width.
    EXPECT_GT(Advance(title.left(kept + 1)) + dots + margin, width);
  }
}

TEST(ListDrawingDecisions, MarkersBecomeGlyphsAndAlignmentHoldsOnlyForTextsThatFit) {
  // roomy is exactly enough for the duration with the 12-pixel margin passed to LayoutCellText
  // below, so roomy - 1 forces a cut.
  const QString duration = u"12:30:00"_qs;
  const int roomy = Advance(duration) + 12;
  struct Case {
    const char* name;
    QString text;
    int width;
    int format;
    CellGlyph glyph;
    Qt::Alignment alignment;
    QString shown;
  };
  // Only the exact lower-case markers become a tick or cross, and their text is passed on whole,
  // even in a 20-pixel column. Right and centred alignment hold only while the text fits. At roomy
  // - 1 the text is shortened like FitText with the same width and margin, and it falls back to
  // left alignment.
  const std::vector<Case> cases = {
      {"true marker", u"#true#"_qs, 100, LVCFMT_LEFT, CellGlyph::Tick, Qt::AlignLeft, u"#true#"_qs},
      {"false marker", u"#false#"_qs, 100, LVCFMT_LEFT, CellGlyph::Cross, Qt::AlignLeft, u"#false#"_qs},
      {"marker in a narrow centred column", u"#true#"_qs, 20, LVCFMT_CENTER, CellGlyph::Tick, Qt::AlignHCenter,
       u"#true#"_qs},
      {"marker in another case is text", u"#TRUE#"_qs, 200, LVCFMT_LEFT, CellGlyph::None, Qt::AlignLeft, u"#TRUE#"_qs},
      {"right column, text fits", duration, roomy, LVCFMT_RIGHT, CellGlyph::None, Qt::AlignRight, duration},
      {"right column, text cut", duration, roomy - 1, LVCFMT_RIGHT, CellGlyph::None, Qt::AlignLeft,
       CQelDevListCtrl::FitText(Metrics(), CString(duration), roomy - 1, 12).ToQString()},
      {"centred column, text fits", duration, roomy, LVCFMT_CENTER, CellGlyph::None, Qt::AlignHCenter, duration},
      {"left column", duration, roomy, LVCFMT_LEFT, CellGlyph::None, Qt::AlignLeft, duration},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CQelDevListCtrl::CellText cell = CQelDevListCtrl::LayoutCellText(Metrics(), CString(c.text), c.width, 12, c.format);
    EXPECT_EQ(cell.glyph, c.glyph);
    EXPECT_EQ(cell.alignment, c.alignment);
    EXPECT_EQ(cell.text.ToQString(), c.shown);
  }
  // Confirms that the roomy - 1 case really was shortened, so the left-alignment fallback above is
  // tested on a cut text.
  EXPECT_TRUE(CQelDevListCtrl::LayoutCellText(Metrics(), CString(duration), roomy - 1, 12, LVCFMT_RIGHT)
                  .text.ToQString()
                  .endsWith(u"..."_qs));
}

TEST(ListDrawingDecisions, RowColoursFollowSelectionAndFocus) {
  const COLORREF own = 0x123456;
  const COLORREF ownText = 0x654321;
  struct Case {
    const char* name;
    UINT state;
    BOOL focus;
    BOOL showAlways;
    BOOL highlighted;
    COLORREF background;
    COLORREF text;
  };
  // Selected with focus gets the highlight colours. Selected without focus gets button face with
  // window text only if shown always; otherwise it gets the owner's colours and is not
  // highlighted. A drop target is highlighted without focus even when not shown always.
  // Focused-only and plain rows keep the owner's colours.
  const std::vector<Case> cases = {
      {"selected with focus", LVIS_SELECTED, TRUE, FALSE, TRUE, GetSysColor(COLOR_HIGHLIGHT),
       GetSysColor(COLOR_HIGHLIGHTTEXT)},
      {"selected without focus, shown always", LVIS_SELECTED, FALSE, TRUE, TRUE, GetSysColor(COLOR_BTNFACE),
       GetSysColor(COLOR_WINDOWTEXT)},
      {"selected without focus, hidden", LVIS_SELECTED, FALSE, FALSE, FALSE, own, ownText},
      {"drop target without focus", LVIS_DROPHILITED, FALSE, FALSE, TRUE, GetSysColor(COLOR_BTNFACE),
       GetSysColor(COLOR_WINDOWTEXT)},
      {"focused only", LVIS_FOCUSED, TRUE, TRUE, FALSE, own, ownText},
      {"plain row", 0, TRUE, TRUE, FALSE, own, ownText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CQelDevListCtrl::RowColors colors = CQelDevListCtrl::ChooseRowColors(c.state, c.focus, c.showAlways, own, ownText);
    EXPECT_EQ(colors.highlighted, c.highlighted);
    EXPECT_EQ(colors.background, c.background);
    EXPECT_EQ(colors.text, c.text);
  }
}

// Traced: a proposed height of 17 with large icons gives 2 * 17 + 1 = 35, and without them stays
// 17.
TEST(ListDrawingDecisions, LargeIconsMakeRowsTwiceAsHighPlusOne) {
  EXPECT_EQ(CQelDevListCtrl::RowHeightFor(17, TRUE), 35);
  EXPECT_EQ(CQelDevListCtrl::RowHeightFor(17, FALSE), 17);
}

// ---- The list on screen ----

class ListControl : public ::testing::Test {
 protected:
  // The host is 420 by 260 while lists take the top 230 pixels, leaving room below for a line edit
  // that can take the focus away.
  void SetUp() override {
    host = std::make_unique<HostWindow>(420, 260);
    // The fixture does not delete this line edit; it is parented to the host's widget and goes
    // with it.
    other = new QLineEdit(host->GetWidget());  // owned by the host window
    other->setGeometry(0, 240, 100, 20);
    other->show();
  }

  // A fresh list of three rows on the host, owner drawn, with the focus.
  std::unique_ptr<TestList> MakeList(DWORD exStyle = 0, bool withOwner = true) {
    // LVS_SHOWSELALWAYS keeps a selected row highlighted after the focus leaves, which the focus
    // colour test relies on.
    auto list = std::make_unique<TestList>();
    EXPECT_TRUE(list->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                             RECT{0, 0, 420, 230}, host.get(), 1000));
    // Extended styles such as LVS_EX_CHECKBOXES are applied after Create, before any rows are
    // inserted.
    list->SetExtendedStyle(exStyle);
    list->InsertColumn(0, u"Début", LVCFMT_LEFT, 120);
    list->InsertColumn(1, u"Durée", LVCFMT_RIGHT, 60);
    list->InsertColumn(2, u"Titre", LVCFMT_LEFT, 200);
    // Row 0's title is long enough to be shortened in the title column. Rows 1 and 2 carry the
    // tick and cross markers in that column.
    const std::vector<std::vector<const char16_t*>> rows = {
        {u"08:00", u"01:30:00", u"Réunion de projet avec toute l'équipe"},
        {u"09:30", u"00:15:00", u"#true#"},
        {u"09:45", u"02:00:00", u"#false#"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int row = list->InsertItem(static_cast<int>(i), rows[i][0]);
      list->SetItemText(row, 1, rows[i][1]);
      list->SetItemText(row, 2, rows[i][2]);
    }
    // The owner is optional so the check box test can also run a list with no owner at all.
    if (withOwner) {
      list->AddOwner(&owner);
    }
    // Owner drawing is switched on only after the rows and owner are in place.
    list->EnableOwnerDraw(TRUE);
    list->GetWidget()->show();
    list->SetFocus();
    // The focus arrives through the event loop, so the list is returned only once its widget
    // really has it.
    RunLoopUntil([&] { return list->GetWidget()->hasFocus(); });
    return list;
  }

  // Mouse events go to the list view's viewport, not to the outer widget.
  static QWidget* Surface(TestList& list) { return list.GetListView()->viewport(); }
  // Converts list coordinates to viewport coordinates by subtracting the view's viewport offset.
  static QPoint InSurface(TestList& list, POINT point) {
    return QPoint(point.x, point.y) - list.GetListView()->ViewportOffset();
  }
  // Aims 60 pixels into the label, inside the 120-pixel first column and away from a check box at
  // the row's left edge.
  static POINT LabelPoint(TestList& list, int row) {
    RECT label;
    list.GetItemRect(row, &label, LVIR_LABEL);
    return POINT{label.left + 60, (label.top + label.bottom) / 2};
  }
  // Eight pixels in from the row's left edge, where the check box is expected to be.
  static POINT CheckBoxPoint(TestList& list, int row) {
    RECT bounds;
    list.GetItemRect(row, &bounds, LVIR_BOUNDS);
    return POINT{bounds.left + 8, (bounds.top + bounds.bottom) / 2};
  }
  // A point 40 pixels under the last row, at x 40, where no row is hit.
  static POINT BelowTheRows(TestList& list) {
    RECT last;
    list.GetItemRect(list.GetItemCount() - 1, &last, LVIR_BOUNDS);
    return POINT{40, last.bottom + 40};
  }
  static void Press(TestList& list, POINT point, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(Surface(list), button, {}, InSurface(list, point));
  }
  static void Release(TestList& list, POINT point, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseRelease(Surface(list), button, {}, InSurface(list, point));
  }
  static void Click(TestList& list, POINT point) {
    QTest::mouseClick(Surface(list), Qt::LeftButton, {}, InSurface(list, point));
  }
  // The colour painted a little inside the right end of the row's first cell.
  static COLORREF RowColour(TestList& list, int row) {
    RECT label;
    list.GetItemRect(row, &label, LVIR_LABEL);
    // grab() repaints the whole widget, so each call reflects the current selection and focus.
    const QColor colour = list.GetWidget()->grab().toImage().pixelColor(label.right - 4, (label.top + label.bottom) / 2);
    // Converts the sampled colour to a COLORREF so it can be compared with GetSysColor and the
    // owner's colours.
    return RGB(static_cast<BYTE>(colour.red()), static_cast<BYTE>(colour.green()), static_cast<BYTE>(colour.blue()));
  }

  std::unique_ptr<HostWindow> host;
  QLineEdit* other = nullptr;
  RecordingOwner owner;
};

TEST_F(ListControl, RowsTakeTheOwnersColoursAndTheSelectionFollowsTheFocus) {
  auto list = MakeList();
  owner.backgrounds[1] = kLightRed;
  owner.backgrounds[0] = kLightRed;  // a selected row keeps the selection colours
  // Row 0 is both selected and focused, and the list has the focus from MakeList.
  list->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

  EXPECT_EQ(RowColour(*list, 0), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(RowColour(*list, 1), kLightRed);
  // Row 2 has no entry in the owner's map, so it keeps the window colour.
  EXPECT_EQ(RowColour(*list, 2), GetSysColor(COLOR_WINDOW));

  // Moving the focus to the line edit should turn the selection from highlight to button face.
  other->setFocus();
  ASSERT_TRUE(RunLoopUntil([&] { return !list->GetWidget()->hasFocus(); }));
  EXPECT_EQ(RowColour(*list, 0), GetSysColor(COLOR_BTNFACE));

  // Taking the focus back must restore the highlight colour, not leave the unfocused colour
  // behind.
  list->SetFocus();
  ASSERT_TRUE(RunLoopUntil([&] { return list->GetWidget()->hasFocus(); }));
  EXPECT_EQ(RowColour(*list, 0), GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(ListControl, CellsReachTheOwnerShortenedAndMarkersWhole) {
  auto list = MakeList();
  // Wider than the last column, which takes the list's free width.
  list->SetItemText(0, 2, u"Réunion de projet avec toute l'équipe de développement et celle des ventes");
  // Grabbing forces a paint, which is what fills owner.cells.
  list->GetWidget()->grab();
  // Returns the last text recorded for the cell, since repeated paints append duplicates. The
  // placeholder makes a cell that was never drawn fail its comparison.
  const auto drawn = [&](int row, int column) {
    std::u16string text = u"<not drawn>";
    for (const RecordingOwner::Cell& cell : owner.cells) {
      if (cell.row == row && cell.column == column) {
        text = cell.text;
      }
    }
    return QString::fromStdU16String(text);
  };
  EXPECT_EQ(drawn(0, 0), u"08:00"_qs);
  EXPECT_TRUE(drawn(0, 2).startsWith(u"Réunion"_qs));
  EXPECT_TRUE(drawn(0, 2).endsWith(u"..."_qs));
  EXPECT_EQ(drawn(1, 2), u"#true#"_qs);
  EXPECT_EQ(drawn(2, 2), u"#false#"_qs);
}

TEST_F(ListControl, OwnerDrawingPaintsTheGlyphsInsteadOfTheMarkers) {
  auto list = MakeList();
  // The tick and the cross are strokes in the text colour; the marker text is not painted.
  const auto inkIn = [&](int row) {
    RECT bounds;
    list->GetItemRect(row, &bounds, LVIR_BOUNDS);
    const QImage image = list->GetWidget()->grab().toImage();
    int ink = 0;
    const int left = bounds.left + list->GetColumnWidth(0) + list->GetColumnWidth(1);
    for (int x = left; x < left + list->GetColumnWidth(2); ++x) {
      for (int y = bounds.top; y < bounds.bottom; ++y) {
        if (image.pixelColor(x, y).lightness() < 128) {
          ++ink;
        }
      }
    }
    return std::pair{ink, left};
  };
  // Row 1 holds the tick marker.
  const auto [tickInk, left] = inkIn(1);
  EXPECT_GT(tickInk, 0);
  // The marker as text would be far wider than the glyph: no ink beyond the glyph's box.
  RECT bounds;
  list->GetItemRect(1, &bounds, LVIR_BOUNDS);
  const QImage image = list->GetWidget()->grab().toImage();
  // Scans from the column's left plus 6 plus one row height, roughly beyond a square glyph, to 200
  // pixels into the column. Any dark pixel there would mean the marker text was painted.
  for (int x = left + 6 + (bounds.bottom - bounds.top); x < left + 200; ++x) {
    for (int y = bounds.top; y < bounds.bottom; ++y) {
      ASSERT_GE(image.pixelColor(x, y).lightness(), 128) << "ink at " << x << ", " << y;
    }
  }
  // Row 2 holds the cross marker, which must also leave ink.
  EXPECT_GT(inkIn(2).first, 0);
}

TEST_F(ListControl, TapAndHoldBelowTheRowsDeselectsAndReportsNoRow) {
  auto list = MakeList();
  list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  // A row is selected first so the test can show that a hold below the rows clears it.
  const POINT below = BelowTheRows(*list);

  Press(*list, below);
  // A hold is reported on a timer, not on the press itself.
  EXPECT_TRUE(owner.holds.empty()) << "reported before the hold was up";
  ASSERT_TRUE(RunLoopUntil([&] { return !owner.holds.empty(); }));
  Release(*list, below);

  ASSERT_EQ(owner.holds.size(), 1U);
  EXPECT_EQ(owner.holds[0].row, -1);
  // The reported point is in list coordinates, not viewport coordinates, since it equals the point
  // before InSurface.
  EXPECT_EQ(owner.holds[0].x, below.x);
  EXPECT_EQ(owner.holds[0].y, below.y);
  EXPECT_EQ(list->GetSelectedCount(), 0U);
}

TEST_F(ListControl, TapAndHoldOnARowSelectsItAndReportsIt) {
  struct Case {
    const char* name;
    Qt::MouseButton button;
    bool waits;
  };
  // The owner is shared across iterations, so its holds are cleared and each case gets a fresh
  // list.
  for (const Case& c : {Case{"held", Qt::LeftButton, true}, Case{"right click", Qt::RightButton, false}}) {
    SCOPED_TRACE(c.name);
    owner.holds.clear();
    auto list = MakeList();
    const POINT point = LabelPoint(*list, 2);
    Press(*list, point, c.button);
    // A held left button reports only after the hold time. A right click is expected to report
    // without waiting.
    if (c.waits) {
      ASSERT_TRUE(RunLoopUntil([&] { return !owner.holds.empty(); }));
    }
    Release(*list, point, c.button);
    ASSERT_EQ(owner.holds.size(), 1U);
    EXPECT_EQ(owner.holds[0].row, 2);
    // The held row becomes the only selected row.
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(list->GetSelectedCount(), 1U);
  }
}

TEST_F(ListControl, AShortTapOrAMoveIsNoTapAndHold) {
  auto list = MakeList();
  // A plain click selects a row and must not count as a hold.
  Click(*list, LabelPoint(*list, 1));
  EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 1);

  const POINT start = LabelPoint(*list, 0);
  Press(*list, start);
  // Moving 30 pixels while pressed cancels the hold, even when the button stays down past the hold
  // time.
  QTest::mouseMove(Surface(*list), InSurface(*list, POINT{start.x + 30, start.y}));
  // Waits 200 milliseconds beyond the hold time, so a late report would have arrived.
  ASSERT_TRUE(RunLoopPast(qel::TapAndHoldGesture::kHoldMilliseconds + 200));
  Release(*list, POINT{start.x + 30, start.y});
  EXPECT_TRUE(owner.holds.empty());
}

TEST_F(ListControl, AHoldThatOutlivesTheWindowReportsNothing) {
  auto list = MakeList();
  Press(*list, LabelPoint(*list, 0));
  // The window is destroyed while the hold timer is still pending; no report may follow.
  list->DestroyWindow();
  ASSERT_TRUE(RunLoopPast(qel::TapAndHoldGesture::kHoldMilliseconds + 200));
  EXPECT_TRUE(owner.holds.empty());
}

TEST_F(ListControl, OnlyTheFirstOwnerHearsTapAndHold) {
  RecordingOwner second;
  auto list = MakeList();
  // The second owner is added after the fixture's owner, so it is not first.
  list->AddOwner(&second);
  const POINT point = LabelPoint(*list, 0);
  // A right press and release report a hold at once, so no waiting is needed.
  Press(*list, point, Qt::RightButton);
  Release(*list, point, Qt::RightButton);
  EXPECT_EQ(owner.holds.size(), 1U);
  EXPECT_TRUE(second.holds.empty());
}

TEST_F(ListControl, ACheckBoxTogglesExactlyOnce) {
  struct Case {
    const char* name;
    bool withOwner;
    bool frameworkToggles;
    BOOL startChecked;
  };
  // Covers every combination the toggle depends on: whether the framework toggles, the starting
  // state, and whether an owner exists.
  const std::vector<Case> cases = {
      {"framework toggles, unchecked", true, true, FALSE},
      {"framework toggles, checked", true, true, TRUE},
      {"framework does not toggle, unchecked", true, false, FALSE},
      {"framework does not toggle, checked", true, false, TRUE},
      {"no owner, framework toggles", false, true, FALSE},
      {"no owner, framework does not toggle", false, false, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = MakeList(LVS_EX_CHECKBOXES, c.withOwner);
    list->frameworkToggles = c.frameworkToggles;
    // Row 1 starts in the state given by the case; rows 0 and 2 start unchecked.
    list->SetCheck(1, c.startChecked);

    Click(*list, CheckBoxPoint(*list, 1));

    // Row 1 must flip exactly once, whether or not the base DefWindowProc toggles, so the list
    // must neither skip the toggle nor undo it.
    EXPECT_EQ(list->GetCheck(1), !c.startChecked);
    // The button-down on the box reaches DefWindowProc exactly once.
    EXPECT_EQ(list->frameworkTaps, 1);
    EXPECT_FALSE(list->GetCheck(0));
    EXPECT_FALSE(list->GetCheck(2));
  }
}

TEST_F(ListControl, ATapBesideTheCheckBoxOnlySelects) {
  auto list = MakeList(LVS_EX_CHECKBOXES);
  // Clicks the label of row 2, away from the check box.
  Click(*list, LabelPoint(*list, 2));
  EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 2);
  EXPECT_EQ(list->GetNextItem(-1, LVNI_FOCUSED), 2);
  EXPECT_FALSE(list->GetCheck(2));
  // A tap beside the box never reaches DefWindowProc as a button-down, yet the row is still
  // selected and focused.
  EXPECT_EQ(list->frameworkTaps, 0);
}

TEST_F(ListControl, TypedCharactersReachEveryOwnerInOrder) {
  RecordingOwner second;
  auto list = MakeList();
  list->AddOwner(&second);
  // Each typed character is passed to every owner, in the order the owners were added.
  QTest::keyClicks(list->GetWidget(), u"0a"_qs);
  EXPECT_EQ(owner.chars, (std::vector<UINT>{u'0', u'a'}));
  EXPECT_EQ(second.chars, owner.chars);
}

TEST_F(ListControl, AColumnSetFillsTheHeaderAndFitsTheWidthsToTheCells) {
  auto list = MakeList();
  list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  CListColumnArray columns;
  // The fifth argument is true for the two shown columns; the existing comments mark the middle
  // one as hidden.
  columns.Add(new CListColumn(65008, u"Col00", 50, 65008, true));   // "Début"
  columns.Add(new CListColumn(65010, u"Col02", 100, 65010, false));  // "Durée", hidden
  columns.Add(new CListColumn(65011, u"Col10", 110, 65011, true));   // "Titre"

  // FillHeader returns 3 for a set of three, although only two columns are shown.
  EXPECT_EQ(columns.FillHeader(*list), 3);
  // The hidden column is left out, the widths come from the set, and the rows and selection stay
  // as they were.
  ASSERT_EQ(list->GetColumnCount(), 2);
  EXPECT_EQ(list->GetColumnWidth(0), 50);
  EXPECT_EQ(list->GetColumnWidth(1), 110);
  EXPECT_EQ(list->GetItemCount(), 3);
  EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 0);

  // After the hidden column is dropped, column 1 is the title column.
  list->SetItemText(0, 1, u"Réunion de projet avec toute l'équipe");
  columns.AutoFitWidths(*list, 20);
  EXPECT_GE(list->GetColumnWidth(1), Advance(u"Réunion de projet avec toute l'équipe"_qs));

  // The widest of texts repeated, empty and different, from the cells alone (as with Shift held).
  list->SetItemText(1, 1, u"");
  list->SetItemText(2, 1, u"Réunion de projet avec toute l'équipe");
  list->SetItemText(0, 0, u"08:00");
  list->SetItemText(1, 0, u"08:00");
  list->SetItemText(2, 0, u"10:45");
  // Traced: column 0 holds "08:00" twice and "10:45", so its width is the wider of the two plus
  // the margin. Column 1 ignores the empty cell and the repeated title, so its width is the
  // title's advance plus the margin.
  columns.FitWidths(*list, 20, true);
  // The margin added to the widest text is three average character widths of the list.
  const int margin = 3 * list->GetAverageCharWidth();
  EXPECT_EQ(list->GetColumnWidth(0), std::max(Advance(u"08:00"_qs), Advance(u"10:45"_qs)) + margin);
  EXPECT_EQ(list->GetColumnWidth(1), Advance(u"Réunion de projet avec toute l'équipe"_qs) + margin);
}

TEST_F(ListControl, WithLargeIconsRowsAreTwiceTheProposedHeightPlusOne) {
  auto plain = MakeList();
  // The height the list view gives a plain list is the proposed height the large-icon rule
  // doubles.
  const int proposed = plain->GetListView()->RowHeight();
  ASSERT_GT(proposed, 0);

  // The settings are created inside a temporary data folder, which this scope holds for the rest
  // of the test.
  qel::test::TempDataFolder device;
  CQelDevSettings settings;
  settings.SetUseLargeIcons(TRUE);
  // The row height source is static, so it affects lists created afterwards. It is reset to null
  // at the end so later tests get plain heights.
  CQelDevListCtrl::SetRowHeightSource(&settings);
  auto large = MakeList();
  EXPECT_EQ(large->GetListView()->RowHeight(), 2 * proposed + 1);
  CQelDevListCtrl::SetRowHeightSource(nullptr);
}

}  // namespace
