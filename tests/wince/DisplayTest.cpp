/*
 * Checks the emulated screen: the dots per inch that GetDeviceCaps reports and the system colours
 * read with GetSysColor and written with SetSysColors. Both are process-wide settings, so the
 * fixture's TearDown puts back 96 dots per inch and the grey active caption after each test.
 */
#include <gtest/gtest.h>

#include "wince/Display.h"

namespace {

// All three channels are equal, so the 0x00BBGGRR byte order of COLORREF makes no difference.
constexpr COLORREF kGrey = 0x808080;

// Each test runs in its own process, but the binary may also be run whole: put the screen back.
class DisplayTest : public ::testing::Test {
 protected:
  void TearDown() override {
    qel::SetScreenPixelsPerInch(96, 96);
    const int caption = COLOR_ACTIVECAPTION;
    SetSysColors(1, &caption, &kGrey);
  }
};

TEST_F(DisplayTest, ScreenDefaultsToNinetySixDotsPerInchAndAGreyCaption) {
  HDC dc = GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
  EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION | SYS_COLOR_INDEX_FLAG), kGrey);
}

TEST_F(DisplayTest, ResolutionSetForTheScreenIsWhatEveryWindowReports) {
  qel::SetScreenPixelsPerInch(192, 0);  // 0 keeps the vertical value
  // A handle no window was made for still answers the screen's values, so the resolution belongs
  // to the screen, not the window. An unknown index or a null DC answers 0.
  HWND someWindow = reinterpret_cast<HWND>(0x1234);
  HDC dc = GetDC(someWindow);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 192);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(dc, 12345), 0);
  EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 0);
  ReleaseDC(someWindow, dc);
}

TEST_F(DisplayTest, SystemColoursAreReadWithOrWithoutTheIndexFlag) {
  const int elements[] = {COLOR_ACTIVECAPTION | SYS_COLOR_INDEX_FLAG, COLOR_WINDOW};
  const COLORREF values[] = {0x00C06030, 0x00FFFFFE};
  ASSERT_TRUE(SetSysColors(2, elements, values));
  EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), 0x00C06030u);
  EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION | SYS_COLOR_INDEX_FLAG), 0x00C06030u);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW | SYS_COLOR_INDEX_FLAG), 0x00FFFFFEu);
}

TEST_F(DisplayTest, UnknownColourIndexReadsBlackAndIsNeverWritten) {
  EXPECT_EQ(GetSysColor(999), 0u);
  EXPECT_EQ(GetSysColor(-1), 0u);
  // Index 999 is out of range, so the whole call fails and the valid first element is not written
  // either.
  const int elements[] = {COLOR_ACTIVECAPTION, 999};
  const COLORREF values[] = {0x00112233, 0x00445566};
  EXPECT_FALSE(SetSysColors(2, elements, values));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), kGrey) << "a refused call changes nothing";
}

}  // namespace
