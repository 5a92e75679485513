// Ends the test process's QApplication after the last test, while Qt's own globals still
// stand (ending it during static destruction crashes inside Qt).
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"

namespace {

class FrameworkEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { qel::test::ApplicationHolder().reset(); }
};

[[maybe_unused]] const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new FrameworkEnvironment);  // gtest owns it

}  // namespace
