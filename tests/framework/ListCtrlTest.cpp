// The list and tree controls: rows that keep their data and states while the header is rebuilt,
// sorting that carries states with the rows, the notifications the parent hears, the default
// press handling, tree handles that are refused once their item is gone, and the items of
// branches the view never opened answering as any other.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "framework/ListCtrl.h"
#include "framework/ListView.h"
#include "framework/TreeCtrl.h"
#include "framework/TreeModel.h"
#include "framework/TreeView.h"
#include "support/Patience.h"

namespace {

using qel::test::Application;

struct Notice {
  UINT code;
  int item;
  UINT oldState;
  UINT newState;
  int subItem;
  HTREEITEM treeItem;
};

// A shown parent window that records the notifications of its controls.
class Parent : public CWnd {
 public:
  Parent() {
    Application();
    Create(nullptr, u"Parent", WS_VISIBLE, RECT{0, 0, 360, 240}, nullptr, 0);
    GetWidget()->show();
    QApplication::setActiveWindow(GetWidget());
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(GetWidget(), qel::test::kPatienceMs);
    OnMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      Notice notice{header->code, -1, 0, 0, -1, nullptr};
      if (header->code == TVN_SELCHANGED) {
        notice.treeItem = reinterpret_cast<const NMTREEVIEW*>(header)->itemNew;
      } else {
        const auto* list = reinterpret_cast<const NMLISTVIEW*>(header);
        notice = Notice{header->code, list->iItem, list->uOldState, list->uNewState, list->iSubItem, nullptr};
      }
      notices.push_back(notice);
      return LRESULT{0};
    });
  }
  ~Parent() override { DestroyWindow(); }

  std::vector<Notice> notices;
};

int CompareDescending(LPARAM a, LPARAM b, LPARAM /*sort*/) { return a < b ? 1 : (a > b ? -1 : 0); }

class ListCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, RECT{0, 0, 360, 240}, &parent, 1059));
    list.InsertColumn(0, u"Nom", LVCFMT_LEFT, 150);
    list.InsertColumn(1, u"No.", LVCFMT_RIGHT, 60);
    for (int i = 0; i < 4; ++i) {
      const int row = list.InsertItem(i, CString(QString(u"Ligne %1"_qs).arg(i)));
      list.SetItemText(row, 1, CString(QString::number(i)));
      list.SetItemData(row, static_cast<DWORD_PTR>(10 + i));
    }
    list.GetWidget()->show();
    parent.notices.clear();
  }

  QPoint InRows(int row) {
    RECT label;
    list.GetItemRect(row, &label, LVIR_LABEL);
    return QPoint(label.left + 30, (label.top + label.bottom) / 2) - list.GetListView()->ViewportOffset();
  }

  Parent parent;
  CListCtrl list;
};

TEST_F(ListCtrlTest, RowsKeepTheirDataAndStatesWhileTheHeaderIsRebuilt) {
  list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  while (list.GetColumnCount() > 0) {
    ASSERT_TRUE(list.DeleteColumn(0));
  }
  EXPECT_EQ(list.GetItemCount(), 4);
  list.InsertColumn(0, u"Nom", LVCFMT_LEFT, 120);
  list.InsertColumn(1, u"Commentaire", LVCFMT_LEFT, 120);

  EXPECT_EQ(list.GetColumnCount(), 2);
  EXPECT_EQ(list.GetColumnWidth(1), 120);
  EXPECT_EQ(list.GetItemData(3), 13U);
  EXPECT_TRUE(list.GetItemText(3, 0).IsEmpty());  // the texts went with their columns
  EXPECT_EQ(list.GetItemState(2, LVIS_SELECTED | LVIS_FOCUSED), static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
  LVCOLUMN column;
  WCHAR caption[8];
  column.mask = LVCF_TEXT | LVCF_FMT;
  column.pszText = caption;
  column.cchTextMax = 8;
  ASSERT_TRUE(list.GetColumn(1, &column));
  EXPECT_EQ(CString(caption).ToQString(), u"Comment"_qs);  // cut to the buffer
  EXPECT_FALSE(list.GetColumn(2, &column));
}

TEST_F(ListCtrlTest, SortingCarriesStatesWithTheRowsAndNotifiesNothing) {
  list.SetExtendedStyle(LVS_EX_CHECKBOXES);
  list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetCheck(3);
  parent.notices.clear();

  ASSERT_TRUE(list.SortItems(CompareDescending, 0));

  const std::vector<DWORD_PTR> order = {13, 12, 11, 10};
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(list.GetItemData(row), order[static_cast<std::size_t>(row)]);
  }
  EXPECT_EQ(list.GetItemText(0, 1).ToQString(), u"3"_qs);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 2);
  EXPECT_TRUE(list.GetCheck(0));
  EXPECT_FALSE(list.GetCheck(3));
  EXPECT_TRUE(parent.notices.empty());
}

