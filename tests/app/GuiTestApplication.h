#pragma once
// The one QApplication of an application test process that needs widgets, fonts or pixmaps
// (offscreen unless told otherwise). Made on first use; the test environment ends it after
// the last test, while Qt's own globals still stand.

#include <QApplication>

#include <memory>

#include "framework/FrenchWidgets.h"

namespace qel::test {

inline std::unique_ptr<QApplication>& GuiApplicationHolder() {
  static std::unique_ptr<QApplication> app;
  return app;
}

inline void EnsureGuiApplication() {
  if (QCoreApplication::instance() != nullptr) {
    return;
  }
  static int argc = 1;
  static char name[] = "test_app";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  GuiApplicationHolder() = std::make_unique<QApplication>(argc, argv);
  qel::FrenchWidgets::Install();  // as the program's start-up does
}

}  // namespace qel::test
