// The activity-type and person sheets: one item or several at once (single-item fields,
// the shared comment written only once changed, three-state flags that write nothing while
// indeterminate), trimmed names, Cancel in modify mode, the last tab and the help button.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QelCommon/RegistryKey.h"
#include "ReferenceDialogTestSupport.h"
#include "app/referencedata/PropSheetPerson.h"
#include "app/referencedata/PropSheetWorkType.h"

namespace {

using qel::test::FindControl;
using qel::test::Narrow;
using qel::test::ReferenceDevice;
using Texts = std::vector<std::string>;

// Short aliases for the sheet's two modes. The last-tab test shows that only modify mode starts on
// the stored tab, while create mode always starts on tab 0.
constexpr int kModify = CQelTypePropSheet::kModeModify;
constexpr int kCreate = CQelTypePropSheet::kModeCreate;

// Runs the sheet; steps run once it is shown and end it (the sheet is closed after two seconds
// at the latest).
INT_PTR RunSheet(CPropertySheet& sheet, const std::function<void(QWidget*)>& steps) {
  // The application must exist before any widget work. The nested-modal watcher is armed before
  // DoModal because DoModal blocks until the sheet closes, so the steps can only run from the
  // event loop it spins.
  qel::test::EnsureGuiApplication();
  qel::test::WhenNestedModal(nullptr, steps);
  return sheet.DoModal();
}

// These helpers look up the page's control by id and cast it. qobject_cast yields null for a
// widget of another type, and callers dereference the result without a check.
QPlainTextEdit* CommentEdit(CPropertyPage& page, int id) {
  return qobject_cast<QPlainTextEdit*>(page.GetDlgItemWidget(id));
}
QLineEdit* LineEdit(CPropertyPage& page, int id) { return qobject_cast<QLineEdit*>(page.GetDlgItemWidget(id)); }
QCheckBox* Box(CPropertyPage& page, int id) { return qobject_cast<QCheckBox*>(page.GetDlgItemWidget(id)); }

// Two stored work types with different comments and billable flags, both visible. In a multi-item
// sheet this makes the comment and the billable flag mixed, while visibility is shared.
class WorkTypeSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    first = device.AddWorkType(u"CE-1-1-1-1", u"Conseil", true);
    second = device.AddWorkType(u"CE-1-1-1-2", u"Voyage", false);
    first->SetComment(CStringLean(u"ligne 1\nligne 2"));
    second->SetComment(CStringLean(u"autre"));
    // Setting the comments marks the items modified. Clearing the flag here lets the trailing * in
    // Describe show only what the sheet itself changed.
    first->SetModified(false);
    second->SetModified(false);
    // The same objects also sit in the device's work-type list. items is the list handed to the
    // sheets and compared after each run.
    items.AddType(first);
    items.AddType(second);
  }
  // The comments and billable flags of the edited copies.
  static Texts Describe(CQelTypeListLean& list) {
    Texts texts;
    // Each item becomes name|comment|flags: F for billable, V for visible, then * when modified.
    // For example, the first item unchanged reads Conseil|ligne 1\nligne 2|FV.
    for (int i = 0; i < list.GetCount(); ++i) {
      // dynamic_cast yields null for an entry of another kind; every list described here holds
      // only work types.
      auto* type = dynamic_cast<CWorkTypeLean*>(list.GetAt(i));
      texts.push_back(Narrow(type->GetName()) + "|" + Narrow(type->GetComment()) + "|" +
                      (type->IsBillable() ? "F" : "-") + (type->IsVisible() ? "V" : "-") +
                      (type->IsModified() ? "*" : ""));
    }
    return texts;
  }

  ReferenceDevice device;
  CWorkTypeLean* first = nullptr;
  CWorkTypeLean* second = nullptr;
  CQelTypeListLean items{false, 100};
};

// One scenario: a label for SCOPED_TRACE, the steps run on the shown sheet before OK, and the
// Describe output expected of the detached copies.
struct SeveralCase {
  const char* what;
  std::function<void(CPropSheetWorkType&)> steps;
  Texts expected;
};