TEST_F(ListCtrlTest, SortingByRanksKeepsEqualRanksInOrderInEitherDirection) {
  list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  parent.notices.clear();
  EXPECT_FALSE(list.SortItemsByRank({0, 1}, FALSE));  // not one rank per row: nothing moves
  struct Case {
    const char* what;
    std::vector<int> ranks;  // of the rows as they stand before the sort
    BOOL descending;
    std::vector<DWORD_PTR> order;
    int selectedRow;
  };
  const Case cases[] = {
      {"ascending", {2, 0, 2, 1}, FALSE, {11, 13, 10, 12}, 0},
      {"descending", {0, 5, 5, 1}, TRUE, {13, 10, 12, 11}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(list.SortItemsByRank(c.ranks, c.descending));
    for (int row = 0; row < 4; ++row) {
      EXPECT_EQ(list.GetItemData(row), c.order[static_cast<std::size_t>(row)]);
    }
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), c.selectedRow);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), c.selectedRow);
  }
  EXPECT_TRUE(parent.notices.empty());
}

TEST_F(ListCtrlTest, StateChangesReachTheParent) {
  list.ModifyListStyle(0, LVS_SINGLESEL);
  list.SetExtendedStyle(LVS_EX_CHECKBOXES);
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);  // single selection: 1 goes
  list.SetCheck(0);

  ASSERT_EQ(parent.notices.size(), 4U);
  const auto& n = parent.notices;
  EXPECT_EQ(n[0].code, LVN_ITEMCHANGED);
  EXPECT_EQ(n[0].item, 1);
  EXPECT_EQ(n[0].newState & LVIS_SELECTED, static_cast<UINT>(LVIS_SELECTED));
  EXPECT_EQ(n[1].item, 1);
  EXPECT_EQ(n[1].oldState & LVIS_SELECTED, static_cast<UINT>(LVIS_SELECTED));
  EXPECT_EQ(n[1].newState & LVIS_SELECTED, 0U);
  EXPECT_EQ(n[2].item, 2);
  EXPECT_EQ(n[3].item, 0);
  EXPECT_EQ(STATEIMAGEINDEX(n[3].oldState), 1U);
  EXPECT_EQ(STATEIMAGEINDEX(n[3].newState), 2U);
  EXPECT_EQ(list.GetSelectedCount(), 1U);
}

TEST_F(ListCtrlTest, PressesSelectToggleAndDeselectAsOnTheDevice) {
  QWidget* rows = list.GetListView()->viewport();
  QTest::mouseClick(rows, Qt::LeftButton, {}, InRows(1));
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 1);

  QTest::mouseClick(rows, Qt::LeftButton, Qt::ControlModifier, InRows(3));
  EXPECT_EQ(list.GetSelectedCount(), 2U);
  QTest::mouseClick(rows, Qt::LeftButton, Qt::ControlModifier, InRows(1));
  EXPECT_EQ(list.GetSelectedCount(), 1U);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 3);

  QTest::mouseClick(rows, Qt::LeftButton, {}, InRows(0));
  EXPECT_EQ(list.GetSelectedCount(), 1U);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);

  RECT last;
  list.GetItemRect(3, &last, LVIR_BOUNDS);
  QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(30, last.bottom + 30) - list.GetListView()->ViewportOffset());
  EXPECT_EQ(list.GetSelectedCount(), 0U);
}

