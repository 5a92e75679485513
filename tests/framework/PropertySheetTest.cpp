// Property sheets: pages created when first shown, applied in page order on OK (only those
// created), a page that refuses keeping the sheet open, and the page changes in between.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include "FrameworkTestSupport.h"
#include "framework/PropertyPage.h"
#include "framework/PropertySheet.h"
#include "framework/WindowResources.h"
#include "framework/core/WinUser.h"
#include "support/Patience.h"

namespace {

using Log = std::vector<std::string>;

// Checks property sheets through qel::test::WhenModal callbacks that run while DoModal is open.
// Each Page appends "init", "active", "kill", "apply" or "reset" with its number to a shared log,
// and Sheet adds "destroyed on page N", so the expected logs fix the order of calls. A page is
// initialised only when first shown, OK applies the created pages in page order and stops at a
// page that refuses, and cancel resets them. A page that refuses to be left keeps its tab. Later
// tests register dialog templates to check captions, the sheet's size against its largest page,
// and the tab order through a page's fields.
class Page : public CPropertyPage {
 public:
  // The template id is 600 plus the number, and the caption is "Page N".
  Page(int number, Log& log)
      : CPropertyPage(static_cast<UINT>(600 + number), CString(("Page " + std::to_string(number)).c_str())),
        m_number(number),
        m_log(log) {}

  BOOL OnInitDialog() override {
    Note("init");
    return CPropertyPage::OnInitDialog();
  }
  BOOL OnSetActive() override {
    Note("active");
    return CPropertyPage::OnSetActive();
  }
  BOOL OnKillActive() override {
    Note("kill");
    // Returning FALSE keeps this page active when another tab is clicked.
    return letGo;
  }
  BOOL OnApply() override {
    Note("apply");
    // Refuses while refusals is positive and decrements on every call: starting from 1, the first
    // call returns FALSE (1 <= 0 is false, refusals becomes 0) and the second returns TRUE.
    return refusals-- <= 0;
  }
  void OnReset() override { Note("reset"); }

  BOOL letGo = TRUE;
  int refusals = 0;

 private:
  void Note(const char* what) { m_log.push_back(std::string(what) + " " + std::to_string(m_number)); }
  int m_number;
  Log& m_log;
};


class Sheet : public CPropertySheet {
 public:
  explicit Sheet(Log& log, UINT startPage = 0) : CPropertySheet(u"Modifier une activité", nullptr, startPage), m_log(log) {
    m_psh.dwFlags |= PSH_PROPTITLE | PSH_NOAPPLYNOW;
  }
  BOOL OnInitDialog() override {
    const BOOL result = CPropertySheet::OnInitDialog();
    // Adds the context-help style after the base initialisation; a later test reads it back as
    // Qt::WindowContextHelpButtonHint.
    ModifyStyleEx(0, WS_EX_CONTEXTHELP);
    return result;
  }

 protected:
  // Records which page was active when the sheet's window goes away, which is the last entry of
  // each expected log.
  void OnDestroy() override { m_log.push_back("destroyed on page " + std::to_string(GetActiveIndex())); }

 private:
  Log& m_log;
};

class PropertySheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::Application();
    for (int i = 0; i < 3; ++i) {
      pages.push_back(std::make_unique<Page>(i, log));
      // Three pages numbered 0 to 2, added in the order of their tabs.
      sheet.AddPage(pages.back().get());
    }
  }

  static QTabWidget* Tabs(QWidget* dialog) { return dialog->findChild<QTabWidget*>(); }
  static void ClickTab(QWidget* dialog, int index) {
    QTabBar* bar = Tabs(dialog)->tabBar();
    // Clicks the centre of the tab's rectangle so that the change goes through the tab bar as a
    // user's click would.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  }
  // Return triggers the default button, OK.
  static void PressOK(QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); }

  Log log;
  Sheet sheet{log};
  std::vector<std::unique_ptr<Page>> pages;
};

