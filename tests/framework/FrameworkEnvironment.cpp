// Ends the test process's QApplication after the last test, while Qt's own globals still
// stand (ending it during static destruction crashes inside Qt); keeps each test's waits and
// windows from reaching the next one.
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "support/WidgetTestIsolation.h"

namespace {

class FrameworkEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { qel::test::ApplicationHolder().reset(); }
};

[[maybe_unused]] const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new FrameworkEnvironment);  // gtest owns it
[[maybe_unused]] const bool kIsolated = qel::test::WidgetTestIsolation::Install();

}  // namespace
