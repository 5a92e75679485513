// The progress window of the start's long work on a virtual X server with a window manager: the
// reports of the work alone (no event loop runs meanwhile) put it on the screen and paint its text
// and its bar. Photographed into build/screenshots/desktop/progress.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QImage>
#include <QPixmap>
#include <QProgressDialog>
#include <QScreen>
#include <QWindow>

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "DialogTestSupport.h"
#include "ScreenEnvironment.h"
#include "app/dialogs/DlgUpgradeProgress.h"
#include "support/Patience.h"
#include "support/TempDataFolder.h"

namespace {

using namespace std::chrono_literals;

// The window as the screen shows it, frame included.
QImage OnScreen(QProgressDialog& window) {
  const QRect frame = window.windowHandle()->frameGeometry();
  return window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
}

int Colours(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      colours.insert(image.pixel(x, y));
    }
  }
  return static_cast<int>(colours.size());
}

// Tries `done` until it holds or the patience runs out, without an event loop of its own.
bool TryUntil(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > qel::test::kPatienceMs) {
      return false;
    }
    QThread::msleep(5);
  }
  return true;
}

TEST(ProgressWindow, IsPutOnTheScreenAndPaintedByTheWorksReportsAlone) {
  if (const QString reason = qel::test::ScreenUnavailable(); !reason.isEmpty()) {
    GTEST_SKIP() << reason.toStdString();
  }
  qel::test::EnsureGuiApplication();
  qel::test::TempDataFolder device;
  const QString folder = QDir(qel::test::ScreenshotFolder()).absoluteFilePath(QStringLiteral("desktop/progress"));
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  const std::vector<std::pair<CDlgUpgradeProgress::Task, QString>> tasks = {
      {CDlgUpgradeProgress::Task::kCheck, QStringLiteral("check")},
      {CDlgUpgradeProgress::Task::kConversion, QStringLiteral("conversion")},
  };
  for (const auto& [task, name] : tasks) {
    SCOPED_TRACE(name.toStdString());
    CDlgUpgradeProgress progress(0ms, task);
    constexpr int kSteps = 1000;
    int done = 0;
    progress.Report(done, kSteps);
    QProgressDialog* window = progress.Window();
    ASSERT_NE(window, nullptr);
    // Each report moves the bar and lets the window system paint it; nothing else runs the loop.
    const bool painted = TryUntil([&] {
      progress.Report(++done % (kSteps - 1), kSteps);
      return window->windowHandle()->isExposed() && !window->windowHandle()->frameMargins().isNull() &&
             Colours(OnScreen(*window)) > 8;
    });
    ASSERT_TRUE(painted) << "the window's text and bar on the screen";
    progress.Report(kSteps / 2, kSteps);
    EXPECT_TRUE(OnScreen(*window).save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
  }
}

}  // namespace
