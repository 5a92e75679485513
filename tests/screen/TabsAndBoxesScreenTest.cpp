// The favourites dialogs and the program's message boxes as the running program shows them on a
// virtual X server with a window manager. On a store whose favourites name eight categories
// (written there as another program writes them, before the dialog opens or while it is open),
// both favourites dialogs show every tab whole, without scroll arrows, and stay on the screen.
// Every warning and question box is wide enough for the title that the window manager draws on
// its frame: the box's title bar shows its title as wide as the window manager draws it on a wide
// window (a cut title is drawn shorter, with an ellipsis in its middle). The pictures go to
// build/screenshots/desktop/tabs-and-boxes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>

#include "DialogTestSupport.h"
#include "LayoutFaults.h"
#include "ProgramTestKit.h"
#include "QelCommon/Job.h"
#include "QelDevCommon/JobDatabase.h"
#include "ScreenEnvironment.h"
#include "WindowManagerTitle.h"
#include "app/QelDevDoc.h"
#include "app/QelDevMainWnd.h"
#include "app/ResourceText.h"
#include "app/commands/FavoriteCommands.h"
#include "app/dialogs/DlgSelFavAct.h"
#include "framework/core/MessageBox.h"
#include "support/Patience.h"
#include "support/ScopedTestClock.h"

namespace {

using program_test::Device;
using program_test::Program;

// Categories as another program names them, each with one favourite.
constexpr const char16_t* kCategories[] = {u"Clients",    u"Développement",  u"Réunions",     u"Formation",
                                           u"Assistance", u"Administration", u"Déplacements", u"Recherche"};

// The title bar the window manager drew above the window, as the screen shows it; null while the
// window is not framed yet.
QImage TitleBar(QWidget* window) {
  QWindow* native = window->windowHandle();
  if (native == nullptr || native->frameMargins().top() <= 0) {
    return {};
  }
  const QRect frame = native->frameGeometry();
  return window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), native->frameMargins().top()).toImage();
}

// The title bar with the title, once the window manager shows it (it has drawn the bar for it
// then) and two pictures in a row agree; null when that does not come in time.
QImage TitleBarWith(QWidget* window, const QString& title) {
  window->setWindowTitle(title);
  QImage previous;
  QImage shown;
  const bool drawn = qel::test::RunLoopUntil(
      [&] {
        if (qel::test::TitleShownByWindowManager(window) != title) {
          return false;
        }
        previous = shown;
        shown = TitleBar(window);
        return !shown.isNull() && shown == previous;
      });
  return drawn ? shown : QImage();
}

// How wide the window manager draws the caption in the window's title bar: the columns in which
// the bar with the caption differs from the bar with a blank title; -1 when it drew neither.
// Leaves the caption in the title.
int DrawnCaptionWidth(QWidget* window, const QString& caption) {
  const QImage blank = TitleBarWith(window, QStringLiteral(" "));
  const QImage titled = TitleBarWith(window, caption);
  if (blank.isNull() || titled.size() != blank.size()) {
    return -1;
  }
  int first = titled.width();
  int last = -1;
  for (int x = 0; x < titled.width(); ++x) {
    for (int y = 0; y < titled.height(); ++y) {
      if (titled.pixel(x, y) != blank.pixel(x, y)) {
        first = std::min(first, x);
        last = x;
        break;
      }
    }
  }
  return last >= first ? last - first + 1 : -1;
}

// How wide the caption is drawn whole: on an active window far wider than any caption.
int WholeCaptionWidth(const QString& caption) {
  QWidget window;
  window.resize(800, 40);
  window.show();
  QApplication::setActiveWindow(&window);
  if (!QTest::qWaitForWindowActive(&window, qel::test::kPatienceMs)) {
    return -1;
  }
  return DrawnCaptionWidth(&window, caption);
}

class TabsAndBoxesScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const QString reason = qel::test::ScreenUnavailable(); !reason.isEmpty()) {
      GTEST_SKIP() << reason.toStdString();
    }
    qel::test::EnsureGuiApplication();
    folder_ = QDir(qel::test::ScreenshotFolder()).absoluteFilePath(QStringLiteral("desktop/tabs-and-boxes"));
    QDir().mkpath(folder_);
  }

  void Photograph(QWidget* window, const std::string& name) {
    qel::test::Photograph(window, folder_ + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".png"));
  }

  Device device_;
  QString folder_;
};

// --- Favourites with eight categories ---

struct FavoritesCase {
  const char* test;
  const char* picture;
  UINT command;
  int atOpening = 8;  // the categories stored before the dialog opens; the others come while it is open
};
void PrintTo(const FavoritesCase& c, std::ostream* os) { *os << c.picture; }

class FavoritesWithEightCategories : public TabsAndBoxesScreenTest,
                                     public ::testing::WithParamInterface<FavoritesCase> {
 protected:
  // A favourite in each of the categories from `first` to before `end`.
  static void StoreCategories(int first, int end) {
    CJobDatabase favorites(u"QelDevFavJobs");
    ASSERT_TRUE(favorites.OpenIfClosed(true));
    for (int number = first; number < end; ++number) {
      CJob favorite(true);
      favorite.SetTitle(u"Courrier");
      favorite.SetWorkTypeId(CStringLean(u"0"));
      const std::u16string category =
          u"{C" + std::u16string(1, static_cast<char16_t>(u'0' + number)) + u"} " + kCategories[number];
      favorite.SetCategory(category.c_str());
      qel::SetFavoritePosition(favorite, 0);
      ASSERT_NE(favorites.AddJob(&favorite, true), 0u);
    }
  }
};

