// The project sheet's page "Coûts" on one project and on several: the entry without a rate
// (inherited or empty) told by its data whatever its place in the sorted list, mixed cost
// centres and rates left alone unless edited, a rate id that names no listed rate kept; and
// the sheet's last tab under the projects dialog's key.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProjectTestSupport.h"
#include "QelCommon/RegistryKey.h"
#include "SheetTestSupport.h"
#include "app/referencedata/PropSheetProject.h"

namespace {

using qel::test::AddProject;
using qel::test::AddRate;
using qel::test::ChooseEntry;
using qel::test::Entries;
using qel::test::Narrow;
using qel::test::ReferenceDevice;
using Texts = std::vector<std::string>;

// Every sheet built here edits existing projects in this mode, so pressing OK writes the edits
// back into the list that DetachList returns.
constexpr int kModify = CQelTypePropSheet::kModeModify;
// Index of the "Coûts" tab: it is given to ClickTab and compared with the DefaultTabIndex value
// the sheet stores on closing.
constexpr int kBillingTab = 2;
// Compared as text with the rate list's entries and its current text, so any change to the sheet's
// wording of this entry fails the first two single-project cases.
const QString kInherited = QStringLiteral("<Taux horaire hérité>");

class ProjectSheetTest : public ::testing::Test {
 protected:
  // Each project covers a case: C has parent P and no rate of its own, so it inherits; T has
  // neither parent nor rate; A and B differ in both cost centre and rate; M names the rate id
  // R-parti, which no AddRate call registers.
  void SetUp() override {
    AddRate(device, u"R1", u"100 EUR");
    AddRate(device, u"R2", u"Standard");
    AddProject(device, {u"P", u"Parent", u"", u"CC-P", u"R2"});
    AddProject(device, {u"C", u"Enfant", u"P", u"CC-P"});
    AddProject(device, {u"T", u"Seul"});
    AddProject(device, {u"A", u"Avec taux", u"", u"CC-A", u"R1"});
    AddProject(device, {u"B", u"Autre", u"", u"CC-B", u"R2"});
    AddProject(device, {u"M", u"Manquant", u"", u"", u"R-parti"});
  }

  // The sheet receives these objects as found in the settings' project list, not copies made here.
  CQelTypeLean* Project(const char16_t* id) { return device.settings->GetProjects()->FindById(CStringLean(id)); }

  // id|cost centre|rate id, and '*' when modified.
  static Texts Describe(CQelTypeListLean& list) {
    Texts texts;
    for (int i = 0; i < list.GetCount(); ++i) {
      // Each item is cast to a project and its id, cost centre and rate id are joined with '|': C
      // closed untouched gives "C|CC-P|", and A after choosing "Standard" gives "A|CC-A|R2*".
      auto* project = dynamic_cast<CProjectLean*>(list.GetAt(i));
      texts.push_back(Narrow(project->GetId()) + "|" + Narrow(project->GetCostCenter()) + "|" +
                      Narrow(project->GetHourlyRateId()) + (project->IsModified() ? "*" : ""));
    }
    return texts;
  }

