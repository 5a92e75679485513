#pragma once
// Qt's own widgets speak the program's language: the calendar's month and day names and its
// first day of the week, the standard buttons, the context menus of the edits and the names
// of keys come from the French locale and Qt's French translations (qtbase_fr.qm of the
// system's Qt), whatever language the session speaks.

#include <QLocale>

namespace qel {

class FrenchWidgets {
 public:
  // The session's locale when it speaks French (its country's habits stay), else French
  // (France).
  static QLocale WidgetLocale(const QLocale& session);
  // Makes that locale of the session (SessionLocale) the default one and loads Qt's French
  // translations into the application, once per application; whether they were found (the
  // widgets keep Qt's English texts otherwise). Needs the QApplication.
  static bool Install();
};

}  // namespace qel
