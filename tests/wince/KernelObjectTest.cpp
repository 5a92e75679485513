#include <gtest/gtest.h>

#include <thread>
#include <vector>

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
  // Looked up a moment ago, closed since: refused all the same.
  SetLastError(0);
  EXPECT_EQ(qel::HandleObject<Probe>(handle), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(CloseHandle(handle));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(CloseHandle(nullptr));
}

// Handles are looked up again and again by the record operations; a lookup must still see what
// other handles and other threads did in between.
TEST(KernelObject, RepeatedLookupsFollowClosesOfAnyThread) {
  constexpr int kHandles = 9;  // more than a thread remembers
  bool flagStore[kHandles] = {};
  std::vector<HANDLE> handles;
  for (bool& flag : flagStore) {
    handles.push_back(qel::RegisterHandle(std::make_unique<Probe>(&flag)));
  }
  for (int round = 0; round < 3; ++round) {
    for (HANDLE handle : handles) {
      EXPECT_EQ(qel::HandleObject<Probe>(handle), static_cast<Probe*>(static_cast<qel::KernelObject*>(handle)));
    }
  }
  // Closed by another thread after this one looked it up.
  std::thread([&] { EXPECT_TRUE(CloseHandle(handles[0])); }).join();
  EXPECT_TRUE(flagStore[0]);
  EXPECT_EQ(qel::HandleObject<Probe>(handles[0]), nullptr);
  // Looked up by another thread, closed here: that thread refuses it too.
  std::thread([&] { EXPECT_NE(qel::HandleObject<Probe>(handles[1]), nullptr); }).join();
  EXPECT_TRUE(CloseHandle(handles[1]));
  std::thread([&] { EXPECT_EQ(qel::HandleObject<Probe>(handles[1]), nullptr); }).join();
  // The others stay live.
  for (int i = 2; i < kHandles; ++i) {
    EXPECT_NE(qel::HandleObject<Probe>(handles[i]), nullptr);
    EXPECT_TRUE(CloseHandle(handles[i]));
    EXPECT_TRUE(flagStore[i]);
  }
}
