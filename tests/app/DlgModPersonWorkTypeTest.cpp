// The persons and activity-types dialogs with their real sheets: what a new person or type
// needs to be added, the name checks on what the sheet gives back, an edit that the sink can
// undo, and a stored comment that OK without a change leaves as it is.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "ProgramTestKit.h"
#include "ReferenceDialogTestSupport.h"
#include "app/referencedata/DlgModPerson.h"
#include "app/referencedata/DlgModWorkType.h"
#include "app/referencedata/PropSheetPerson.h"
#include "app/referencedata/PropSheetWorkType.h"
#include "framework/core/MessageBoxSeam.h"
#include "support/Patience.h"

namespace {

using qel::test::FindControl;
using qel::test::ManagedRows;
using qel::test::ReferenceDevice;
using qel::test::RunModal;
using qel::test::WhenNestedModal;
using Texts = std::vector<std::string>;

// Runs the command on the dialog while the sheet it opens gets the typed texts (control id,
// text) and then OK.
void RunWithSheet(CDlgModTypeList& dialog, UINT command, const std::vector<std::pair<int, QString>>& typed) {
  WhenNestedModal(dialog.GetWidget(), [typed](QWidget* window) {
    auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromWidget(window));
    ASSERT_NE(sheet, nullptr);
    for (const auto& [id, text] : typed) {
      QLineEdit* edit = FindControl<QLineEdit>(window, id);
      ASSERT_NE(edit, nullptr) << id;
      edit->clear();
      QTest::keyClicks(edit, text);
    }
    sheet->PressButton(PSBTN_OK);
  });
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

struct NewPersonCase {
  const char* what;
  QString first;
  QString last;
  bool added;
  bool nameExists;
};

TEST(DlgModPersonTest, ANewPersonNeedsAFirstOrLastNameNotYetUsed) {
  const std::vector<NewPersonCase> cases = {
      {"a last name alone", QString(), QStringLiteral("Dupont"), true, false},
      {"no name at all", QString(), QString(), false, false},
      {"the same first and last name", QStringLiteral("Anne"), QStringLiteral("Martin"), false, true},
      {"the same names in other letter case", QStringLiteral("anne"), QStringLiteral("martin"), true, false},
  };
  for (const NewPersonCase& c : cases) {
    SCOPED_TRACE(c.what);
    ReferenceDevice device;
    device.AddPerson(u"PE1", u"Anne", u"Martin");
    qel::MessageBoxSeam boxes;
    CDlgModPerson dialog(&device.sink, device.settings.get(), 0, nullptr, nullptr);
    RunModal(dialog, [&](QWidget*) {
      RunWithSheet(dialog, CDlgModTypeList::kCmdAdd,
                   {{CPropPersonName::kFirstNameEdit, c.first}, {CPropPersonName::kLastNameEdit, c.last}});
      dialog.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(device.settings->GetPersons()->GetCount(), c.added ? 2 : 1);
    EXPECT_EQ(device.Stored(CQelTypeLean::kKindPerson).size(), c.added ? 2u : 1u);
    ASSERT_EQ(boxes.Calls().size(), c.nameExists ? 1u : 0u);
    if (c.nameExists) {
      EXPECT_EQ(boxes.Calls()[0].text, u"Ce nom existe déjà.");
    }
  }
}

TEST(DlgModWorkTypeTest, ANewTypeIsBillableAndAnEditThroughTheSheetCanBeUndone) {
  ReferenceDevice device;
  device.AddWorkType(u"CE-1-1-1-1", u"Conseil");
  qel::MessageBoxSeam boxes;
  CDlgModWorkType dialog(&device.sink, device.settings.get(), 0, nullptr, nullptr);
  ManagedRows rows{dialog};
  RunModal(dialog, [&](QWidget*) {
    RunWithSheet(dialog, CDlgModTypeList::kCmdAdd, {{CPropWorkTypeName::kNameEdit, QStringLiteral("  Audit ")}});
    EXPECT_EQ(rows.Column(0), (Texts{"Audit", "Conseil"}));
    EXPECT_EQ(rows.Column(1), (Texts{"Oui", "Oui"}));

    // An empty name is not added, and nothing is said.
    RunWithSheet(dialog, CDlgModTypeList::kCmdAdd, {});
    EXPECT_EQ(rows.Column(0).size(), 2u);

    rows.Select(rows.RowOf("Conseil", 0));
    RunWithSheet(dialog, CDlgModTypeList::kCmdProperties, {{CPropWorkTypeName::kNameEdit, QStringLiteral("Expertise")}});
    EXPECT_EQ(rows.Column(0), (Texts{"Audit", "Expertise"}));
    EXPECT_TRUE(device.IsStored("Expertise"));

    // Emptying the name is refused.
    rows.Select(rows.RowOf("Audit", 0));
    RunWithSheet(dialog, CDlgModTypeList::kCmdProperties, {{CPropWorkTypeName::kNameEdit, QString()}});
    EXPECT_EQ(rows.Column(0), (Texts{"Audit", "Expertise"}));

    ASSERT_TRUE(device.sink.Undo());
    EXPECT_EQ(rows.Column(0), (Texts{"Audit", "Conseil"}));
    EXPECT_TRUE(device.IsStored("Conseil"));
    dialog.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(device.sink.history.GetUndoCount(), 1);
  ASSERT_EQ(boxes.Calls().size(), 1u);
  EXPECT_EQ(boxes.Calls()[0].text, u"Le nom de doit pas être vide.");
}

// As in the day list: a double click on a row opens its sheet, Del deletes the selected rows.
TEST(DlgModWorkTypeTest, ADoubleClickOnARowOpensItsSheetAndDelDeletesTheSelectedRows) {
  ReferenceDevice device;
  device.AddWorkType(u"CE-1-1-1-1", u"Conseil");
  device.AddWorkType(u"CE-1-1-1-2", u"Audit");
  device.AddWorkType(u"CE-1-1-1-3", u"Expertise");
  qel::MessageBoxSeam boxes;
  qel::test::Scripted<CDlgModWorkType> dialog(&device.sink, device.settings.get(), 0, nullptr, nullptr);
  ManagedRows rows{dialog};
  RunModal(dialog, [&](QWidget* window) {
    QApplication::setActiveWindow(window);  // the keys are the active window's
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, qel::test::kPatienceMs));
    CQelDevListCtrl& list = rows.List();
    QWidget* surface = list.GetListView()->viewport();
    QTest::mouseDClick(surface, Qt::LeftButton, {}, program_test::RowPoint(list, rows.RowOf("Audit", 0)));
    EXPECT_EQ(dialog.editedCounts, std::vector<int>{1});
    QTest::mouseDClick(surface, Qt::LeftButton, {}, QPoint(5, surface->height() - 3));
    EXPECT_EQ(dialog.editedCounts.size(), 1u) << "a double click below the rows opens nothing";

    rows.Select(rows.RowOf("Conseil", 0));
    list.SetItemState(rows.RowOf("Expertise", 0), LVIS_SELECTED, LVIS_SELECTED);
    list.GetListView()->setFocus();
    QTest::keyClick(list.GetListView(), Qt::Key_Delete);
    EXPECT_EQ(rows.Column(0), (Texts{"Audit"}));
    dialog.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(device.Stored(CQelTypeLean::kKindWorkType), (Texts{"Audit"}));
}

// The comment as the store holds it, for the item of that id.
std::u16string StoredComment(const ReferenceDevice& device, const CStringLean& id) {
  CQelTypeListLean stored(true, 100);
  device.settings->GetTypeDatabase()->Read(&stored, true);
  const CQelTypeLean* item = stored.FindById(id);
  return item != nullptr ? std::u16string(item->GetComment().GetBuffer()) : u"<missing>";
}

struct LineBreakCase {
  const char* what;
  const char16_t* comment;
};

// A text edit shows every kind of line break (and a no-break space) in its own way; what it
// hands back differs from what is stored although the user changed nothing.
TEST(ReferenceSheetCommentTest, OkWithoutAChangeKeepsAStoredCommentByteForByte) {
  const std::vector<LineBreakCase> cases = {
      {"CR LF", u"ligne 1\r\nligne 2"},
      {"a lone CR", u"ligne 1\rligne 2"},
      {"a Unicode line separator", u"ligne 1\u2028ligne 2"},
      {"a Unicode paragraph separator", u"ligne 1\u2029ligne 2"},
      {"a no-break space", u"10\u00a0h"},
  };
  for (const LineBreakCase& c : cases) {
    SCOPED_TRACE(c.what);
    ReferenceDevice device;
    CQelTypeLean* type = device.AddWorkType(u"CE-1-1-1-1", u"Conseil");
    CQelTypeLean* person = device.AddPerson(u"PE1", u"Anne", u"Martin");
    for (CQelTypeLean* item : {type, person}) {
      item->SetComment(CStringLean(c.comment));
      device.settings->GetTypeDatabase()->ModifyQelType(item, true);
      item->SetModified(false);
    }
    CDlgModWorkType types(&device.sink, device.settings.get(), 0, nullptr, nullptr);
    ManagedRows typeRows{types};
    RunModal(types, [&](QWidget*) {
      typeRows.Select(0);
      RunWithSheet(types, CDlgModTypeList::kCmdProperties, {});
      types.EndDialog(IDCANCEL);
    });
    CDlgModPerson persons(&device.sink, device.settings.get(), 0, nullptr, nullptr);
    ManagedRows personRows{persons};
    RunModal(persons, [&](QWidget*) {
      personRows.Select(0);
      RunWithSheet(persons, CDlgModTypeList::kCmdProperties, {});
      persons.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(device.sink.history.GetUndoCount(), 0);
    EXPECT_EQ(StoredComment(device, CStringLean(u"CE-1-1-1-1")), c.comment);
    EXPECT_EQ(StoredComment(device, CStringLean(u"PE1")), c.comment);
  }
}

}  // namespace
