#pragma once
// The screen of the screen tests: a virtual X server with its window manager, started before
// the test process makes its QApplication, which then shows its windows there (xcb), as on a
// desktop. Where there can be no such screen the tests are skipped with the reason.

#include <QString>

namespace qel::test {

// Why there is no screen; empty when the windows go to the virtual screen.
QString ScreenUnavailable();

}  // namespace qel::test
