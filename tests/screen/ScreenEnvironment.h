#pragma once
// The screen of the screen tests: a virtual X server with its window manager, started before
// the test process makes its QApplication, which then shows its windows there (xcb), as on a
// desktop. Where there can be no such screen the tests are skipped with the reason.

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace qel::test {

// Why there is no screen; empty when the windows go to the virtual screen.
QString ScreenUnavailable();

// A window's name as the name of the test that looks at it ("-" cannot stand in a test name).
std::string TestNameOf(const ::testing::TestParamInfo<std::string>& info);

// Runs action on the next modal window other than `below` once the window manager made it the
// active one. A window still open a minute later is closed, so that a broken test never hangs.
void WhenOpened(QWidget* below, std::function<void(QWidget*)> action);

// The window with the frame the window manager drew around it, as the screen shows it, saved
// as a PNG file.
void Photograph(QWidget* window, const QString& file);

}  // namespace qel::test