TEST_F(WorkTypeSheetTest, SeveralTypesAtOnceWriteOnlyWhatTheUserChanged) {
  // In the billable case only the second item is starred. The first was already billable, so it
  // stays unmodified, while the second turns from - to F.
  const std::vector<SeveralCase> cases = {
      {"OK without a change", [](CPropSheetWorkType&) {}, {"Conseil|ligne 1\nligne 2|FV", "Voyage|autre|-V"}},
      {"a typed comment goes to both",
       [](CPropSheetWorkType& sheet) {
         QTest::keyClicks(CommentEdit(sheet.GetNamePage(), CPropWorkTypeName::kCommentEdit), "commun");
       },
       {"Conseil|commun|FV*", "Voyage|commun|-V*"}},
      {"a comment typed and cleared empties both",
       [](CPropSheetWorkType& sheet) {
         // Typing and then clearing leaves the edit as empty as it started, yet both comments are
         // emptied. The expected output shows the comment is written once it was changed, not by
         // comparing its text.
         QPlainTextEdit* edit = CommentEdit(sheet.GetNamePage(), CPropWorkTypeName::kCommentEdit);
         QTest::keyClicks(edit, "x");
         edit->clear();
       },
       {"Conseil||FV*", "Voyage||-V*"}},
      {"billable clicked until ticked makes both billable",
       [](CPropSheetWorkType& sheet) {
         // The billable box lives on page 1, which is made active before its box is used.
         sheet.SetActivePage(1);
         QCheckBox* billable = Box(sheet.GetMiscPage(), CPropWorkTypeMisc::kBillableCheck);
         // One item billable and one not makes the box start indeterminate. Clicking cycles its
         // states, so the loop ends on Checked whatever the cycle's order.
         ASSERT_EQ(billable->checkState(), Qt::PartiallyChecked);
         while (billable->checkState() != Qt::Checked) {
           qel::test::Click(billable);
         }
       },
       {"Conseil|ligne 1\nligne 2|FV", "Voyage|autre|FV*"}},
      {"the flags page shown and left alone", [](CPropSheetWorkType& sheet) { sheet.SetActivePage(1); },
       {"Conseil|ligne 1\nligne 2|FV", "Voyage|autre|-V"}},
  };
  for (const SeveralCase& c : cases) {
    SCOPED_TRACE(c.what);
    CPropSheetWorkType sheet(&items, kModify, device.settings.get(), 65093, nullptr, 0);
    ASSERT_EQ(RunSheet(sheet,
                       [&](QWidget*) {
                         // A modify run starts on the tab the previous run ended on.
                         sheet.SetActivePage(0);
                         CPropWorkTypeName& name = sheet.GetNamePage();
                         // With several items the name edit is disabled and empty. The comment
                         // edit is also empty, and IsCommentMixed is true because the two comments
                         // differ.
                         EXPECT_FALSE(LineEdit(name, CPropWorkTypeName::kNameEdit)->isEnabled());
                         EXPECT_EQ(LineEdit(name, CPropWorkTypeName::kNameEdit)->text().toStdString(), "");
                         EXPECT_EQ(CommentEdit(name, CPropWorkTypeName::kCommentEdit)->toPlainText().toStdString(), "");
                         EXPECT_TRUE(name.IsCommentMixed());
                         c.steps(sheet);
                         sheet.PressButton(PSBTN_OK);
                       }),
              IDOK);
    // DetachList hands over the edited copies, owned from here by unique_ptr. The caller's items
    // are checked separately just below.
    std::unique_ptr<CQelTypeListLean> edited(sheet.DetachList(true));
    EXPECT_EQ(Describe(*edited), c.expected);
    // The caller's items stay as they were.
    EXPECT_EQ(Describe(items), (Texts{"Conseil|ligne 1\nligne 2|FV", "Voyage|autre|-V"}));
  }
}

