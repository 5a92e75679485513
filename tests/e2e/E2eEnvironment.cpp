// The end-to-end tests' QCoreApplication (child processes and local sockets want one), made
// before the first test and ended after the last, while Qt's own globals still stand.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

namespace {

class E2eEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "test_e2e";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QCoreApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QCoreApplication> app_;
};

[[maybe_unused]] const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new E2eEnvironment);  // gtest owns it

}  // namespace
