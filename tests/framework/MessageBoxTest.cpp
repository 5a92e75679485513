// Message boxes: the seam that answers them in tests, the device's button sets with French
// texts, and the real box on screen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

#include "FrameworkTestSupport.h"
#include "framework/WidgetMessageBox.h"
#include "framework/core/MessageBox.h"
#include "framework/core/MessageBoxSeam.h"

namespace {

using qel::MessageBoxSeam;

// Checks the message-box seam that answers MessageBoxW in tests, the French button sets derived
// from MB_ flags, and the widget box shown on screen. A MessageBoxSeam records each call and
// answers from a queued list or a responder; when it has neither, it answers with the default
// button. A seam created inside another takes the calls until it goes out of scope.
// MessageBoxButtons, MessageBoxDefaultAnswer and MessageBoxEscapeAnswer map a type to its buttons
// and to its Enter and Escape answers. WidgetMessageBox::Install puts a real QMessageBox behind
// MessageBoxW, driven here by WhenModal callbacks.
TEST(MessageBoxSeam, RecordsEveryBoxAndAnswersInOrder) {
  MessageBoxSeam seam;
  seam.Answer({IDNO, IDRETRY});
  EXPECT_EQ(MessageBoxW(nullptr, u"Continuer malgré tout ?", u"Quellorax - Avertissement", MB_YESNO | MB_ICONWARNING),
            IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"L'heure de début est invalide.", u"Quellorax - Avertissement", MB_RETRYCANCEL),
            IDRETRY);
  // Two answers were queued and both are used, so this box falls back to its default;
  // MB_DEFBUTTON2 on OK/Cancel makes that IDCANCEL.
  EXPECT_EQ(MessageBoxW(nullptr, u"Fin", nullptr, MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL)
      << "nothing scripted: the default button";

  ASSERT_EQ(seam.Calls().size(), 3u);
  const MessageBoxSeam::Call& first = seam.Calls()[0];
  EXPECT_EQ(first.caption, u"Quellorax - Avertissement");
  EXPECT_EQ(first.text, u"Continuer malgré tout ?");
  EXPECT_EQ(first.type, static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
  EXPECT_TRUE(first.scripted);
  // The null caption is recorded as the default caption "Erreur".
  EXPECT_EQ(seam.Calls()[2].caption, u"Erreur") << "a box without caption";
  EXPECT_FALSE(seam.Calls()[2].scripted);
  EXPECT_EQ(seam.PendingAnswers(), 0u);
}

TEST(MessageBoxSeam, ResponderAndNesting) {
  MessageBoxSeam outer;
  // The responder picks its answer from the call's text.
  outer.SetResponder([](const MessageBoxSeam::Call& call) { return call.text == u"oui ?" ? IDYES : IDNO; });
  EXPECT_EQ(MessageBoxW(nullptr, u"oui ?", u"", MB_YESNO), IDYES);
  {
    // While inner exists, boxes go to it, so outer records only the two calls made outside this
    // block.
    MessageBoxSeam inner;
    inner.Answer(IDCANCEL);
    EXPECT_EQ(MessageBoxW(nullptr, u"dedans", u"", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(inner.Calls().size(), 1u);
  }
  EXPECT_EQ(MessageBoxW(nullptr, u"non ?", u"", MB_YESNO), IDNO);
  EXPECT_EQ(outer.Calls().size(), 2u);
}

TEST(MessageBoxSeam, AfxMessageBoxCarriesTheApplicationsName) {
  // Set before the seam is made; AfxMessageBox then shows this caption with MB_OK as its type.
  qel::SetAfxMessageBoxCaption(u"QelDev");
  MessageBoxSeam seam;
  AfxMessageBox(u"Already running.");
  ASSERT_EQ(seam.Calls().size(), 1u);
  EXPECT_EQ(seam.Calls()[0].caption, u"QelDev");
  EXPECT_EQ(seam.Calls()[0].type, static_cast<UINT>(MB_OK));
}

// One row per type: the expected buttons in order with their French texts, then the Enter answer
// and the Escape answer, where 0 means the set has no Escape answer.
struct ButtonSetCase {
  UINT type;
  std::vector<std::pair<int, std::u16string>> buttons;
  int defaultAnswer;
  int escapeAnswer;
};

TEST(MessageBoxButtons, DeviceSetsInFrench) {
  // Default answers follow MB_DEFBUTTONn counted from the first button, so DEFBUTTON3 on
  // Yes/No/Cancel gives IDCANCEL, while DEFBUTTON3 on a one-button OK box falls back to IDOK.
  const std::vector<ButtonSetCase> cases = {
      {MB_OK | MB_ICONINFORMATION, {{IDOK, u"OK"}}, IDOK, IDOK},
      {MB_OKCANCEL, {{IDOK, u"OK"}, {IDCANCEL, u"Annuler"}}, IDOK, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, {{IDYES, u"Oui"}, {IDNO, u"Non"}}, IDYES, IDNO},
      {MB_YESNO | MB_DEFBUTTON2, {{IDYES, u"Oui"}, {IDNO, u"Non"}}, IDNO, IDNO},
      {MB_ABORTRETRYIGNORE, {{IDABORT, u"Abandonner"}, {IDRETRY, u"Réessayer"}, {IDIGNORE, u"Ignorer"}}, IDABORT, 0},
      {MB_RETRYCANCEL, {{IDRETRY, u"Réessayer"}, {IDCANCEL, u"Annuler"}}, IDRETRY, IDCANCEL},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, {{IDYES, u"Oui"}, {IDNO, u"Non"}, {IDCANCEL, u"Annuler"}}, IDCANCEL, IDCANCEL},
      {MB_OK | MB_DEFBUTTON3, {{IDOK, u"OK"}}, IDOK, IDOK},
  };
  for (const ButtonSetCase& c : cases) {
    // Tags each failure with the type being checked.
    SCOPED_TRACE(c.type);
    std::vector<std::pair<int, std::u16string>> buttons;
    for (const qel::MessageBoxButton& button : qel::MessageBoxButtons(c.type)) {
      buttons.emplace_back(button.id, button.text);
    }
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_EQ(qel::MessageBoxDefaultAnswer(c.type), c.defaultAnswer);
    EXPECT_EQ(qel::MessageBoxEscapeAnswer(c.type), c.escapeAnswer);
  }
}

class WidgetMessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::Application();
    // Routes MessageBoxW to the widget box for every test of this fixture.
    qel::WidgetMessageBox::Install();
  }
};

TEST_F(WidgetMessageBoxTest, ShowsFrenchButtonsIconAndAnswersTheOneClicked) {
  QStringList texts;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString caption;
  // Runs once the modal box is up: it checks that the widget is a QMessageBox, records the
  // caption, icon and button texts, then clicks the button labelled Non.
  qel::test::WhenModal([&](QWidget* widget) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    ASSERT_NE(box, nullptr);
    caption = box->windowTitle();
    icon = box->icon();
    QAbstractButton* no = nullptr;
    for (QAbstractButton* button : box->buttons()) {
      texts << button->text();
      if (button->text() == u"Non") {
        no = button;
      }
    }
    ASSERT_NE(no, nullptr);
    QTest::mouseClick(no, Qt::LeftButton);
  });
  EXPECT_EQ(MessageBoxW(nullptr, u"Supprimer ?", u"Quellorax", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(caption, u"Quellorax");
  EXPECT_EQ(icon, QMessageBox::Question);
  EXPECT_EQ(texts.size(), 2);
  EXPECT_TRUE(texts.contains(u"Oui"_qs) && texts.contains(u"Non"_qs));
}

TEST_F(WidgetMessageBoxTest, EnterTakesTheDefaultButtonAndEscapeCancels) {
  qel::test::WhenModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
  // Enter takes the default, which is the second button, Annuler, giving IDCANCEL.
  EXPECT_EQ(MessageBoxW(nullptr, u"?", u"", MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONWARNING), IDCANCEL);
  qel::test::WhenModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
  EXPECT_EQ(MessageBoxW(nullptr, u"?", u"", MB_RETRYCANCEL), IDCANCEL);
}

TEST_F(WidgetMessageBoxTest, EscapeAnswersNoInAYesNoBoxWhateverItsDefault) {
  // One type has no default flag and the other makes the first button the default; Escape answers
  // IDNO in both.
  for (const UINT type : {UINT{MB_YESNO | MB_ICONQUESTION}, UINT{MB_YESNO | MB_DEFBUTTON1 | MB_ICONWARNING}}) {
    qel::test::WhenModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(MessageBoxW(nullptr, u"Continuer ?", u"Quellorax", type), IDNO);
  }
}

}  // namespace
