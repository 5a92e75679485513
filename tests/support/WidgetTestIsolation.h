#pragma once
// What one window test leaves behind must not reach the next test of the same program: at the
// end of every test the polls still waiting for a window are stopped, and the windows and
// objects the test handed to deleteLater are deleted (no event loop may run before the next
// test starts one, and a hidden dialog left standing would still be found by its widgets'
// searches). Header only, for the programs that link Qt Widgets.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include "support/EventLoopWait.h"

namespace qel::test {

class WidgetTestIsolation : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo& /*test*/) override {
    if (QCoreApplication::instance() == nullptr) {
      return;
    }
    CancelPendingWaiters();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Adds the listener to the test program's listeners (gtest owns it); call once, before the
  // tests run.
  static bool Install() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new WidgetTestIsolation);  // gtest owns it
    return true;
  }
};

}  // namespace qel::test
