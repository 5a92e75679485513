// The hourly-rate properties dialog: one rate or several at once (a field on which the rates
// differ starts empty, or indeterminate, and is written only once touched), the trimmed name,
// and the checks of the name and the rate with their Retry/Cancel box.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QelCommon/HourlyRateLean.h"
#include "ReferenceDialogTestSupport.h"
#include "SheetTestSupport.h"
#include "app/referencedata/DlgHourlyRate.h"
#include "framework/core/MessageBoxSeam.h"

namespace {

using qel::test::ClickControl;
using qel::test::FindControl;
using qel::test::Narrow;
using qel::test::ReferenceDevice;
using qel::test::RunModal;
using Texts = std::vector<std::string>;

// The control ids the cases look up in the shown dialog; FindControl returns the first child with
// that id, or null when the dialog has none.
constexpr int kName = CDlgHourlyRate::kNameEdit;
constexpr int kComment = CDlgHourlyRate::kCommentEdit;
constexpr int kRate = CDlgHourlyRate::kRateEdit;
constexpr int kUnit = CDlgHourlyRate::kUnitEdit;
constexpr int kVisible = CDlgHourlyRate::kVisibleCheck;

// Every rate gets the unit "EUR", and its modified flag is cleared last, so a "*" from Describe
// shows only what the dialog changed and not what these setters did.
CHourlyRateLean* NewRate(const char16_t* name, const char16_t* comment, float amount, bool visible) {
  auto* rate = new CHourlyRateLean(true);
  rate->SetName(CStringLean(name));
  rate->SetComment(CStringLean(comment));
  rate->SetRate(amount);
  rate->SetUnit(CStringLean(u"EUR"));
  rate->SetVisible(visible);
  rate->SetModified(false);
  return rate;
}

// name|comment|rate|unit|visible, and * when modified.
Texts Describe(const CQelTypeListLean& list) {
  // Each item is taken as a rate, and its amount is written with two decimals, so 52.5 reads
  // "52.50" and 45 reads "45.00"; "V" or "-" is the visible flag.
  Texts texts;
  for (int i = 0; i < list.GetCount(); ++i) {
    const auto* rate = dynamic_cast<const CHourlyRateLean*>(list.GetAt(i));
    texts.push_back(Narrow(rate->GetName()) + "|" + Narrow(rate->GetComment()) + "|" +
                    QString::number(static_cast<double>(rate->GetRate()), 'f', 2).toStdString() + "|" +
                    Narrow(rate->GetUnit()) + "|" + (rate->IsVisible() ? "V" : "-") + (rate->IsModified() ? "*" : ""));
  }
  return texts;
}

// Both helpers return null when the window has no control of that id and type, and the cases use
// the result without a check.
QLineEdit* Line(QWidget* window, int id) { return FindControl<QLineEdit>(window, id); }
QPlainTextEdit* CommentEdit(QWidget* window) { return FindControl<QPlainTextEdit>(window, kComment); }

// Selecting all and pressing Delete empties the edit first, so the typed text replaces what was
// there: "45.00" retyped with "5" becomes "5", not "45.005".
void Retype(QLineEdit* edit, const char* text) {
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  qel::test::TypeText(edit, QString::fromUtf8(text));
}

// The two rates differ in comment, amount and visibility but share the unit, which is why the
// two-rate cases expect the unit shown as "EUR" and the other fields empty or partially checked.
class DlgHourlyRateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rates.AddType(NewRate(u"Standard", u"un", 45, true));
    rates.AddType(NewRate(u"Nuit", u"deux", 60, false));
  }

  ReferenceDevice device;
  qel::MessageBoxSeam boxes;
  CQelTypeListLean rates{true, 100};
};

// steps run in the shown dialog before OK is clicked; expected is Describe of the list the dialog
// hands back.
struct TwoRatesCase {
  const char* what;
  std::function<void(QWidget*)> steps;
  Texts expected;
};