TEST_P(FavoritesWithEightCategories, ShowEveryTabWholeOnTheScreen) {
  const int all = static_cast<int>(std::size(kCategories));
  ASSERT_NO_FATAL_FAILURE(StoreCategories(0, GetParam().atOpening));
  qel::test::ScopedTestClock clock(qel::test::MakeSystemTime(2026, 12, 16, 10, 0, 0));
  Program program;
  ASSERT_TRUE(program.started);
  clock.Advance(2000);  // a second after the start, which counts as the last new activity
  bool shown = false;
  QStringList cut;
  QRect frame;
  QRect screen;
  qel::test::WhenOpened(program.frame->GetWidget(), [&](QWidget* window) {
    shown = true;
    if (GetParam().atOpening < all) {
      // Another program writes the other categories and says so, once the dialog is framed on
      // the screen; the dialog reads them at once.
      QWindow* native = window->windowHandle();
      ASSERT_TRUE(qel::test::RunLoopUntil([native] { return !native->frameMargins().isNull(); }));
      StoreCategories(GetParam().atOpening, all);
      program.frame->SendMessage(CQelDevMainWnd::kMsgFavoritesChanged);
      auto* tabs = qel::test::FindControl<QTabBar>(window, CDlgSelFavAct::kTabs);
      ASSERT_TRUE(qel::test::RunLoopUntil([tabs, all] { return tabs->count() == all; }));
    }
    // The dialog asked the window manager to widen it and to move it onto the screen, which it
    // does in its own time: the checks below see the dialog once both are done, or as it stands
    // when the patience runs out.
    qel::test::RunLoopUntil([&] {
      cut = qel::test::CutTexts(window);
      frame = window->windowHandle()->frameGeometry();
      screen = window->screen()->availableGeometry();
      return cut.isEmpty() && screen.contains(frame);
    });
    Photograph(window, GetParam().picture);
    qobject_cast<QDialog*>(window)->reject();
  });
  program.Command(GetParam().command);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(screen.contains(frame)) << "the dialog's frame (" << frame.x() << ", " << frame.y() << ", "
                                      << frame.width() << " x " << frame.height() << ") leaves the screen";
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, FavoritesWithEightCategories,
    ::testing::Values(FavoritesCase{"Choice", "favourite-choice", CQelDevDoc::kIdNewFavoriteActivity},
                      FavoritesCase{"Management", "favourites", CQelDevDoc::kIdManageFavorites},
                      // Two categories at the opening, six more while it is open.
                      FavoritesCase{"ReadAgainWhileOpen", "favourites-read-again", CQelDevDoc::kIdManageFavorites, 2}),
    [](const ::testing::TestParamInfo<FavoritesCase>& info) { return std::string(info.param.test); });

// --- Boxes ---

struct BoxCase {
  const char* name;
  UINT caption;
  UINT text;
  UINT type;
  bool counts = false;  // the text takes two counts
};
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class Boxes : public TabsAndBoxesScreenTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(Boxes, AreWideEnoughForTheirTitle) {
  const BoxCase& box = GetParam();
  const CString caption = qel::LoadText(box.caption);
  const int whole = WholeCaptionWidth(caption.ToQString());
  ASSERT_GT(whole, 0) << "the window manager drew no title";
  qel::test::ScopedTestClock clock(qel::test::MakeSystemTime(2026, 12, 16, 10, 0, 0));
  Program program;
  ASSERT_TRUE(program.started);
  bool shown = false;
  int drawn = -1;
  qel::test::WhenOpened(program.frame->GetWidget(), [&](QWidget* window) {
    shown = true;
    drawn = DrawnCaptionWidth(window, caption.ToQString());  // blank for a moment, then the caption again
    Photograph(window, box.name);
    qobject_cast<QDialog*>(window)->reject();
  });
  CString text = qel::LoadText(box.text);
  if (box.counts) {
    text.Format(qel::LoadText(box.text), 1, 2);
  }
  MessageBoxW(program.frame->GetSafeHwnd(), text, caption, box.type);
  ASSERT_TRUE(shown);
  EXPECT_EQ(drawn, whole) << "the title \"" << caption.ToQString().toStdString() << "\" is cut; see " << box.name
                          << ".png";
}

INSTANTIATE_TEST_SUITE_P(Program, Boxes,
                         ::testing::Values(
                             // "Ce nom existe déjà." under "Quellorax - Avertissement".
                             BoxCase{"name-exists", qel::kIdsWarningCaption, 65095, MB_OK | MB_ICONEXCLAMATION},
                             // The question before adding to another day.
                             BoxCase{"other-day", qel::kIdsWarningCaption, 65050, MB_YESNO | MB_ICONWARNING},
                             // A question under the product's name.
                             BoxCase{"question", 65014, 65148, MB_YESNO | MB_ICONQUESTION, true}),
                         [](const ::testing::TestParamInfo<BoxCase>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
