#include "wince/Display.h"

#include <array>
#include <atomic>
#include <mutex>

namespace {

constexpr int kDefaultPixelsPerInch = 96;
constexpr int kColourCount = COLOR_BTNHIGHLIGHT + 1;

constexpr COLORREF Rgb(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
         (static_cast<COLORREF>(b) << 16);
}

// A plain grey scheme: a grey caption (equal red, green and blue) is the device's cue for the
// dark toolbar.
constexpr std::array<COLORREF, kColourCount> kDefaultColours = {
    Rgb(0xC0, 0xC0, 0xC0),  // scroll bar
    Rgb(0x80, 0x80, 0x80),  // background
    Rgb(0x80, 0x80, 0x80),  // active caption
    Rgb(0xA0, 0xA0, 0xA0),  // inactive caption
    Rgb(0xFF, 0xFF, 0xFF),  // menu
    Rgb(0xFF, 0xFF, 0xFF),  // window
    Rgb(0x00, 0x00, 0x00),  // window frame
    Rgb(0x00, 0x00, 0x00),  // menu text
    Rgb(0x00, 0x00, 0x00),  // window text
    Rgb(0xFF, 0xFF, 0xFF),  // caption text
    Rgb(0xA0, 0xA0, 0xA0),  // active border
    Rgb(0xA0, 0xA0, 0xA0),  // inactive border
    Rgb(0x80, 0x80, 0x80),  // application workspace
    Rgb(0x33, 0x66, 0xCC),  // highlight
    Rgb(0xFF, 0xFF, 0xFF),  // highlight text
    Rgb(0xC0, 0xC0, 0xC0),  // button face
    Rgb(0x80, 0x80, 0x80),  // button shadow
    Rgb(0x80, 0x80, 0x80),  // grey text
    Rgb(0x00, 0x00, 0x00),  // button text
    Rgb(0xE0, 0xE0, 0xE0),  // inactive caption text
    Rgb(0xFF, 0xFF, 0xFF),  // button highlight
};

std::atomic<int> pixelsPerInchX{kDefaultPixelsPerInch};
std::atomic<int> pixelsPerInchY{kDefaultPixelsPerInch};

std::mutex colourMutex;
std::array<COLORREF, kColourCount> colours = kDefaultColours;

// -1 for an index the platform does not know.
int ColourSlot(int index) {
  const int plain = index & ~SYS_COLOR_INDEX_FLAG;
  return plain >= 0 && plain < kColourCount ? plain : -1;
}

// The one screen's device context: the address of this object serves as its handle.
char screenContextTag;
HDC ScreenContext() { return reinterpret_cast<HDC>(&screenContextTag); }

}  // namespace

HDC GetDC(HWND) { return ScreenContext(); }

int ReleaseDC(HWND, HDC dc) { return dc == ScreenContext() ? 1 : 0; }

int GetDeviceCaps(HDC dc, int index) {
  if (dc != ScreenContext()) {
    return 0;
  }
  switch (index) {
    case LOGPIXELSX:
      return pixelsPerInchX.load();
    case LOGPIXELSY:
      return pixelsPerInchY.load();
    default:
      return 0;
  }
}

COLORREF GetSysColor(int index) {
  const int slot = ColourSlot(index);
  if (slot < 0) {
    return 0;
  }
  std::lock_guard lock(colourMutex);
  return colours[slot];
}

BOOL SetSysColors(int count, const int* elements, const COLORREF* values) {
  if (count < 0 || (count > 0 && (!elements || !values))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (int i = 0; i < count; ++i) {
    if (ColourSlot(elements[i]) < 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  std::lock_guard lock(colourMutex);
  for (int i = 0; i < count; ++i) {
    colours[ColourSlot(elements[i])] = values[i];
  }
  return TRUE;
}

namespace qel {

void SetScreenPixelsPerInch(int horizontal, int vertical) {
  if (horizontal > 0) {
    pixelsPerInchX.store(horizontal);
  }
  if (vertical > 0) {
    pixelsPerInchY.store(vertical);
  }
}

}  // namespace qel