TEST_F(DlgHourlyRateTest, TwoRatesAtOnceWriteOnlyWhatTheUserTouched) {
  const Texts untouched = {"Standard|un|45.00|EUR|V", "Nuit|deux|60.00|EUR|-"};
  // Touching a field writes it to every rate even when it ends as it began: the comment typed and
  // erased empties both comments. A value a rate already had leaves it unmodified, so only Nuit
  // gets a "*" when visible is clicked.
  const std::vector<TwoRatesCase> cases = {
      {"OK without a change", [](QWidget*) {}, untouched},
      {"a comment typed and erased again empties both",
       [](QWidget* window) {
         QTest::keyClicks(CommentEdit(window), "x");
         QTest::keyClick(CommentEdit(window), Qt::Key_Backspace);
       },
       {"Standard||45.00|EUR|V*", "Nuit||60.00|EUR|-*"}},
      {"a typed rate goes to both", [](QWidget* window) { QTest::keyClicks(Line(window, kRate), "52.5"); },
       {"Standard|un|52.50|EUR|V*", "Nuit|deux|52.50|EUR|-*"}},
      {"visible clicked once makes both visible", [](QWidget* window) { ClickControl(window, kVisible); },
       {"Standard|un|45.00|EUR|V", "Nuit|deux|60.00|EUR|V*"}},
  };
  for (const TwoRatesCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new dialog for each case, since RunModal ends the dialog it runs.
    CDlgHourlyRate dialog(&rates, TRUE, device.settings.get(), nullptr);
    ASSERT_EQ(RunModal(dialog,
                       [&](QWidget* window) {
                         // With several rates the name is disabled and empty, and the check box
                         // starts partially checked because the two rates disagree on visibility.
                         EXPECT_FALSE(Line(window, kName)->isEnabled());
                         EXPECT_EQ(Line(window, kName)->text(), QString());
                         EXPECT_EQ(CommentEdit(window)->toPlainText(), QString());
                         EXPECT_EQ(Line(window, kRate)->text(), QString());
                         EXPECT_EQ(Line(window, kUnit)->text(), QStringLiteral("EUR"));
                         EXPECT_EQ(FindControl<QCheckBox>(window, kVisible)->checkState(), Qt::PartiallyChecked);
                         c.steps(window);
                         ClickControl(window, IDOK);
                       }),
              IDOK);
    // The detached list is the edited one and the test owns it; the check on the next line proves
    // the dialog edited copies and left the rates it was given untouched.
    std::unique_ptr<CQelTypeListLean> edited(dialog.DetachList(true));
    EXPECT_EQ(Describe(*edited), c.expected);
    EXPECT_EQ(Describe(rates), untouched);
  }
  // No case shows a message box, the erased comment included.
  EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(DlgHourlyRateTest, ANegativeRateAsksAndRetryKeepsTheTypedTexts) {
  CDlgHourlyRate dialog(&rates, TRUE, device.settings.get(), nullptr);
  // Every box in this test is answered with Retry, which keeps the dialog open with what was
  // typed.
  boxes.Answer(IDRETRY);
  ASSERT_EQ(RunModal(dialog,
                     [&](QWidget* window) {
                       QTest::keyClicks(CommentEdit(window), "commun");
                       QTest::keyClicks(Line(window, kRate), "-1");
                       ClickControl(window, IDOK);
                       // The box comes at the first OK and the dialog stays visible; the second
                       // OK, after "5" replaces "-1", passes without a second box, so the count is
                       // still 1 at the end.
                       ASSERT_EQ(boxes.Calls().size(), 1u);
                       EXPECT_TRUE(window->isVisible());
                       EXPECT_EQ(CommentEdit(window)->toPlainText(), QStringLiteral("commun"));
                       EXPECT_EQ(Line(window, kRate)->text(), QStringLiteral("-1"));
                       EXPECT_EQ(Line(window, kUnit)->text(), QStringLiteral("EUR"));
                       Retype(Line(window, kRate), "5");
                       ClickControl(window, IDOK);
                     }),
            IDOK);
  ASSERT_EQ(boxes.Calls().size(), 1u);
  EXPECT_EQ(boxes.Calls()[0].text, u"Le taux ne doit pas être négatif.");
  EXPECT_EQ(boxes.Calls()[0].caption, u"Quellorax - Avertissement");
  EXPECT_EQ(boxes.Calls()[0].type, static_cast<UINT>(MB_RETRYCANCEL));
  std::unique_ptr<CQelTypeListLean> edited(dialog.DetachList(true));
  // The comment typed once went to both rates, as did the rate that was finally accepted.
  EXPECT_EQ(Describe(*edited), (Texts{"Standard|commun|5.00|EUR|V*", "Nuit|commun|5.00|EUR|-*"}));
}

constexpr char16_t kNotAnAmount[] = u"Le taux saisi n'est pas un montant. Saisissez-le comme 85,50 ou 85.50.";

// One case of the single-rate dialog: modify is FALSE for a new rate; messages are the box texts
// in order and stored is the Describe line expected afterwards.
struct OneRateCase {
  const char* what;
  BOOL modify;
  const char* name;  // typed over the name
  const char* rate;  // typed over the rate
  int answer;        // to a box, if one comes
  INT_PTR result;
  std::vector<std::u16string> messages;
  std::string stored;  // the rate afterwards
};

TEST_F(DlgHourlyRateTest, OneRateShowsItsFieldsAndChecksTheNameAndTheRate) {
  // Every refused case ends with Cancel, so the rate keeps its starting fields and gets no "*".
  const std::string kept = "Standard|un|45.00|EUR|V";  // refused: as it was
  const std::vector<OneRateCase> cases = {
      {"a name with blanks is stored trimmed", TRUE, "  Jour  ", "45", IDRETRY, IDOK, {}, "Jour|un|45.00|EUR|V*"},
      {"a rate that is no number is 0", TRUE, "Standard", "abc", IDRETRY, IDOK, {}, "Standard|un|0.00|EUR|V*"},
      {"a rate with the French decimal comma", TRUE, "Standard", "85,50", IDRETRY, IDOK, {}, "Standard|un|85.50|EUR|V*"},
      {"a rate that is not one whole amount", TRUE, "Standard", "85,5x", IDCANCEL, IDCANCEL, {kNotAnAmount}, kept},
      {"a rate with a blank between its digits", TRUE, "Standard", "8 5", IDCANCEL, IDCANCEL, {kNotAnAmount}, kept},
      {"a rate with a thousands separator", TRUE, "Standard", "1.234,50", IDCANCEL, IDCANCEL, {kNotAnAmount}, kept},
      {"a rate after a currency sign", TRUE, "Standard", "€85", IDCANCEL, IDCANCEL, {kNotAnAmount}, kept},
      {"a rate after a letter", TRUE, "Standard", "x85", IDCANCEL, IDCANCEL, {kNotAnAmount}, kept},
      {"Retry keeps the dialog, and an amount then is taken", TRUE, "Standard", "x85", IDRETRY, IDOK, {kNotAnAmount},
       "Standard|un|85.00|EUR|V*"},
      {"a rate that a float cannot hold", TRUE, "Standard", "1e39", IDCANCEL, IDCANCEL, {kNotAnAmount}, kept},
      {"a rate beyond the stored hundredths", TRUE, "Standard", "30000000", IDCANCEL, IDCANCEL,
       {u"Le taux ne doit pas dépasser 21474836.47."}, kept},
      {"an empty name while editing", TRUE, "", "45", IDCANCEL, IDCANCEL, {u"Le nom de doit pas être vide."}, kept},
      {"an empty name and a negative rate say the rate", TRUE, "", "-3", IDCANCEL, IDCANCEL,
       {u"Le taux ne doit pas être négatif."}, kept},
      {"an empty new name is said nothing about", FALSE, "", "45", IDRETRY, IDOK, {}, "|un|45.00|EUR|V"},
  };
  // A fresh one-rate list per case, so no case sees what an earlier one stored.
  for (const OneRateCase& c : cases) {
    SCOPED_TRACE(c.what);
    CQelTypeListLean one(true, 100);
    one.AddType(NewRate(u"Standard", u"un", 45, true));
    // For a new rate the name starts empty, and the flag is cleared again because SetName may have
    // set it.
    if (!c.modify) {
      one.GetAt(0)->SetName(CStringLean(u""));
      one.GetAt(0)->SetModified(false);
    }
    // Boxes accumulate over all the cases, so only the calls from this index on belong to this
    // case.
    const std::size_t before = boxes.Calls().size();
    // Any box in this case gets the case's answer.
    boxes.SetResponder([&c](const qel::MessageBoxSeam::Call&) { return c.answer; });
    CDlgHourlyRate dialog(&one, c.modify, device.settings.get(), nullptr);
    EXPECT_EQ(RunModal(dialog,
                       [&](QWidget* window) {
                         EXPECT_TRUE(Line(window, kName)->isEnabled());
                         // The single rate's fields start filled, the rate with two decimals.
                         EXPECT_EQ(Line(window, kRate)->text(), QStringLiteral("45.00"));
                         EXPECT_EQ(CommentEdit(window)->toPlainText(), QStringLiteral("un"));
                         EXPECT_EQ(FindControl<QCheckBox>(window, kVisible)->checkState(), Qt::Checked);
                         Retype(Line(window, kName), c.name);
                         Retype(Line(window, kRate), c.rate);
                         ClickControl(window, IDOK);
                         // Only a case that got a box and answered Retry goes on: the dialog is
                         // still open with the refused text, and "85" then passes, giving IDOK and
                         // 85.00.
                         if (c.answer == IDRETRY && !c.messages.empty()) {
                           EXPECT_TRUE(window->isVisible());
                           EXPECT_EQ(Line(window, kRate)->text(), QString::fromUtf8(c.rate));
                           Retype(Line(window, kRate), "85");
                           ClickControl(window, IDOK);
                         }
                       }),
              c.result);
    std::vector<std::u16string> messages;
    for (std::size_t i = before; i < boxes.Calls().size(); ++i) {
      messages.push_back(boxes.Calls()[i].text);
    }
    EXPECT_EQ(messages, c.messages);
    if (c.result == IDOK) {
      // For a new rate the expected text is read from the list the dialog was given, and the null
      // pointer leaves nothing to own.
      const std::unique_ptr<CQelTypeListLean> owned(c.modify ? dialog.DetachList(true) : nullptr);
      EXPECT_EQ(Describe(c.modify ? *owned : one), Texts{c.stored});
    } else {
      EXPECT_EQ(Describe(one), Texts{c.stored});
    }
  }
}

}  // namespace