TEST_F(PropertySheetTest, OnlyPagesShownAreCreatedAndAppliedInPageOrder) {
  // Starts on page 2, then visits 0, so pages 2 and 0 are created but never 1. Apply runs 0 then
  // 2, following page order rather than visiting order.
  sheet.m_psh.nStartPage = 2;
  qel::test::WhenModal([](QWidget* dialog) {
    ClickTab(dialog, 0);
    PressOK(dialog);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(log, (Log{"init 2", "active 2", "kill 2", "init 0", "active 0", "kill 0", "apply 0", "apply 2",
                      "destroyed on page 0"}));
  // Page 1 was never shown, so it has no window.
  EXPECT_EQ(pages[1]->GetSafeHwnd(), nullptr);
}

TEST_F(PropertySheetTest, RefusingPageKeepsTheSheetOpenAndIsShown) {
  // Page 0 refuses its first apply. The sheet stays open with page 0 shown, and the second OK
  // applies 0 and then 1.
  pages[0]->refusals = 1;
  int shownAfterRefusal = -1;
  qel::test::WhenModal([&](QWidget* dialog) {
    ClickTab(dialog, 1);
    PressOK(dialog);
    shownAfterRefusal = Tabs(dialog)->currentIndex();
    EXPECT_TRUE(dialog->isVisible());
    PressOK(dialog);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(shownAfterRefusal, 0);
  EXPECT_EQ(log, (Log{"init 0", "active 0", "kill 0", "init 1", "active 1", "kill 1", "apply 0", "kill 0", "apply 0",
                      "apply 1", "destroyed on page 0"}))
      << "the page after the refusing one waits for the next OK";
}

TEST_F(PropertySheetTest, PageThatWillNotLetGoKeepsItsTab) {
  // Page 0 refuses to be left, so the click on tab 2 is turned down and page 2 is never created.
  pages[0]->letGo = FALSE;
  int current = -1;
  qel::test::WhenModal([&](QWidget* dialog) {
    ClickTab(dialog, 2);
    current = Tabs(dialog)->currentIndex();
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(current, 0);
  // Escape resets only page 0, the one page created.
  EXPECT_EQ(log, (Log{"init 0", "active 0", "kill 0", "reset 0", "destroyed on page 0"}));
}

TEST_F(PropertySheetTest, CancelResetsTheCreatedPagesAndAppliesNothing) {
  qel::test::WhenModal([](QWidget* dialog) {
    ClickTab(dialog, 1);
    // Closing the window counts as cancel: both created pages are reset in page order, and page 1
    // is still active when the sheet goes.
    dialog->close();
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(log, (Log{"init 0", "active 0", "kill 0", "init 1", "active 1", "reset 0", "reset 1",
                      "destroyed on page 1"}));
}

TEST_F(PropertySheetTest, StartPageOutOfRangeOpensTheFirstAndASecondRunStartsAfresh) {
  // 7 is past the last of the three pages, so the sheet opens on page 0.
  sheet.m_psh.nStartPage = 7;
  QString caption;
  bool helpButton = false;
  qel::test::WhenModal([&](QWidget* dialog) {
    caption = dialog->windowTitle();
    helpButton = dialog->windowFlags().testFlag(Qt::WindowContextHelpButtonHint);
    PressOK(dialog);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(caption, u"Modifier une activité");
  EXPECT_TRUE(helpButton);
  // After DoModal the sheet has no window, and the second DoModal initialises page 0 again.
  EXPECT_EQ(sheet.GetSafeHwnd(), nullptr);
  log.clear();
  qel::test::WhenModal([](QWidget* dialog) { PressOK(dialog); });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(log.front(), "init 0");
}

TEST_F(PropertySheetTest, PagesFromTemplatesWithTheirCaptions) {
  // Template 601 belongs to pages[1]; its edit gets id 1007 so that GetDlgItem can find it once
  // the page is shown.
  qel::WindowResources::RegisterDialog(601, [](QWidget* content) {
    auto* edit = new QLineEdit(content);
    qel::SetControlId(edit, 1007);
    (new QVBoxLayout(content))->addWidget(edit);
  });
  QStringList tabs;
  bool editFound = false;
  qel::test::WhenModal([&](QWidget* dialog) {
    for (int i = 0; i < Tabs(dialog)->count(); ++i) {
      tabs << Tabs(dialog)->tabText(i);
    }
    ClickTab(dialog, 1);
    editFound = pages[1]->GetDlgItem(1007) != nullptr;
    // The page's parent is the sheet itself.
    EXPECT_EQ(pages[1]->GetParent(), &sheet);
    PressOK(dialog);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(tabs, (QStringList{u"Page 0"_qs, u"Page 1"_qs, u"Page 2"_qs}));
  EXPECT_TRUE(editFound);
}

// --- Size and keyboard ---

// A page whose controls come from a template of its own.
class TemplatePage : public CPropertyPage {
 public:
  TemplatePage(UINT nIDTemplate, LPCWSTR caption) : CPropertyPage(nIDTemplate, caption) {}
};

constexpr UINT kSmallPage = 700, kLargePage = 701, kGridPage = 702;
constexpr int kFirstEdit = 1001, kCheck = 1002, kSecondEdit = 1003;

void RegisterSizeAndKeyboardTemplates() {
  qel::WindowResources::RegisterDialog(kSmallPage, [](QWidget* content) {
    (new QVBoxLayout(content))->addWidget(new QLineEdit(content));
  });
  // A wide label plus a label 300 pixels tall, so this page is both the widest and the tallest.
  qel::WindowResources::RegisterDialog(kLargePage, [](QWidget* content) {
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(new QLabel(u"Un texte bien plus large que les onglets de la feuille"_qs, content));
    auto* tall = new QLabel(content);
    tall->setMinimumHeight(300);
    layout->addWidget(tall);
  });
  // Made in another order than shown: the second row first, then the first row's check box
  // (right), then its edit (left).
  qel::WindowResources::RegisterDialog(kGridPage, [](QWidget* content) {
    auto* grid = new QGridLayout(content);
    for (auto [id, row, column] : {std::tuple{kSecondEdit, 1, 0}, {kCheck, 0, 1}, {kFirstEdit, 0, 0}}) {
      // kCheck becomes a check box, and the other ids become edit fields.
      QWidget* control = id == kCheck ? static_cast<QWidget*>(new QCheckBox(u"Actif"_qs, content))
                                      : static_cast<QWidget*>(new QLineEdit(content));
      qel::SetControlId(control, id);
      grid->addWidget(control, row, column);
    }
  });
}

TEST(PropertySheetLayoutTest, ASheetHasTheSizeOfItsLargestPageWithEveryTabInSightWhicheverPageItOpensOn) {
  qel::test::Application();
  RegisterSizeAndKeyboardTemplates();
  TemplatePage small(kSmallPage, u"Conditions 1");
  TemplatePage large(kLargePage, u"Conditions 2");
  TemplatePage other(kSmallPage, u"Conditions supplémentaires");
  std::vector<QSize> sizes;
  // The same three pages are reused by three sheets, each starting on a different page.
  for (UINT start : {0u, 1u, 2u}) {
    SCOPED_TRACE(start);
    CPropertySheet sheet(u"Créer une exception", nullptr, start);
    for (CPropertyPage* page : {&small, &large, &other}) {
      sheet.AddPage(page);
    }
    qel::test::WhenModal([&](QWidget* dialog) {
      sizes.push_back(dialog->size());
      QTabBar* bar = dialog->findChild<QTabWidget*>()->tabBar();
      for (int tab = 0; tab < bar->count(); ++tab) {
        const QRect place = bar->tabRect(tab);
        // Each tab must end within the bar and be at least as wide as its text.
        EXPECT_LE(place.right(), bar->width()) << "tab " << tab << " out of sight";
        EXPECT_GE(place.width(), bar->fontMetrics().horizontalAdvance(bar->tabText(tab))) << "tab " << tab;
      }
      dialog->close();
    });
    sheet.DoModal();
  }
  ASSERT_EQ(sizes.size(), 3u);
  // All three sizes must be equal whichever page opens first, so the size comes from every page,
  // not only the one shown.
  EXPECT_EQ(sizes[0], sizes[1]);
  EXPECT_EQ(sizes[2], sizes[1]);
}

TEST(PropertySheetLayoutTest, APageOpensOnItsFirstFieldAndTabGoesThroughItsFieldsAsShownThenOKAndAnnuler) {
  qel::test::Application();
  RegisterSizeAndKeyboardTemplates();
  TemplatePage first(kSmallPage, u"Nom");
  TemplatePage grid(kGridPage, u"Divers");
  // Opens on the grid page, at index 1.
  CPropertySheet sheet(u"Créer un projet", nullptr, 1);
  sheet.AddPage(&first);
  sheet.AddPage(&grid);
  std::vector<int> ids;
  qel::test::WhenModal([&](QWidget* dialog) {
    // Focus is read only once the window is active.
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog, qel::test::kPatienceMs));
    // Five Tab steps: the three fields, then OK and Annuler; -1 marks a step where nothing had
    // focus.
    for (int step = 0; step < 5; ++step) {
      QWidget* focus = QApplication::focusWidget();
      ids.push_back(focus != nullptr ? qel::ControlId(focus) : -1);
      if (focus != nullptr) {
        QTest::keyClick(focus, Qt::Key_Tab);
      }
    }
    dialog->close();
  });
  sheet.DoModal();
  // Tab follows grid position rather than creation order: first edit, then check box, then second
  // edit, then the sheet's buttons.
  EXPECT_EQ(ids, (std::vector<int>{kFirstEdit, kCheck, kSecondEdit, IDOK, IDCANCEL}));
}

}  // namespace