  // Runs the sheet on the projects, opened on "Coûts"; steps act on the page's two boxes.
  Texts RunBilling(const std::vector<const char16_t*>& ids,
                   const std::function<void(QComboBox* costCenters, QComboBox* rates)>& steps) {
    // Items are added in the order of ids, which is also the order of the returned texts.
    CQelTypeListLean items(false, 100);
    for (const char16_t* id : ids) {
      items.AddType(Project(id));
    }
    CPropSheetProject sheet(&items, kModify, device.settings.get(), &costCenters, 65092, nullptr, 0);
    // RunSheet hands the open window to the lambda. The tab is clicked before the boxes are
    // fetched, so steps act on the shown page, and OK commits whatever they changed; hence IDOK is
    // expected.
    const INT_PTR result = qel::test::RunSheet(sheet, [&](QWidget* window) {
      qel::test::ClickTab(window, kBillingTab);
      CPropProjectBilling& page = sheet.GetBillingPage();
      // The boxes are found by control id on the billing page; qobject_cast yields null for a
      // widget that is no QComboBox.
      steps(qobject_cast<QComboBox*>(page.GetDlgItemWidget(CPropProjectBilling::kCostCenterCombo)),
            qobject_cast<QComboBox*>(page.GetDlgItemWidget(CPropProjectBilling::kRateList)));
      sheet.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(result, IDOK);
    // The unique_ptr owns the detached list and deletes it when RunBilling returns, after Describe
    // has read it.
    std::unique_ptr<CQelTypeListLean> edited(sheet.DetachList(true));
    return Describe(*edited);
  }

  ReferenceDevice device;
  // Given in this order, yet expected to be offered as empty, "cc-0", "CC-A", "CC-B": the box
  // sorts them without regard to case.
  CPropProjectBilling::CostCenters costCenters{u"", u"CC-B", u"CC-A", u"cc-0"};
};

// One single-project case: the rate entries expected on opening, the text expected to be shown,
// what to choose, and the Describe line expected after OK.
struct OneCase {
  const char* what;
  const char16_t* id;
  QStringList entries;
  QString shown;
  QString choose;  // empty: leave the list alone
  std::string expected;
};

TEST_F(ProjectSheetTest, OneProjectShowsItsRateOrTheEntryWithoutOneAndKeepsItUnlessChosen) {
  // In the words of the locale, as lstrcmpiW orders them: the sign '<' before the digits.
  const QStringList inheriting{kInherited, QStringLiteral("100 EUR"), QStringLiteral("Standard")};
  const QStringList plain{QString(), QStringLiteral("100 EUR"), QStringLiteral("Standard")};
  // Traces: C inherits rate R2 from P yet keeps an empty rate id unless a rate is chosen, in which
  // case R1 becomes its own. A shows its R1 as "100 EUR", and the empty entry clears its id. M's
  // unknown id shows as the empty entry and survives OK.
  const std::vector<OneCase> cases = {
      {"an inheriting project shows the inherited label and keeps inheriting", u"C", inheriting, kInherited, {},
       "C|CC-P|"},
      {"a rate chosen for an inheriting project is its own", u"C", inheriting, kInherited,
       QStringLiteral("100 EUR"), "C|CC-P|R1*"},
      {"no parent and no rate: the empty entry", u"T", plain, QString(), {}, "T||"},
      {"the own rate is shown; the entry without a rate makes it inherit", u"A", plain, QStringLiteral("100 EUR"),
       QStringLiteral(""), "A|CC-A|*"},
      {"a rate id that names no listed rate is kept", u"M", plain, QString(), {}, "M||R-parti"},
  };
  for (const OneCase& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList entries;
    QString shown;
    // entries and shown are read before any choice, so they record what the page shows on opening.
    const Texts result = RunBilling({c.id}, [&](QComboBox*, QComboBox* rates) {
      entries = Entries(rates);
      shown = rates->currentText();
      // A null choose leaves the list alone; the empty literal in A's case is not null, and it
      // selects the entry without a rate.
      if (!c.choose.isNull()) {
        if (c.choose.isEmpty()) {
          // Another entry first, so that choosing the empty one is a change.
          ASSERT_TRUE(ChooseEntry(rates, QStringLiteral("Standard")));
        }
        ASSERT_TRUE(ChooseEntry(rates, c.choose));
      }
    });
    EXPECT_EQ(entries, c.entries);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(result, Texts{c.expected});
  }
}

struct SeveralCase {
  const char* what;
  std::function<void(QComboBox* costCenters, QComboBox* rates)> steps;
  Texts expected;
};

TEST_F(ProjectSheetTest, SeveralProjectsKeepWhatTheyDifferOnUnlessTheUserChangesIt) {
  // Traces: A has CC-A and R1, B has CC-B and R2. Only projects whose value actually changes get
  // '*': picking CC-B or "Standard" (R2) changes A alone, while a typed cost centre changes both.
  const std::vector<SeveralCase> cases = {
      {"OK alone", [](QComboBox*, QComboBox*) {}, {"A|CC-A|R1", "B|CC-B|R2"}},
      {"a typed cost centre goes to both",
       [](QComboBox* costCenters, QComboBox*) { QTest::keyClicks(costCenters->lineEdit(), "CC-Z"); },
       {"A|CC-Z|R1*", "B|CC-Z|R2*"}},
      {"a typed beginning of a known cost centre is stored as typed",
       [](QComboBox* costCenters, QComboBox*) {
         // The window is activated and the line edit clicked so that the typed keys reach it.
         // "CC-" is expected to be stored as typed, not "CC-A" or "CC-B", both of which begin with
         // it.
         costCenters->window()->activateWindow();
         QTest::mouseClick(costCenters->lineEdit(), Qt::LeftButton);
         QTest::keyClicks(costCenters->lineEdit(), "CC-");
       },
       {"A|CC-|R1*", "B|CC-|R2*"}},
      {"a picked cost centre goes to both",
       [](QComboBox* costCenters, QComboBox*) { ASSERT_TRUE(ChooseEntry(costCenters, QStringLiteral("CC-B"))); },
       {"A|CC-B|R1*", "B|CC-B|R2"}},
      {"a chosen rate goes to both",
       [](QComboBox*, QComboBox* rates) { ASSERT_TRUE(ChooseEntry(rates, QStringLiteral("Standard"))); },
       {"A|CC-A|R2*", "B|CC-B|R2"}},
  };
  for (const SeveralCase& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList offered;
    // Seeded with "?" so that a box never read cannot pass the checks for an empty text.
    QString costCenterShown = QStringLiteral("?");
    QString rateShown = QStringLiteral("?");
    const Texts result = RunBilling({u"A", u"B"}, [&](QComboBox* costCenterBox, QComboBox* rates) {
      offered = Entries(costCenterBox);
      costCenterShown = costCenterBox->currentText();
      rateShown = rates->currentText();
      c.steps(costCenterBox, rates);
    });
    EXPECT_EQ(offered, (QStringList{QString(), QStringLiteral("cc-0"), QStringLiteral("CC-A"), QStringLiteral("CC-B")}));
    // The two projects differ on both values, so both boxes open empty.
    EXPECT_EQ(costCenterShown, QString());
    EXPECT_EQ(rateShown, QString());
    EXPECT_EQ(result, c.expected);
  }
  // The sheet closed on "Coûts": the projects dialog's key remembers it.
  CRegistryKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\QelDev\\DlgModProj", false, true);
  // The fallback 7 differs from kBillingTab, so a missing value fails the check.
  EXPECT_EQ(key.ReadDword(u"DefaultTabIndex", 7), static_cast<DWORD>(kBillingTab));
}

TEST_F(ProjectSheetTest, TheBillingPageScreenshot) {
  CQelTypeListLean items(false, 100);
  items.AddType(Project(u"C"));
  // Unlike in RunBilling, the last argument here is kBillingTab; the tab is still clicked before
  // the grab.
  CPropSheetProject sheet(&items, kModify, device.settings.get(), &costCenters, 65092, nullptr, kBillingTab);
  qel::test::RunSheet(sheet, [&](QWidget* window) {
    qel::test::ClickTab(window, kBillingTab);
    EXPECT_EQ(sheet.GetBillingPage().GetDlgItemWidget(CPropProjectBilling::kRateList)->isVisible(), true);
    window->grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/ProjectSheetBilling.png"));
    // Cancel is pressed, so nothing the sheet holds is committed.
    sheet.PressButton(PSBTN_CANCEL);
  });
}

}  // namespace
