// Ends the QApplication that GuiTestApplication.h made, after the last test, and keeps each
// test's waits and windows from reaching the next one.
#include <gtest/gtest.h>

#include "GuiTestApplication.h"
#include "support/WidgetTestIsolation.h"

namespace {

class GuiTestEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { qel::test::GuiApplicationHolder().reset(); }
};

[[maybe_unused]] const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment);  // gtest owns it
[[maybe_unused]] const bool kIsolated = qel::test::WidgetTestIsolation::Install();

}  // namespace
