// The up-down control and the month calendar notify their parent window as the device's
// controls do: an arrow press asks with UDN_DELTAPOS before the position moves, and a day
// the user picks arrives as MCN_SELECT; a day chosen from code sends nothing.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <vector>

#include "FrameworkTestSupport.h"
#include "framework/MonthCalCtrl.h"
#include "framework/MonthCalendar.h"
#include "framework/SpinButtonCtrl.h"
#include "framework/UpDownControl.h"
#include "framework/WindowResources.h"

namespace {

// The IDs tag the Qt widgets, let SubclassDlgItem find them, and come back in each notification's
// idFrom.
constexpr int kSpinId = 1038, kCalendarId = 1041;

// A shown window holding a spin button and a calendar, recording their notifications.
class Host : public CWnd {
 public:
  // Order matters: the application must exist before any widget, and each widget needs its ID
  // before SubclassDlgItem looks it up.
  Host() {
    qel::test::Application();
    Create(nullptr, u"Hôte", WS_VISIBLE, RECT{0, 0, 360, 300}, nullptr, 0);
    spinWidget = new qel::UpDownControl(GetWidget());  // owned by the host's widget
    spinWidget->setGeometry(320, 10, 24, 48);
    qel::SetControlId(spinWidget, kSpinId);
    calendarWidget = new qel::MonthCalendar(GetWidget());  // owned by the host's widget
    calendarWidget->setGeometry(10, 10, 300, 240);
    qel::SetControlId(calendarWidget, kCalendarId);
    spin.SubclassDlgItem(kSpinId, this);
    calendar.SubclassDlgItem(kCalendarId, this);
    OnMessage(WM_NOTIFY, [this](WPARAM wParam, LPARAM lParam) {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // The notifying control's ID must arrive both as wParam and in the header.
      EXPECT_EQ(wParam, header->idFrom);
      if (header->code == UDN_DELTAPOS) {
        const auto* change = reinterpret_cast<const NMUPDOWN*>(header);
        // The delta is recorded before the answer, so refused changes are in the list too.
        deltas.push_back(change->iDelta);
        // A nonzero result vetoes the proposed change.
        return refuse ? LRESULT{1} : LRESULT{0};
      }
      if (header->code == MCN_SELECT) {
        // The structure is copied, so the test can read it after the handler has returned.
        picks.push_back(*reinterpret_cast<const NMSELCHANGE*>(header));
      }
      return LRESULT{0};
    });
    GetWidget()->show();
  }
  ~Host() override { DestroyWindow(); }

  qel::UpDownControl* spinWidget;
  qel::MonthCalendar* calendarWidget;
  CSpinButtonCtrl spin;
  CMonthCalCtrl calendar;
  std::vector<int> deltas;
  std::vector<NMSELCHANGE> picks;
  bool refuse = false;
};

TEST(SpinButton, ArrowsAskTheParentAndMoveInsideTheRange) {
  Host host;
  // From 2 in 0..3: the first up-click reaches 3, the second still asks with +1 but stays at 3,
  // and the refused down-click leaves 3, hence deltas {1, 1, -1}.
  host.spin.SetRange32(0, 3);
  host.spin.SetPos32(2);
  QTest::mouseClick(host.spinWidget->UpButton(), Qt::LeftButton);
  QTest::mouseClick(host.spinWidget->UpButton(), Qt::LeftButton);
  EXPECT_EQ(host.spin.GetPos32(), 3) << "the upper end holds";
  host.refuse = true;
  QTest::mouseClick(host.spinWidget->DownButton(), Qt::LeftButton);
  EXPECT_EQ(host.spin.GetPos32(), 3) << "a refused change does not move";
  EXPECT_EQ(host.deltas, (std::vector<int>{1, 1, -1}));
}

TEST(SpinButton, TheDefaultRangeRunsDownwardSoTheUpArrowProposesMinusOne) {
  Host host;
  // No range is set; the up arrow proposes -1 and the down arrow +1.
  QTest::mouseClick(host.spinWidget->UpButton(), Qt::LeftButton);
  QTest::mouseClick(host.spinWidget->DownButton(), Qt::LeftButton);
  EXPECT_EQ(host.deltas, (std::vector<int>{-1, 1}));
}

TEST(MonthCalendar, APickedDayIsReportedAndADayChosenFromCodeIsNot) {
  Host host;
  SYSTEMTIME chosen{};
  chosen.wYear = 2024;
  chosen.wMonth = 3;
  chosen.wDay = 12;
  // An hour is set to show that it is dropped: the read back below has hour 0.
  chosen.wHour = 15;
  ASSERT_TRUE(host.calendar.SetCurSel(chosen));
  SYSTEMTIME read{};
  ASSERT_TRUE(host.calendar.GetCurSel(read));
  EXPECT_EQ(read.wDay, 12);
  EXPECT_EQ(read.wHour, 0) << "the selection is a day";
  // Choosing a day from code must send no MCN_SELECT.
  EXPECT_TRUE(host.picks.empty());

  auto* grid = host.calendarWidget->findChild<QTableView*>();
  ASSERT_NE(grid, nullptr);
  const QAbstractItemModel* model = grid->model();
  QModelIndex day20;
  // Scans every cell of the calendar's grid for the text "20"; that cell's centre is then clicked
  // like a user would.
  for (int row = 0; row < model->rowCount(); ++row) {
    for (int column = 0; column < model->columnCount(); ++column) {
      if (model->data(model->index(row, column)).toString() == u"20"_qs) {
        day20 = model->index(row, column);
      }
    }
  }
  ASSERT_TRUE(day20.isValid());
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(day20).center());
  // Exactly one pick, from the click alone.
  ASSERT_EQ(host.picks.size(), 1u);
  const NMSELCHANGE& pick = host.picks.front();
  EXPECT_EQ(pick.nmhdr.idFrom, static_cast<UINT_PTR>(kCalendarId));
  EXPECT_EQ(pick.stSelStart.wYear, 2024);
  EXPECT_EQ(pick.stSelStart.wMonth, 3);
  EXPECT_EQ(pick.stSelStart.wDay, 20);
  EXPECT_EQ(pick.stSelStart.wDayOfWeek, 3) << "a Wednesday";
  EXPECT_EQ(pick.stSelStart.wHour, 0);
  EXPECT_EQ(pick.stSelEnd.wDay, 20);
}

TEST(MonthCalendar, ADateThatDoesNotExistIsRefused) {
  Host host;
  SYSTEMTIME bad{};
  bad.wYear = 2024;
  bad.wMonth = 2;
  // February 2024 has 29 days, so the 30th does not exist and the selection is refused.
  bad.wDay = 30;
  EXPECT_FALSE(host.calendar.SetCurSel(bad));
}

}  // namespace
