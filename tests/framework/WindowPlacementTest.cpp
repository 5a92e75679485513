// The main window's place kept between runs: stored as text, put back where a screen of the new
// run shows it, else in the middle of the primary screen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "FrameworkTestSupport.h"
#include "framework/WindowPlacement.h"

namespace {

using qel::WindowPlacement;

// The round trip keeps a negative x. The texts refused are empty text, three or five fields, a
// non-number, a zero width and a negative height; each gives an empty optional.
TEST(WindowPlacement, TextRoundTripAndRefusals) {
  const QRect geometry(-1200, 35, 480, 640);
  EXPECT_EQ(WindowPlacement::FromText(WindowPlacement::ToText(geometry)), geometry);
  for (const char* text : {"", "1,2,3", "1,2,3,4,5", "a,2,3,4", "1,2,0,4", "1,2,3,-4"}) {
    EXPECT_FALSE(WindowPlacement::FromText(QString::fromLatin1(text)).has_value()) << text;
  }
}

struct PlacementCase {
  const char* name;
  QRect stored;
  QRect expected;
};

// A window that fits is placed in the middle of the primary screen: x = (1920 − 480) / 2 = 720 and
// y = (1050 − 640) / 2 = 205. A window larger than that screen is given the whole screen.
TEST(WindowPlacement, StaysWhereAScreenShowsItsTitleElseComesBackOnThePrimaryScreen) {
  const QRect primary(0, 0, 1920, 1050);
  const QRect left(-1280, 0, 1280, 1024);
  const std::vector<PlacementCase> cases = {
      {"on the primary screen", QRect(100, 80, 480, 640), QRect(100, 80, 480, 640)},
      {"on the screen to the left", QRect(-900, 200, 480, 640), QRect(-900, 200, 480, 640)},
      {"partly off the right edge", QRect(1700, 300, 480, 640), QRect(1700, 300, 480, 640)},
      {"far to the right of every screen", QRect(4000, 300, 480, 640), QRect(720, 205, 480, 640)},
      {"title above every screen", QRect(300, -500, 480, 640), QRect(720, 205, 480, 640)},
      {"below every screen", QRect(300, 1100, 480, 640), QRect(720, 205, 480, 640)},
      {"larger than the primary screen, lost", QRect(5000, 0, 2500, 1400), QRect(0, 0, 1920, 1050)},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    // OnScreens takes the stored rectangle, every screen of this run and the primary screen.
    EXPECT_EQ(WindowPlacement::OnScreens(c.stored, {primary, left}, primary), c.expected);
  }
}

TEST(WindowPlacement, RestoreGivesTheWindowItsStoredPlace) {
  qel::test::Application();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget window;
  // The place lies 20 by 30 px inside the available area, so OnScreens leaves it where it is.
  const QRect stored(screen.left() + 20, screen.top() + 30, 200, 150);
  ASSERT_TRUE(WindowPlacement::Restore(window, WindowPlacement::ToText(stored)));
  EXPECT_EQ(window.geometry(), stored);
  EXPECT_EQ(WindowPlacement::Save(window), WindowPlacement::ToText(stored));
  // Unreadable text gives false and leaves the window's geometry as it was.
  EXPECT_FALSE(WindowPlacement::Restore(window, QStringLiteral("nothing")));
  EXPECT_EQ(window.geometry(), stored);
}

}  // namespace
