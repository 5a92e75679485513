#pragma once
// The base of the tests that use the built program on a virtual screen of their own: each test
// gets a running screen with its window manager, or is skipped where there can be none (Xvfb,
// openbox or xdotool missing). A derived SetUp calls this one first and stops when the test was
// skipped or failed.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <memory>

#include "VirtualDisplay.h"

namespace qel::test {

// The folder of the pictures the tests take (build/screenshots), made when missing.
inline QString ScreenshotFolder() {
  QDir folder(QCoreApplication::applicationDirPath());
  folder.cdUp();
  folder.mkpath(QStringLiteral("screenshots"));
  return folder.absoluteFilePath(QStringLiteral("screenshots"));
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const QString reason = VirtualDisplay::Unavailable(); !reason.isEmpty()) {
      GTEST_SKIP() << reason.toStdString();
    }
    screen_ = std::make_unique<VirtualDisplay>();
    ASSERT_TRUE(screen_->Running());
  }

  // Whether a derived SetUp may go on.
  static bool ScreenReady() { return !IsSkipped() && !HasFatalFailure(); }

  // The environment of a program started on the screen whose windows the test clicks at fixed
  // places: Qt's Fusion style at 96 dpi, unscaled.
  QProcessEnvironment PinnedLookEnvironment() const {
    QProcessEnvironment environment = screen_->Environment();
    environment.insert(QStringLiteral("QT_STYLE_OVERRIDE"), QStringLiteral("Fusion"));
    environment.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("96"));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
    return environment;
  }

  std::unique_ptr<VirtualDisplay> screen_;
};

}  // namespace qel::test