TEST_F(WorkTypeSheetTest, OneTypeShowsItsNameAndCommentAndStoresTheNameTrimmed) {
  // With a single item, the name field shows that item's name, unlike the several-item case.
  CQelTypeListLean one(false, 100);
  one.AddType(first);
  CPropSheetWorkType sheet(&one, kModify, device.settings.get(), 65093, nullptr, 0);
  ASSERT_EQ(RunSheet(sheet,
                     [&](QWidget*) {
                       CPropWorkTypeName& page = sheet.GetNamePage();
                       EXPECT_EQ(LineEdit(page, CPropWorkTypeName::kNameEdit)->text().toStdString(), "Conseil");
                       // Two blocks show that the stored newline reached the plain-text edit as
                       // two lines.
                       EXPECT_EQ(CommentEdit(page, CPropWorkTypeName::kCommentEdit)->document()->blockCount(), 2);
                       // The leading spaces and trailing tab must be trimmed on OK, giving Audit,
                       // starred as modified.
                       LineEdit(page, CPropWorkTypeName::kNameEdit)->setText(QStringLiteral("  Audit \t"));
                       sheet.PressButton(PSBTN_OK);
                     }),
            IDOK);
  std::unique_ptr<CQelTypeListLean> edited(sheet.DetachList(true));
  EXPECT_EQ(Describe(*edited), (Texts{"Audit|ligne 1\nligne 2|FV*"}));
}

TEST_F(WorkTypeSheetTest, CancelInModifyModeLeavesTheCallersItems) {
  // Typing and then cancelling must return IDCANCEL. No list is detached, and the original items
  // stay unchanged.
  CPropSheetWorkType sheet(&items, kModify, device.settings.get(), 65093, nullptr, 0);
  EXPECT_EQ(RunSheet(sheet,
                     [&](QWidget*) {
                       QTest::keyClicks(CommentEdit(sheet.GetNamePage(), CPropWorkTypeName::kCommentEdit), "x");
                       sheet.PressButton(PSBTN_CANCEL);
                     }),
            IDCANCEL);
  EXPECT_EQ(Describe(items), (Texts{"Conseil|ligne 1\nligne 2|FV", "Voyage|autre|-V"}));
}

TEST_F(WorkTypeSheetTest, TheLastTabIsStoredAlwaysAndUsedInModifyModeOnly) {
  CQelTypeListLean created(true, 100);
  // A single new work type, reused by all three runs below.
  created.AddType(new CWorkTypeLean(true));
  struct Run {
    int mode;
    int expectedStart;
  };
  // Both create runs start on tab 0, although the first run already stored tab 1. Only the modify
  // run starts on the stored index 1.
  for (const Run& run : {Run{kCreate, 0}, Run{kCreate, 0}, Run{kModify, 1}}) {
    CPropSheetWorkType sheet(&created, run.mode, device.settings.get(), 65088, nullptr, 0);
    RunSheet(sheet, [&](QWidget* window) {
      EXPECT_EQ(sheet.GetActiveIndex(), run.expectedStart);
      // The context-help extended style must be set and mirrored on the Qt window as its
      // help-button hint.
      EXPECT_NE(sheet.GetExStyle() & WS_EX_CONTEXTHELP, 0u);
      EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
      // The run ends on tab 1 and is cancelled; the check below expects index 1 stored even so.
      sheet.SetActivePage(1);
      sheet.PressButton(PSBTN_CANCEL);
    });
    CRegistryKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\QelDev\\DlgModWorkType", false, true);
    // The default 7 differs from every index used here, so a value that was never written fails
    // the check.
    EXPECT_EQ(key.ReadDword(u"DefaultTabIndex", 7), 1u);
  }
}

class PersonSheetTest : public ::testing::Test {
 protected:
  ReferenceDevice device;
};

