/*
 * Sets the application's default locale to French, or to the session's own French locale, and
 * installs Qt's qtbase translations for it once per application, remembering the outcome in a
 * property on the application object.
 */
#include "framework/FrenchWidgets.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

#include "wince/Locale.h"

namespace {

constexpr char kInstalledProperty[] = "qelFrenchWidgets";

}  // namespace

QLocale qel::FrenchWidgets::WidgetLocale(const QLocale& session) {
  // A session in French (Canada) keeps that locale; one in German gets French (France).
  return session.language() == QLocale::French ? session : QLocale(QLocale::French, QLocale::France);
}

bool qel::FrenchWidgets::Install() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) {
    return false;
  }
  const QLocale locale = WidgetLocale(SessionLocale());
  // The default locale is set on every call, before the once-only check, so each call follows the
  // current session.
  QLocale::setDefault(locale);
  // A later call answers what the first load found, without loading again.
  if (app->property(kInstalledProperty).isValid()) {
    return app->property(kInstalledProperty).toBool();
  }
  auto translator = std::make_unique<QTranslator>();
  // The file name is built from the prefix, the "_" separator and the locale's names, searched in
  // Qt's translations directory.
  const bool loaded =
      translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  if (loaded) {
    // Only a loaded translator is handed to the application; otherwise the unique_ptr deletes it.
    translator->setParent(app);  // the application owns it from here
    QCoreApplication::installTranslator(translator.release());
  }
  app->setProperty(kInstalledProperty, loaded);
  return loaded;
}