TEST_F(ListCtrlTest, HitTestsFindRowsColumnsAndTheCheckBox) {
  list.SetExtendedStyle(LVS_EX_CHECKBOXES);
  RECT bounds;
  ASSERT_TRUE(list.GetItemRect(2, &bounds, LVIR_BOUNDS));
  const int middle = (bounds.top + bounds.bottom) / 2;
  struct Case {
    const char* name;
    POINT point;
    int row;
    int subItem;
    UINT flags;
  };
  const std::vector<Case> cases = {
      {"check box", {bounds.left + 4, middle}, 2, 0, LVHT_ONITEMSTATEICON},
      {"label", {bounds.left + 80, middle}, 2, 0, LVHT_ONITEMLABEL},
      {"second column", {bounds.left + 160, middle}, 2, 1, LVHT_ONITEMLABEL},
      {"right of the columns' own widths, where the last one takes the free width", {bounds.left + 300, middle},
       2, 1, LVHT_ONITEMLABEL},
      {"header", {bounds.left + 80, 2}, -1, -1, LVHT_ABOVE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LVHITTESTINFO info;
    info.pt = c.point;
    EXPECT_EQ(list.SubItemHitTest(&info), c.row);
    EXPECT_EQ(info.iSubItem, c.subItem);
    EXPECT_EQ(info.flags, c.flags);
  }
}

TEST_F(ListCtrlTest, TheLastColumnTakesTheFreeWidthAndKeepsItsOwn) {
  QHeaderView* header = list.GetListView()->header();
  struct Step {
    const char* what;
    std::function<void()> act;
    int ownWidth;     // of the last column, as GetColumnWidth answers and a layout stores it
    bool fillsFree;   // drawn as wide as the free width, else at its own width
  };
  const std::vector<Step> steps = {
      {"as inserted", [] {}, 60, true},
      {"the list narrower", [&] { list.GetWidget()->resize(240, 240); }, 60, true},
      {"a width wider than the list", [&] { list.SetColumnWidth(1, 400); }, 400, false},
      {"the first column made narrower", [&] {
         list.SetColumnWidth(1, 60);
         list.SetColumnWidth(0, 80);
       }, 60, true},
      {"a third column", [&] { list.InsertColumn(2, u"Visible", LVCFMT_LEFT, 50); }, 50, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    QApplication::processEvents();
    const int last = list.GetColumnCount() - 1;
    EXPECT_EQ(list.GetColumnWidth(last), step.ownWidth);
    int others = 0;
    for (int column = 0; column < last; ++column) {
      EXPECT_EQ(header->sectionSize(column), list.GetColumnWidth(column)) << "only the last one is drawn wider";
      others += list.GetColumnWidth(column);
    }
    const int room = list.GetListView()->viewport()->width() - others;
    EXPECT_EQ(list.GetColumnDrawnWidth(last), step.fillsFree ? room : step.ownWidth);
  }
}

TEST_F(ListCtrlTest, AColumnWhoseEdgeTheUserDragsCountsAsSizedByTheUserUntilTheProgramSizesIt) {
  QHeaderView* header = list.GetListView()->header();
  EXPECT_FALSE(list.IsColumnSizedByUser(0));
  list.SetColumnWidth(0, 120);
  EXPECT_FALSE(list.IsColumnSizedByUser(0)) << "the program's width";

  // The edge between the two columns dragged 30 pixels to the right.
  QWidget* headerArea = header->viewport();
  const QPoint edge(header->sectionViewportPosition(1) - 1, header->height() / 2);
  QTest::mousePress(headerArea, Qt::LeftButton, {}, edge);
  QMouseEvent move(QEvent::MouseMove, QPointF(edge + QPoint(30, 0)), headerArea->mapToGlobal(QPointF(edge + QPoint(30, 0))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(headerArea, &move);
  QTest::mouseRelease(headerArea, Qt::LeftButton, {}, edge + QPoint(30, 0));
  EXPECT_EQ(list.GetColumnWidth(0), 150);
  EXPECT_TRUE(list.IsColumnSizedByUser(0));
  EXPECT_FALSE(list.IsColumnSizedByUser(1));

  list.SetColumnWidth(0, 100);
  EXPECT_FALSE(list.IsColumnSizedByUser(0));
  list.SetColumnSizedByUser(1, TRUE);
  EXPECT_TRUE(list.IsColumnSizedByUser(1)) << "as a stored layout says";
}

TEST_F(ListCtrlTest, TheSortMarkShowsInTheGivenColumnAndDirectionOrNowhere) {
  const QHeaderView* header = list.GetListView()->header();
  EXPECT_FALSE(header->isSortIndicatorShown());
  list.SetSortIndicator(1, TRUE);
  EXPECT_TRUE(header->isSortIndicatorShown());
  EXPECT_EQ(header->sortIndicatorSection(), 1);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  list.SetSortIndicator(0, FALSE);
  EXPECT_EQ(header->sortIndicatorSection(), 0);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  list.SetSortIndicator(-1, TRUE);
  EXPECT_FALSE(header->isSortIndicatorShown());
}

TEST_F(ListCtrlTest, RowsAppendedWhileTheRedrawIsOffReachTheViewInOneInsertion) {
  QAbstractItemModel* model = list.GetListView()->model();
  int insertions = 0;
  QObject::connect(model, &QAbstractItemModel::rowsInserted, model, [&] { ++insertions; });
  list.SetRedraw(FALSE);
  for (int i = 4; i < 8; ++i) {
    const int row = list.InsertItem(i, CString(QString(u"Ligne %1"_qs).arg(i)));
    list.SetItemText(row, 1, CString(QString::number(i)));
    list.SetItemData(row, static_cast<DWORD_PTR>(10 + i));
  }
  // The list answers for its rows; the view has not heard of them yet.
  EXPECT_EQ(list.GetItemCount(), 8);
  EXPECT_EQ(list.GetItemText(6, 1), CString(u"6"));
  EXPECT_EQ(list.GetItemData(7), 17U);
  EXPECT_EQ(model->rowCount(), 4);
  list.SetRedraw(TRUE);
  EXPECT_EQ(model->rowCount(), 8);
  EXPECT_EQ(insertions, 1);
  EXPECT_EQ(model->data(model->index(6, 1)).toString(), QStringLiteral("6"));

  // Selecting a held row puts the held rows in place first.
  list.SetRedraw(FALSE);
  const int row = list.InsertItem(8, u"Ligne 8");
  list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(model->rowCount(), 9);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 8);
  list.SetRedraw(TRUE);
  EXPECT_EQ(insertions, 2);
}

TEST_F(ListCtrlTest, AColumnClickReachesTheParent) {
  QHeaderView* header = list.GetListView()->header();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
  ASSERT_EQ(parent.notices.size(), 1U);
  EXPECT_EQ(parent.notices[0].code, LVN_COLUMNCLICK);
  EXPECT_EQ(parent.notices[0].subItem, 1);
}

// A parent that answers the texts its list asks for: "<column>:<data>", copied into the list's
// room for column 0, its own text for the others; it counts the questions.
class AnsweringParent : public CWnd {
 public:
  AnsweringParent() {
    Application();
    Create(nullptr, u"Parent", WS_VISIBLE, RECT{0, 0, 360, 240}, nullptr, 0);
    OnMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->code != LVN_GETDISPINFOW) {
        return LRESULT{0};
      }
      auto& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
      ++asked;
      own = QString(u"%1:%2"_qs).arg(item.iSubItem).arg(item.lParam).toStdU16String();
      if (item.iSubItem == 0) {
        const std::size_t count = std::min(own.size(), static_cast<std::size_t>(item.cchTextMax - 1));
        std::copy_n(own.begin(), count, item.pszText);
        item.pszText[count] = u'\0';
      } else {
        item.pszText = own.data();
      }
      return LRESULT{0};
    });
  }
  ~AnsweringParent() override { DestroyWindow(); }

  int asked = 0;
  std::u16string own;
};

