// Ends the QApplication that GuiTestApplication.h made, after the last test.
#include <gtest/gtest.h>

#include "GuiTestApplication.h"

namespace {

class GuiTestEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { qel::test::GuiApplicationHolder().reset(); }
};

[[maybe_unused]] const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment);  // gtest owns it

}  // namespace
