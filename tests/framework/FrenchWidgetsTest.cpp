// Qt's own widgets in French whatever the session speaks: the calendar's names and first day,
// the standard buttons, the edits' context menus and the names of keys.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <memory>

#include "FrameworkTestSupport.h"
#include "framework/FrenchWidgets.h"
#include "framework/MonthCalendar.h"

namespace {

using qel::FrenchWidgets;

// French sessions keep their own variant, as fr_CH shows; every other session, the C locale
// included, gets fr_FR.
TEST(FrenchWidgets, TheWidgetsTakeTheSessionsFrenchOrElseFrenchOfFrance) {
  const struct {
    const char* session;
    const char* widgets;
  } cases[] = {{"C", "fr_FR"}, {"en_US", "fr_FR"}, {"de_DE", "fr_FR"}, {"fr_FR", "fr_FR"}, {"fr_CH", "fr_CH"}};
  for (const auto& c : cases) {
    EXPECT_EQ(FrenchWidgets::WidgetLocale(QLocale(QString::fromLatin1(c.session))).name(), QString::fromLatin1(c.widgets))
        << c.session;
  }
}

// The session of a user whose desktop speaks no French (the C locale).
class EnglishSession : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::Application();
    // Saves each variable's value before forcing it to C, so TearDown can put it back.
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
      saved_.emplace_back(name, qgetenv(name));
      qputenv(name, "C");
    }
    // The process's default locale becomes C too, as a desktop without French would leave it.
    QLocale::setDefault(QLocale::c());
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      qputenv(name, value);
    }
    FrenchWidgets::Install();  // the test process's own French again
  }

  // Each forced variable with the value it had before.
  std::vector<std::pair<const char*, QByteArray>> saved_;
};

TEST_F(EnglishSession, TheCalendarNamesMonthsAndDaysInFrenchFromMonday) {
  // Installed after SetUp, so it sees only the C session.
  FrenchWidgets::Install();
  qel::MonthCalendar calendar(nullptr);
  EXPECT_EQ(calendar.firstDayOfWeek(), Qt::Monday);
  // Qt numbers months from 1 and weekdays from Monday as 1: month 3 and day 1 give "mars" and
  // "lun.".
  EXPECT_EQ(calendar.locale().standaloneMonthName(3), QStringLiteral("mars"));
  EXPECT_EQ(calendar.locale().dayName(1, QLocale::ShortFormat), QStringLiteral("lun."));
}

TEST_F(EnglishSession, StandardButtonsContextMenusAndKeysSpeakFrench) {
  // Install reports whether Qt's French translation could be loaded; the checks below need it.
  ASSERT_TRUE(FrenchWidgets::Install()) << "qtbase_fr.qm is missing (scripts/setup installs qt6-translations-l10n)";
  QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annuler"));
  // The '&' mnemonic marker is removed before comparing.
  EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text().remove(u'&'), QStringLiteral("Oui"));
  EXPECT_EQ(buttons.button(QDialogButtonBox::No)->text().remove(u'&'), QStringLiteral("Non"));

  QLineEdit edit;
  const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList texts;
  for (const QAction* action : menu->actions()) {
    // Keeps only the label: the '&' markers go, and so does any shortcut after a tab.
    texts << action->text().remove(u'&').section(u'\t', 0, 0);
  }
  EXPECT_TRUE(texts.contains(QStringLiteral("Copier"))) << texts.join(u'|').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("Coller"))) << texts.join(u'|').toStdString();

  // NativeText names the key in the installed translation.
  EXPECT_EQ(QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText), QStringLiteral("Suppr"));
}

}  // namespace