TEST(ListCtrlTextsAskedFor, AreAnsweredByTheParentEachTimeTheyAreNeededAndFollowTheirColumns) {
  AnsweringParent parent;
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 360, 240}, &parent, 1059));
  list.InsertColumn(0, u"Nom", LVCFMT_LEFT, 150);
  list.InsertColumn(1, u"No.", LVCFMT_LEFT, 60);
  list.SetRedraw(FALSE);
  for (int i = 0; i < 1000; ++i) {
    const int row = list.InsertItem(i, LPSTR_TEXTCALLBACKW);
    list.SetItemText(row, 1, LPSTR_TEXTCALLBACKW);
    list.SetItemData(row, static_cast<DWORD_PTR>(100 + i));
  }
  list.SetRedraw(TRUE);
  EXPECT_EQ(parent.asked, 0) << "nothing is asked for before it is needed";

  // Shown: the view asks for the rows it draws, not for every row.
  list.GetWidget()->grab();
  EXPECT_GT(parent.asked, 0);
  EXPECT_LT(parent.asked, 200);
  EXPECT_EQ(list.GetListView()->model()->data(list.GetListView()->model()->index(1, 0)).toString(), u"0:101"_qs);

  // Read: asked again each time, copied into the room or the parent's own text.
  parent.asked = 0;
  EXPECT_EQ(list.GetItemText(3, 0).ToQString(), u"0:103"_qs);
  EXPECT_EQ(list.GetItemText(3, 1).ToQString(), u"1:103"_qs);
  EXPECT_EQ(list.GetItemText(3, 1).ToQString(), u"1:103"_qs);
  EXPECT_EQ(parent.asked, 3);

  // A text set in its place is kept and no longer asked for.
  list.SetItemText(3, 1, u"trois");
  EXPECT_EQ(list.GetItemText(3, 1).ToQString(), u"trois"_qs);
  EXPECT_EQ(parent.asked, 3);

  // The cells asked for go with their columns.
  list.InsertColumn(0, u"Avant", LVCFMT_LEFT, 50);
  EXPECT_EQ(list.GetItemText(3, 0).ToQString(), QString());
  EXPECT_EQ(list.GetItemText(3, 1).ToQString(), u"1:103"_qs);  // asked for the column where it stands now
  EXPECT_EQ(list.GetItemText(3, 2).ToQString(), u"trois"_qs);
  EXPECT_EQ(list.GetItemText(4, 2).ToQString(), u"2:104"_qs);
  ASSERT_TRUE(list.DeleteColumn(1));
  EXPECT_EQ(list.GetItemText(3, 1).ToQString(), u"trois"_qs);
  EXPECT_EQ(list.GetItemText(4, 1).ToQString(), u"1:104"_qs);
  EXPECT_EQ(list.GetItemText(4, 0).ToQString(), QString());
  list.DestroyWindow();
}

class TreeCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, RECT{0, 0, 360, 240}, &parent, 1091));
    root = tree.InsertItem(u"Projets");
    b = tree.InsertItem(u"b", root);
    a = tree.InsertItem(u"A", root, TVI_SORT);
    leaf = tree.InsertItem(u"feuille", b);
    tree.SetItemData(leaf, 42);
    parent.notices.clear();
  }

  Parent parent;
  CTreeCtrl tree;
  HTREEITEM root = nullptr;
  HTREEITEM a = nullptr;
  HTREEITEM b = nullptr;
  HTREEITEM leaf = nullptr;
};

TEST_F(TreeCtrlTest, ItemsAreNestedInOrderAndGoneHandlesAreRefused) {
  EXPECT_EQ(tree.GetRootItem(), root);
  EXPECT_EQ(tree.GetChildItem(root), a);
  EXPECT_EQ(tree.GetNextSiblingItem(a), b);
  EXPECT_EQ(tree.GetParentItem(leaf), b);
  EXPECT_EQ(tree.GetItemData(leaf), 42U);
  EXPECT_EQ(tree.GetCount(), 4U);

  ASSERT_TRUE(tree.DeleteItem(b));
  EXPECT_EQ(tree.GetCount(), 2U);
  EXPECT_FALSE(tree.IsItem(leaf));
  EXPECT_EQ(tree.GetItemData(leaf), 0U);
  EXPECT_FALSE(tree.SetItemText(b, u"x"));
  EXPECT_EQ(tree.InsertItem(u"sous b", b), nullptr);
  EXPECT_FALSE(tree.SelectItem(leaf));
}