TEST_F(PersonSheetTest, CreateModeStoresTrimmedNames) {
  CQelTypeListLean created(true, 100);
  created.AddType(new CPersonLean(true));
  CPropSheetPerson sheet(&created, kCreate, device.settings.get(), 65090, nullptr, 0);
  ASSERT_EQ(RunSheet(sheet,
                     [&](QWidget*) {
                       CPropPersonName& page = sheet.GetNamePage();
                       EXPECT_EQ(LineEdit(page, CPropPersonName::kFirstNameEdit)->text().toStdString(), "");
                       EXPECT_EQ(LineEdit(page, CPropPersonName::kLastNameEdit)->text().toStdString(), "");
                       // The trailing space typed after the last name must be trimmed on OK, and
                       // the untouched first name stays empty.
                       QTest::keyClicks(LineEdit(page, CPropPersonName::kLastNameEdit), "Dupont ");
                       sheet.PressButton(PSBTN_OK);
                     }),
            IDOK);
  // In create mode the result is read straight from the given list's item, without DetachList.
  auto* person = dynamic_cast<CPersonLean*>(created.GetAt(0));
  EXPECT_EQ(Narrow(person->GetFirstName()), "");
  EXPECT_EQ(Narrow(person->GetLastName()), "Dupont");
}

TEST_F(PersonSheetTest, ThreePersonsKeepTheirNamesAndBecomeVisibleTogether) {
  CQelTypeListLean items(false, 100);
  items.AddType(device.AddPerson(u"PE1", u"Anne", u"Martin"));
  // This person is invisible while the others are visible, so the visible box starts
  // indeterminate.
  items.AddType(device.AddPerson(u"PE2", u"Bruno", u"Roux", false));
  items.AddType(device.AddPerson(u"PE3", u"Chloé", u"Petit"));
  // Every person gets the same two-line comment, so the comment counts as shared rather than
  // mixed.
  for (int i = 0; i < items.GetCount(); ++i) {
    items.GetAt(i)->SetComment(CStringLean(u"a\nb"));
    items.GetAt(i)->SetModified(false);
  }
  CPropSheetPerson sheet(&items, kModify, device.settings.get(), 65094, nullptr, 0);
  ASSERT_EQ(RunSheet(sheet,
                     [&](QWidget*) {
                       CPropPersonName& name = sheet.GetNamePage();
                       EXPECT_FALSE(LineEdit(name, CPropPersonName::kFirstNameEdit)->isEnabled());
                       EXPECT_FALSE(LineEdit(name, CPropPersonName::kLastNameEdit)->isEnabled());
                       // Identical comments leave IsCommentMixed false and show both lines, unlike
                       // the two work types' differing comments.
                       EXPECT_FALSE(name.IsCommentMixed());
                       EXPECT_EQ(CommentEdit(name, CPropPersonName::kCommentEdit)->document()->blockCount(), 2);
                       sheet.SetActivePage(1);
                       QCheckBox* visible = Box(sheet.GetMiscPage(), CPropPersonMisc::kVisibleCheck);
                       EXPECT_EQ(visible->checkState(), Qt::PartiallyChecked);
                       while (visible->checkState() != Qt::Checked) {
                         qel::test::Click(visible);
                       }
                       sheet.PressButton(PSBTN_OK);
                     }),
            IDOK);
  std::unique_ptr<CQelTypeListLean> edited(sheet.DetachList(true));
  Texts persons;
  for (int i = 0; i < edited->GetCount(); ++i) {
    auto* person = dynamic_cast<CPersonLean*>(edited->GetAt(i));
    persons.push_back(Narrow(person->GetFirstName()) + " " + Narrow(person->GetLastName()) + "|" +
                      Narrow(person->GetComment()) + "|" + (person->IsVisible() ? "V" : "-"));
  }
  // The names stay as stored although their fields were disabled, the shared comment is kept, and
  // all three end visible.
  EXPECT_EQ(persons, (Texts{"Anne Martin|a\nb|V", "Bruno Roux|a\nb|V", "Chloé Petit|a\nb|V"}));
}

}  // namespace
