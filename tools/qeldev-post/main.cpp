// qeldev-post favourites|activities|types
//
// Tells the Quellorax running on this device (the data folder of $QUELLORAX_HOME, as for the
// program) that the stored favourites, activities or reference data changed, the way any
// other process does: it looks for the window of the class "QelDev" and posts it
// WM_USER+101, WM_USER+102 or WM_USER+103 with both parameters 0.
//
// Exit status: 0 delivered, 1 wrong usage, 2 no such window on this device, 3 the window
// did not take the message.

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <iterator>

#include "framework/WindowClass.h"
#include "framework/WindowFunctions.h"

namespace {

struct Change {
  const char* word;
  UINT message;
};

constexpr Change kChanges[] = {
    {"favourites", WM_USER + 101},
    {"activities", WM_USER + 102},
    {"types", WM_USER + 103},
};

const Change* FindChange(const char* word) {
  for (const Change& change : kChanges) {
    if (std::strcmp(change.word, word) == 0) {
      return &change;
    }
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const Change* change = argc == 2 ? FindChange(argv[1]) : nullptr;
  if (change == nullptr) {
    std::fprintf(stderr, "usage: qeldev-post favourites|activities|types\n");
    return 1;
  }
  QCoreApplication app(argc, argv);
  const HWND window = FindWindowW(u"QelDev", nullptr);
  if (window == nullptr) {
    std::fprintf(stderr, "qeldev-post: Quellorax is not running on this device\n");
    return 2;
  }
  if (!PostMessageW(window, change->message, 0, 0)) {
    std::fprintf(stderr, "qeldev-post: the message was not taken (error %u)\n", GetLastError());
    return 3;
  }
  return 0;
}