TEST_F(TreeCtrlTest, ItemsAppendedWhileTheRedrawIsOffEnterTheViewAtOnceExpandedAsAsked) {
  qel::TreeView* view = tree.GetTreeView();
  // What the view hears of: row insertions one by one, or a whole new tree at once.
  int insertions = 0;
  QObject::connect(view->model(), &QAbstractItemModel::rowsInserted, view, [&] { ++insertions; });
  QObject::connect(view->model(), &QAbstractItemModel::modelReset, view, [&] { ++insertions; });
  tree.SetRedraw(FALSE);
  const HTREEITEM held = tree.InsertItem(u"Projets orphelins");
  const HTREEITEM orphan = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, u"Orphelin", 0, 0, 0, 0, 7, held, TVI_LAST);
  const HTREEITEM below = tree.InsertItem(u"Sous-orphelin", orphan);
  tree.Expand(held, TVE_EXPAND);
  // The held items are items like the others, the last of the top level.
  EXPECT_EQ(tree.GetCount(), 7U);
  EXPECT_EQ(tree.GetNextSiblingItem(root), held);
  EXPECT_EQ(tree.GetPrevSiblingItem(held), root);
  EXPECT_EQ(tree.GetChildItem(held), orphan);
  EXPECT_EQ(tree.GetParentItem(below), orphan);
  EXPECT_EQ(tree.GetItemData(orphan), 7U);
  EXPECT_TRUE(tree.IsExpanded(held));
  EXPECT_FALSE(tree.IsExpanded(orphan));
  EXPECT_EQ(insertions, 0);

  tree.SetRedraw(TRUE);
  EXPECT_EQ(insertions, 1);
  EXPECT_EQ(view->model()->rowCount(), 2);
  EXPECT_TRUE(tree.IsExpanded(held));
  EXPECT_TRUE(view->isExpanded(view->model()->index(1, 0)));
  EXPECT_EQ(tree.GetItemText(below), CString(u"Sous-orphelin"));

  // A held item deleted before the redraw never reaches the view; selecting one puts the held
  // items in place.
  tree.SetRedraw(FALSE);
  const HTREEITEM gone = tree.InsertItem(u"Parti");
  const HTREEITEM kept = tree.InsertItem(u"Gardé");
  ASSERT_TRUE(tree.DeleteItem(gone));
  EXPECT_FALSE(tree.IsItem(gone));
  ASSERT_TRUE(tree.SelectItem(kept));
  EXPECT_EQ(view->model()->rowCount(), 3);
  tree.SetRedraw(TRUE);
  EXPECT_EQ(tree.GetSelectedItem(), kept);
}

TEST_F(TreeCtrlTest, SelectionChangesReachTheParentOnce) {
  tree.SelectItem(leaf);
  tree.SelectItem(leaf);
  tree.SelectItem(nullptr);
  ASSERT_EQ(parent.notices.size(), 2U);
  EXPECT_EQ(parent.notices[0].code, TVN_SELCHANGED);
  EXPECT_EQ(parent.notices[0].treeItem, leaf);
  EXPECT_EQ(parent.notices[1].treeItem, nullptr);

  tree.SelectItem(leaf);
  parent.notices.clear();
  tree.DeleteItem(b);  // takes the selected item with it
  EXPECT_EQ(tree.GetSelectedItem(), nullptr);
  for (const Notice& notice : parent.notices) {
    EXPECT_NE(notice.treeItem, leaf);
  }
}

