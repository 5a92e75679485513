#include <gtest/gtest.h>

#include "wince/KernelObject.h"

namespace {

struct Probe : qel::KernelObject {
  explicit Probe(bool* destroyed) : destroyed_(destroyed) {}
  ~Probe() override { *destroyed_ = true; }
  bool* destroyed_;
};

struct Other : qel::KernelObject {};

}  // namespace

TEST(KernelObject, CloseDestroysOnceAndRefusesStaleHandles) {
  bool destroyed = false;
  HANDLE handle = qel::RegisterHandle(std::make_unique<Probe>(&destroyed));
  EXPECT_NE(qel::HandleObject<Probe>(handle), nullptr);
  EXPECT_EQ(qel::HandleObject<Other>(handle), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  EXPECT_TRUE(CloseHandle(handle));
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(CloseHandle(handle));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(CloseHandle(nullptr));
}
