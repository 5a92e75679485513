// The lists of the program filled with long names (forty characters and more, with accents),
// opened as the user opens them from the running main window on a virtual X server with a
// window manager: no cell and no column header of a column the user has not sized shows its
// text cut, the last column takes the list's free width, and a sorted list shows the sort mark
// on its sorted column. Each list is photographed into build/screenshots/desktop/list-columns.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHeaderView>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "LayoutFaults.h"
#include "ListColumnsTestSupport.h"
#include "ProgramTestKit.h"
#include "ScreenEnvironment.h"
#include "SheetTestSupport.h"
#include "QelCommon/ProjectLean.h"
#include "QelCommon/WorkTypeLean.h"
#include "app/DayViewDialogCommands.h"
#include "app/QelDevDoc.h"
#include "app/QelDevView.h"
#include "app/referencedata/DlgModTypeList.h"
#include "app/referencedata/PropWorkTypeName.h"
#include "support/LocalFileTimes.h"
#include "support/ScopedTestClock.h"

namespace {

using program_test::Device;
using program_test::Program;

constexpr UINT kIdManageWorkTypes = CDayViewDialogCommands::kIdManageWorkTypes;
constexpr UINT kIdManageProjects = CDayViewDialogCommands::kIdManageProjects;
constexpr UINT kIdManagePersons = CDayViewDialogCommands::kIdManagePersons;
constexpr int kTypesPage = 1;
constexpr int kWorkTypeButton = 1081;
constexpr int kProjectButton = 1083;
constexpr int kPersonsButton = 1086;

constexpr char16_t kLongWorkType[] = u"Développement d'applications réparties à grande échelle";
constexpr char16_t kRenamedWorkType[] = u"Études préalables, cahier des charges et maquettes validées";
constexpr char16_t kLongTitle[] = u"Préparation de la réunion trimestrielle des équipes à Genève";

// One list the user opens: how, from the main window, and whether its rows are sorted.
struct ListVisit {
  std::string name;
  std::function<void(Program&, std::function<void(QWidget*)> look)> open;
  bool sorted = true;
};

QString Picture(const std::string& name) {
  return QDir(qel::test::ScreenshotFolder()).absoluteFilePath(QStringLiteral("desktop/list-columns/%1.png").arg(
      QString::fromStdString(name)));
}

// The lists of the window that the user sees.
std::vector<CQelDevListCtrl*> ShownLists(QWidget* window) {
  std::vector<CQelDevListCtrl*> lists;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    auto* list = dynamic_cast<CQelDevListCtrl*>(CWnd::FromWidget(widget));
    if (list != nullptr && widget->isVisible()) {
      lists.push_back(list);
    }
  }
  return lists;
}

// Whether the last column of the list reaches its right edge.
bool TakesTheFreeWidth(CQelDevListCtrl& list) {
  return list.GetListView()->header()->length() >= list.GetListView()->viewport()->width();
}

// Whether the window shows lists, with their headers and cells whole and their last columns
// reaching their right edges.
bool LaidOutWhole(QWidget* window) {
  const std::vector<CQelDevListCtrl*> lists = ShownLists(window);
  return !lists.empty() && qel::test::CutColumnHeaders(window).isEmpty() &&
         std::all_of(lists.begin(), lists.end(),
                     [](CQelDevListCtrl* list) { return qel::test::CutCells(*list).isEmpty() && TakesTheFreeWidth(*list); });
}

// Every list of the window the user sees: its headers and cells whole, the sort mark where the
// rows are sorted, the last column reaching the list's right edge. The window manager sizes the
// window in its own time, and the lists lay out their columns after it: the checks see the
// window once its lists are laid out whole, or as it stands when the patience runs out.
void CheckLists(QWidget* window, const ListVisit& visit, const std::string& picture) {
  qel::test::RunLoopUntil([window] { return LaidOutWhole(window); });
  const QStringList headers = qel::test::CutColumnHeaders(window);
  EXPECT_TRUE(headers.isEmpty()) << headers.join(QLatin1Char('\n')).toStdString();
  const std::vector<CQelDevListCtrl*> lists = ShownLists(window);
  for (CQelDevListCtrl* list : lists) {
    const QStringList cells = qel::test::CutCells(*list);
    EXPECT_TRUE(cells.isEmpty()) << cells.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(list->GetListView()->header()->isSortIndicatorShown(), visit.sorted);
    EXPECT_TRUE(TakesTheFreeWidth(*list)) << "the last column takes the free width";
  }
  EXPECT_FALSE(lists.empty()) << "no list shown";
  qel::test::Photograph(window, Picture(picture));
}

// The window as it opens, where long names make the list scroll sideways, and made as wide as
// the screen, where they fit beside each other.
void LookAt(QWidget* window, const ListVisit& visit) {
  {
    SCOPED_TRACE("as opened");
    CheckLists(window, visit, visit.name);
  }
  SCOPED_TRACE("maximised");
  const int opened = window->width();
  window->showMaximized();
  qel::test::RunLoopUntil([&] { return window->width() > opened; });
  CheckLists(window, visit, visit.name + "-maximised");
  window->showNormal();
}

// A management command of the main window.
std::function<void(Program&, std::function<void(QWidget*)>)> Manage(UINT command) {
  return [command](Program& program, std::function<void(QWidget*)> look) {
    qel::test::WhenOpened(program.frame->GetWidget(), [look](QWidget* dialog) {
      look(dialog);
      qobject_cast<QDialog*>(dialog)->reject();
    });
    program.Command(command);
  };
}