// A tree filled with its redraw off, every branch closed: the view has asked for none of the
// deep items, which answer, are selected, sorted and deleted all the same.
TEST_F(TreeCtrlTest, AnItemDeepInBranchesTheViewNeverOpenedIsReachedSelectedSortedAndDeleted) {
  constexpr int kDepth = 8;
  tree.SetRedraw(FALSE);
  const HTREEITEM top = tree.InsertItem(u"Profond");
  std::vector<HTREEITEM> chain{top};
  for (int level = 1; level <= kDepth; ++level) {
    // Two children a level, the one carried on inserted last but sorting first.
    tree.InsertItem(TVIF_TEXT | TVIF_PARAM, u"zz", 0, 0, 0, 0, 100 + level, chain.back(), TVI_LAST);
    chain.push_back(tree.InsertItem(TVIF_TEXT | TVIF_PARAM, u"AA", 0, 0, 0, 0, level, chain.back(), TVI_LAST));
  }
  tree.SetRedraw(TRUE);
  const HTREEITEM deep = chain.back();
  qel::TreeView* view = tree.GetTreeView();
  EXPECT_EQ(tree.GetCount(), 5U + 2U * kDepth);
  EXPECT_FALSE(tree.IsExpanded(top));
  EXPECT_FALSE(view->isExpanded(view->model()->index(1, 0)));

  // Found by its datum through the navigation, as the dialogs look for items.
  HTREEITEM found = nullptr;
  for (HTREEITEM node = tree.GetChildItem(top); node != nullptr && found == nullptr;) {
    HTREEITEM next = nullptr;
    for (HTREEITEM sibling = node; sibling != nullptr; sibling = tree.GetNextSiblingItem(sibling)) {
      if (tree.GetItemData(sibling) == static_cast<DWORD_PTR>(kDepth)) {
        found = sibling;
      }
      if (tree.GetItemData(sibling) < 100) {
        next = tree.GetChildItem(sibling);
      }
    }
    node = next;
  }
  EXPECT_EQ(found, deep);

  // Selecting it opens its branches and shows it; the parent hears of it once.
  ASSERT_TRUE(tree.SelectItem(deep));
  EXPECT_EQ(tree.GetSelectedItem(), deep);
  ASSERT_EQ(parent.notices.size(), 1U);
  EXPECT_EQ(parent.notices[0].treeItem, deep);
  for (std::size_t level = 0; level + 1 < chain.size(); ++level) {
    EXPECT_TRUE(tree.IsExpanded(chain[level])) << level;
  }
  RECT rect{};
  ASSERT_TRUE(tree.GetItemRect(deep, &rect, TRUE));
  EXPECT_EQ(tree.HitTest(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}), deep);

  // Sorting its siblings keeps every handle and the selection.
  const HTREEITEM above = tree.GetParentItem(deep);
  EXPECT_EQ(tree.GetChildItem(above), tree.GetPrevSiblingItem(deep));
  ASSERT_TRUE(tree.SortChildren(above));
  EXPECT_EQ(tree.GetChildItem(above), deep);
  EXPECT_EQ(tree.GetItemText(tree.GetNextSiblingItem(deep)), CString(u"zz"));
  EXPECT_EQ(tree.GetSelectedItem(), deep);
  EXPECT_EQ(view->Model().NodeOf(view->currentIndex()), reinterpret_cast<qel::TreeNode*>(deep));

  // A branch closed by the user in the view is closed for the control too.
  view->collapse(view->Model().IndexOf(reinterpret_cast<qel::TreeNode*>(chain[2])));
  EXPECT_FALSE(tree.IsExpanded(chain[2]));
  EXPECT_TRUE(tree.IsExpanded(chain[1]));

  // Deleting a branch above it takes it along, and the selection with it.
  parent.notices.clear();
  ASSERT_TRUE(tree.DeleteItem(chain[3]));
  EXPECT_EQ(tree.GetCount(), 5U + 2U * 2U + 1U);  // its sibling stays
  EXPECT_FALSE(tree.IsItem(deep));
  EXPECT_EQ(tree.GetSelectedItem(), nullptr);
  const HTREEITEM sibling = tree.GetChildItem(chain[2]);
  EXPECT_EQ(tree.GetItemText(sibling), CString(u"zz"));
  EXPECT_EQ(tree.GetNextSiblingItem(sibling), nullptr);
  EXPECT_EQ(tree.GetPrevSiblingItem(sibling), nullptr);
  for (const Notice& notice : parent.notices) {
    EXPECT_NE(notice.treeItem, deep);
  }
}

