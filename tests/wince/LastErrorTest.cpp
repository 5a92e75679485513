/*
 * Checks two pieces of device state: the last error belongs to each thread, so a new thread starts
 * at ERROR_SUCCESS, and DataFolder matches a live TempDataFolder's path.
 */
#include <gtest/gtest.h>

#include <thread>

#include "support/TempDataFolder.h"
#include "wince/DataFolder.h"
#include "wince/WinCETypes.h"

TEST(LastError, IsKeptPerThread) {
  SetLastError(ERROR_MORE_DATA);
  DWORD seenByOtherThread = 1;
  std::thread([&] { seenByOtherThread = GetLastError(); }).join();
  EXPECT_EQ(seenByOtherThread, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
}

TEST(DataFolder, FollowsQuelloraxHome) {
  qel::test::TempDataFolder device;
  EXPECT_EQ(qel::DataFolder(), device.Path());
}