// A picker opened by its button on the "Types" page of the first activity's sheet.
std::function<void(Program&, std::function<void(QWidget*)>)> Pick(int button) {
  return [button](Program& program, std::function<void(QWidget*)> look) {
    qel::test::WhenOpened(program.frame->GetWidget(), [button, look](QWidget* sheet) {
      qel::test::ClickTab(sheet, kTypesPage);
      qel::test::WhenOpened(sheet, [look](QWidget* picker) {
        look(picker);
        qobject_cast<QDialog*>(picker)->reject();
      });
      qel::test::ClickControl(sheet, button);
      qobject_cast<QDialog*>(sheet)->reject();
    });
    program.TapRow(0);
    program.Command(CQelDevView::kIdProperties);
  };
}

// The activity types after the user renamed one in its sheet: the new name is shown whole.
void RenameAndLook(Program& program, std::function<void(QWidget*)> look) {
  qel::test::WhenOpened(program.frame->GetWidget(), [look](QWidget* dialog) {
    auto& list = dynamic_cast<CDlgModTypeList*>(CWnd::FromWidget(dialog))->GetListCtrl();
    for (int row = 0; row < list.GetItemCount(); ++row) {
      if (list.GetItemText(row, 0).ToQString() == QStringLiteral("Réunion")) {
        program_test::TapRow(list, row);
      }
    }
    qel::test::WhenOpened(dialog, [](QWidget* sheet) {
      qel::test::TypeInto(sheet, CPropWorkTypeName::kNameEdit, QString::fromUtf16(kRenamedWorkType));
      qel::test::PressOK(sheet);
    });
    dialog->setFocus();
    CWnd::FromWidget(dialog)->SendMessage(WM_COMMAND, CDlgModTypeList::kCmdProperties, 0);
    qel::test::RunLoopUntil([&] { return QApplication::activeModalWidget() == dialog; });
    look(dialog);
    qobject_cast<QDialog*>(dialog)->reject();
  });
  program.Command(kIdManageWorkTypes);
}

std::vector<ListVisit> Visits() {
  return {
      {"work-types-renamed", RenameAndLook},
      {"projects", Manage(kIdManageProjects)},
      {"persons", Manage(kIdManagePersons)},
      {"work-type-picker", Pick(kWorkTypeButton)},
      {"project-picker", Pick(kProjectButton)},
      {"person-picker", Pick(kPersonsButton)},
      {"favourites", Manage(CQelDevDoc::kIdManageFavorites), false},
      {"main-window", [](Program& program, std::function<void(QWidget*)> look) { look(program.frame->GetWidget()); },
       false},
  };
}

class ListColumnsScreenTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (const QString reason = qel::test::ScreenUnavailable(); !reason.isEmpty()) {
      GTEST_SKIP() << reason.toStdString();
    }
    qel::test::EnsureGuiApplication();
    QDir().mkpath(QFileInfo(Picture(GetParam())).absolutePath());
    StoreLongNames();
  }

  // Reference items with long names, a day with an activity and a favourite, as another
  // process stores them.
  void StoreLongNames() {
    Device::StoreNamed<CWorkTypeLean>(u"CE-13-0-0-0", kLongWorkType);
    Device::StoreNamed<CWorkTypeLean>(u"CE-14-0-0-0", u"Réunion");
    Device::StoreNamed<CProjectLean>(u"CE-10-0-0-0", u"Île-de-France : rénovation énergétique des écoles");
    Device::StoreNamed<CProjectLean>(u"CE-10-0-0-1", u"Réorganisation des entrepôts régionaux du Sud-Ouest", u"CE-10-0-0-0");
    CProjectLean costly(false);
    costly.SetId(CStringLean(u"CE-10-0-0-2"));
    costly.SetName(CStringLean(u"Hôpital"));
    costly.SetCostCenter(CStringLean(u"Direction régionale des équipements publics hospitaliers"));
    Device::StoreItem(costly);
    Device::StorePerson(u"CE-11-0-0-0", u"Hélène-Marguerite", u"de La Rochefoucauld-Montmorency d'Épernon");
    Device::StorePerson(u"CE-11-0-0-1", u"Anne", u"Martin");
    const FILETIME today = qel::test::LocalDay(2026, 12, 16);
    device_.store->Add(kLongTitle, today, qel::test::LocalTime(2026, 12, 16, 8, 30),
                       qel::test::LocalTime(2026, 12, 16, 9, 10));
    Device::StoreFavorite(u"Réunion hebdomadaire de coordination des chantiers d'été");
  }

  Device device_;
};

TEST_P(ListColumnsScreenTest, ShowsEveryTextWholeWithTheSortMarkOnTheSortedColumn) {
  qel::test::ScopedTestClock clock(qel::test::MakeSystemTime(2026, 12, 16, 10, 0, 0));
  Program program;
  ASSERT_TRUE(program.started);
  const std::vector<ListVisit> visits = Visits();
  const auto visit = std::find_if(visits.begin(), visits.end(), [](const ListVisit& v) { return v.name == GetParam(); });
  ASSERT_NE(visit, visits.end());
  bool looked = false;
  visit->open(program, [&](QWidget* window) {
    SCOPED_TRACE(visit->name);
    looked = true;
    LookAt(window, *visit);
  });
  EXPECT_TRUE(looked) << visit->name << " was not shown";
}

std::vector<std::string> VisitNames() {
  std::vector<std::string> names;
  for (const ListVisit& visit : Visits()) {
    names.push_back(visit.name);
  }
  return names;
}

INSTANTIATE_TEST_SUITE_P(Lists, ListColumnsScreenTest, ::testing::ValuesIn(VisitNames()),
                         qel::test::TestNameOf);

}  // namespace