// The view is told of a fill made with the redraw off as one new tree; the selected item, and
// the branches opened, stay as they were.
TEST_F(TreeCtrlTest, AFillWithTheRedrawOffKeepsTheSelectionAndTheOpenBranches) {
  ASSERT_TRUE(tree.SelectItem(leaf));
  ASSERT_TRUE(tree.IsExpanded(b));
  parent.notices.clear();
  tree.SetRedraw(FALSE);
  const HTREEITEM more = tree.InsertItem(u"encore", root);
  tree.InsertItem(u"dessous", more);
  tree.Expand(more, TVE_EXPAND);
  tree.SetRedraw(TRUE);
  EXPECT_TRUE(parent.notices.empty());
  EXPECT_EQ(tree.GetSelectedItem(), leaf);
  qel::TreeView* view = tree.GetTreeView();
  EXPECT_EQ(view->Model().NodeOf(view->currentIndex()), reinterpret_cast<qel::TreeNode*>(leaf));
  for (const HTREEITEM open : {b, more}) {
    EXPECT_TRUE(view->isExpanded(view->Model().IndexOf(reinterpret_cast<qel::TreeNode*>(open))));
  }
}

// Children on demand: the source is asked for them once, when the user opens the branch or a
// caller first walks into it, and not before.
TEST_F(TreeCtrlTest, ChildrenOnDemandAreMadeOnceWhenTheBranchOpensOrIsWalkedInto) {
  std::vector<HTREEITEM> asked;
  HTREEITEM barren = nullptr;  // its source makes nothing
  tree.SetChildrenSource([&](HTREEITEM item) {
    asked.push_back(item);
    if (item != barren) {
      tree.InsertItem(u"fait", item);
    }
  });
  const HTREEITEM opened = tree.InsertItem(u"ouvert", root);
  const HTREEITEM walked = tree.InsertItem(u"parcouru", root);
  ASSERT_TRUE(tree.SetChildrenOnDemand(opened, TRUE));
  ASSERT_TRUE(tree.SetChildrenOnDemand(walked, TRUE));
  qel::TreeView* view = tree.GetTreeView();
  const QModelIndex index = view->Model().IndexOf(reinterpret_cast<qel::TreeNode*>(opened));
  EXPECT_TRUE(view->model()->hasChildren(index));
  EXPECT_TRUE(tree.ItemHasChildren(walked));
  EXPECT_EQ(tree.GetCount(), 6U);
  EXPECT_TRUE(asked.empty());

  view->expand(index);  // as the user's click on its button does
  ASSERT_EQ(asked, std::vector<HTREEITEM>{opened});
  EXPECT_EQ(view->model()->rowCount(index), 1);
  EXPECT_TRUE(tree.IsExpanded(opened));

  const HTREEITEM child = tree.GetChildItem(walked);
  ASSERT_EQ(asked.size(), 2U);
  EXPECT_EQ(asked[1], walked);
  EXPECT_EQ(tree.GetItemText(child), CString(u"fait"));
  tree.GetChildItem(walked);
  tree.Expand(walked, TVE_EXPAND);
  EXPECT_EQ(asked.size(), 2U);
  EXPECT_EQ(tree.GetCount(), 8U);

  // A branch for which the source makes nothing loses its button in the view.
  barren = tree.InsertItem(u"vide", root);
  ASSERT_TRUE(tree.SetChildrenOnDemand(barren, TRUE));
  const QModelIndex barrenIndex = view->Model().IndexOf(reinterpret_cast<qel::TreeNode*>(barren));
  int told = 0;
  QObject::connect(&view->Model(), &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& from, const QModelIndex&) { told += from == barrenIndex ? 1 : 0; });
  EXPECT_EQ(tree.GetChildItem(barren), nullptr);
  EXPECT_FALSE(view->model()->hasChildren(barrenIndex));
  EXPECT_EQ(told, 1) << "the view is told";
}

}  // namespace
