// Ends the window tests' QApplication after the last test, while Qt's own globals still stand.
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"

namespace {

class WidgetTestEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { qel::test::WidgetApplicationHolder().reset(); }
};

[[maybe_unused]] const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new WidgetTestEnvironment);  // gtest owns it

}  // namespace
