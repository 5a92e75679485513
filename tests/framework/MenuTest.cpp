// Menus: states asked through the route when a popup opens, nested popups included; a popup
// entry greyed when its first command has no handler; context menus routed like the menu bar.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>

#include "TestWindows.h"
#include "framework/Menu.h"
#include "framework/ThemeIconOnFirstUse.h"
#include "framework/WindowResources.h"

namespace {

using qel::MenuItem;
using qel::test::Program;
using qel::test::TheLog;

// Checks that a menu asks the command route for each item's state whenever a popup opens, nested
// popups included, and that context menus are updated and dispatched the same way. The fixture
// registers handlers and update handlers on the document, view, frame and application of a test
// Program, loads EditMenu and gives it to the frame with SetMenu. Each test then opens a popup and
// reads the QAction states. Other tests cover item queries by command and by position, menus built
// with AppendMenu, frame and menu destruction in either order, and theme icons resolved on first
// use.
constexpr UINT kUndo = 32780, kRedo = 32781, kFlag = 32900, kUnhandled = 32901, kNew = 32815, kInsert = 32867,
               kOrphan = 32950, kOrphanNeighbour = 32951, kDeep = 32960;

// "Edition": Undo (text from its handler), Redo (disabled), a checked flag, an unhandled item,
// then two nested popups: one whose first command is merely disabled, one whose first
// command has no handler at all, and a third level below the first.
qel::MenuDefinition EditMenu() {
  // The tests rely on these positions in the popup: 0 Undo, 1 Redo, 2 separator, 3 flag, 4
  // unhandled, 5 the create popup and 6 the indicator popup. kDeep sits at position 0 of a
  // third-level popup, which is itself at position 2 of the create popup.
  return {MenuItem::Popup(
      u"Edition",
      {MenuItem::Command(kUndo, u"Annuler"), MenuItem::Command(kRedo, u"Répéter"), MenuItem::Separator(),
       MenuItem::Command(kFlag, u"Revue"), MenuItem::Command(kUnhandled, u"Rien"),
       MenuItem::Popup(u"Créer et supprimer",
                       {MenuItem::Command(kInsert, u"Insérer une nouvelle activité"),
                        MenuItem::Command(kNew, u"Nouvelle activité"),
                        MenuItem::Popup(u"Plus", {MenuItem::Command(kDeep, u"Profond")})}),
       MenuItem::Popup(u"Ajouter un indicateur",
                       {MenuItem::Command(kOrphan, u"Sans gestionnaire"),
                        MenuItem::Command(kOrphanNeighbour, u"Voisin")})})};
}

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Handlers are spread over doc, view, frame and app so that every level of the route is
    // reached. kUnhandled and kOrphan get no handler at all, and kNew gets a handler but no update
    // handler.
    program.doc->Handle(kUndo, "undo");
    // The update handler replaces the item's text, so the text shown can be seen to come from the
    // route rather than from the definition.
    program.doc->HandleUpdate(kUndo, [](CCmdUI* ui) {
      ui->SetText(u"Annuler : Split");
      ui->Enable(TRUE);
    });
    program.doc->Handle(kRedo, "redo");
    program.doc->HandleUpdate(kRedo, [](CCmdUI* ui) { ui->Enable(FALSE); });
    program.view->Handle(kFlag, "flag");
    program.view->HandleUpdate(kFlag, [](CCmdUI* ui) { ui->SetCheck(1); });
    program.view->Handle(kInsert, "insert");
    // kInsert has a handler but is disabled by its update handler, which is why its parent popup
    // stays enabled in the first test.
    program.view->HandleUpdate(kInsert, [](CCmdUI* ui) { ui->Enable(FALSE); });
    program.doc->Handle(kNew, "new");
    program.frame->Handle(kDeep, "deep");
    program.frame->HandleUpdate(kDeep, [](CCmdUI* ui) { ui->SetCheck(1); });
    // Only the neighbour of kOrphan is handled, so greying the indicator popup can depend on its
    // first command alone.
    program.app->Handle(kOrphanNeighbour, "neighbour");
    menu.LoadMenu(EditMenu());
    // SetMenu makes the frame the menu's owner; the last test shows that an ownerless menu asks
    // nobody.
    program.frame->SetMenu(&menu);
  }

  // Looks an item up by its position in the given popup; the cast fits FindItem's UINT parameter
  // under MF_BYPOSITION.
  QAction* Item(CMenu* popup, int pos) const { return popup->FindItem(static_cast<UINT>(pos), MF_BYPOSITION); }

  Program program;
  CMenu menu;
};

TEST_F(MenuTest, OpeningAPopupAsksTheRouteForEveryItemNestedOnesToo) {
  CMenu* edit = menu.GetSubMenu(0);
  // Only the top popup is opened, yet the nested popups are checked too, so a single opening must
  // update every level.
  edit->GetQMenu()->popup(QPoint(10, 10));
  CMenu* create = edit->GetSubMenu(5);
  CMenu* flags = edit->GetSubMenu(6);

  EXPECT_EQ(Item(edit, 0)->text(), u"Annuler : Split");
  EXPECT_TRUE(Item(edit, 0)->isEnabled());
  EXPECT_FALSE(Item(edit, 1)->isEnabled());
  EXPECT_TRUE(Item(edit, 3)->isChecked());
  EXPECT_FALSE(Item(edit, 4)->isEnabled()) << "nothing handles it";
  // Insert is handled, but its update handler disables it.
  EXPECT_FALSE(Item(create, 0)->isEnabled());
  // New has a handler and no update handler, so it stays enabled.
  EXPECT_TRUE(Item(create, 1)->isEnabled());
  EXPECT_TRUE(Item(create->GetSubMenu(2), 0)->isChecked()) << "three levels down";
  EXPECT_TRUE(Item(edit, 5)->isEnabled()) << "its first command is handled, though disabled now";
  EXPECT_FALSE(Item(edit, 6)->isEnabled()) << "its first command has no handler at all";
  EXPECT_FALSE(Item(flags, 0)->isEnabled());
  EXPECT_TRUE(Item(flags, 1)->isEnabled());
  edit->GetQMenu()->close();
}

TEST_F(MenuTest, StatesFollowTheDocumentAtEachOpening) {
  CMenu* edit = menu.GetSubMenu(0);
  bool canRedo = false;
  // Replaces the fixture's Redo update handler with one that reads canRedo by reference, so each
  // opening has to ask again rather than keep the last state.
  program.doc->HandleUpdate(kRedo, [&](CCmdUI* ui) { ui->Enable(canRedo); });
  // The sequence false, true, false shows the state both turning on and turning off between
  // openings.
  for (bool expected : {false, true, false}) {
    canRedo = expected;
    edit->GetQMenu()->popup(QPoint(10, 10));
    EXPECT_EQ(Item(edit, 1)->isEnabled(), expected);
    edit->GetQMenu()->close();
  }
}

TEST_F(MenuTest, WithoutAutoEnableUnhandledItemsKeepTheirState) {
  // With auto-enable off, an item with no handler is not greyed; position 4 is kUnhandled and
  // keeps its enabled state from the definition.
  program.frame->m_bAutoMenuEnable = FALSE;
  CMenu* edit = menu.GetSubMenu(0);
  edit->GetQMenu()->popup(QPoint(10, 10));
  EXPECT_TRUE(Item(edit, 4)->isEnabled());
  EXPECT_FALSE(Item(edit, 1)->isEnabled()) << "update handlers still apply";
  edit->GetQMenu()->close();
}

TEST_F(MenuTest, ContextMenuIsUpdatedAndRoutedLikeTheMenuBar) {
  // Resource 134 holds one popup with Redo then New, and both are handled by the document in the
  // fixture.
  qel::WindowResources::RegisterMenu(134, {MenuItem::Popup(u"DayViewList", {MenuItem::Command(kRedo, u"Répéter"),
                                                                             MenuItem::Command(kNew, u"Nouvelle")})});
  CMenu context;
  ASSERT_TRUE(context.LoadMenu(134));
  CMenu* popup = context.GetSubMenu(0);
  bool redoEnabled = true;
  // Runs while the popup is shown: it records whether Redo (action 0) is enabled, then clicks New
  // (action 1) at the centre of its rectangle.
  qel::test::WhenPopup([&](QMenu* open) {
    redoEnabled = open->actions()[0]->isEnabled();
    QTest::mouseClick(open, Qt::LeftButton, {}, open->actionGeometry(open->actions()[1]).center());
  });
  TheLog().clear();
  // Without TPM_RETURNCMD, the chosen command goes through the frame's route and New's handler
  // runs, which logs "new ran".
  EXPECT_TRUE(popup->TrackPopupMenu(TPM_LEFTALIGN, 20, 20, program.frame));
  EXPECT_FALSE(redoEnabled);
  EXPECT_EQ(TheLog(), qel::test::Log{"new ran"});

  qel::test::WhenPopup([](QMenu* open) {
    QTest::mouseClick(open, Qt::LeftButton, {}, open->actionGeometry(open->actions()[1]).center());
  });
  // With TPM_RETURNCMD, the clicked item's id is returned instead of run, and the log keeps its
  // single earlier entry.
  EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD, 20, 20, program.frame), static_cast<BOOL>(kNew));
  EXPECT_EQ(TheLog().size(), 1u) << "a returned command is not run";
}

TEST(Menu, ItemStatesByCommandAndPosition) {
  qel::test::Application();
  CMenu menu;
  menu.LoadMenu(EditMenu());
  EXPECT_EQ(menu.GetMenuItemCount(), 1u);
  // The single top-level entry is a popup, whose id reads as -1. Inside it, position 2 is the
  // separator with id 0, and a position past the end also gives -1.
  EXPECT_EQ(menu.GetMenuItemID(0), static_cast<UINT>(-1));
  CMenu* edit = menu.GetSubMenu(0);
  EXPECT_EQ(edit->GetMenuItemID(2), 0u);
  EXPECT_EQ(edit->GetMenuItemID(1), kRedo);
  EXPECT_EQ(edit->GetMenuItemID(99), static_cast<UINT>(-1));

  // EnableMenuItem returns the former state, here enabled. Searching by command, it finds kDeep
  // three levels below the top menu.
  EXPECT_EQ(menu.EnableMenuItem(kDeep, MF_BYCOMMAND | MF_GRAYED), static_cast<UINT>(MF_ENABLED))
      << "by command reaches into nested popups";
  EXPECT_EQ(menu.GetMenuState(kDeep, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  // CheckMenuItem likewise returns the former check state.
  EXPECT_EQ(menu.CheckMenuItem(kFlag, MF_CHECKED), static_cast<UINT>(MF_UNCHECKED));
  EXPECT_EQ(menu.GetMenuState(kFlag, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
  // Position 6 is the indicator popup, so its state carries MF_POPUP next to the grey flag.
  EXPECT_EQ(edit->EnableMenuItem(6, MF_BYPOSITION | MF_GRAYED), static_cast<UINT>(MF_ENABLED));
  EXPECT_EQ(edit->GetMenuState(6, MF_BYPOSITION) & (MF_POPUP | MF_GRAYED), static_cast<UINT>(MF_POPUP | MF_GRAYED));
  // An id found nowhere gives -1 rather than a state.
  EXPECT_EQ(menu.GetMenuState(12345, MF_BYCOMMAND), static_cast<UINT>(-1));
  CString text;
  menu.GetMenuString(kUndo, text, MF_BYCOMMAND);
  EXPECT_EQ(text, u"Annuler");
  // 999 was never registered, so LoadMenu fails.
  EXPECT_FALSE(menu.LoadMenu(999)) << "no such resource";
}

TEST(Menu, BuiltItemByItem) {
  qel::test::Application();
  CMenu popup;
  popup.CreatePopupMenu();
  popup.AppendMenu(MF_STRING, 1, u"Un");
  popup.AppendMenu(MF_SEPARATOR);
  // Reading the state back gives MF_DISABLED as well as the MF_GRAYED and MF_CHECKED passed here.
  popup.AppendMenu(MF_STRING | MF_GRAYED | MF_CHECKED, 2, u"Deux");
  CMenu bar;
  bar.CreatePopupMenu();
  // Appending popup as a submenu lets the by-command lookup of id 2 from bar reach into it.
  ASSERT_TRUE(bar.AppendMenu(MF_POPUP, &popup, u"Fichier"));
  EXPECT_EQ(bar.GetSubMenu(0)->GetMenuItemCount(), 3u);
  EXPECT_EQ(bar.GetMenuState(2, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED | MF_DISABLED | MF_CHECKED));
}

TEST(Menu, FrameAndMenuMayGoInEitherOrder) {
  qel::test::Application();
  // A frame whose member menu is destroyed before the CFrameWnd base destructor runs.
  struct MenuFrame : CFrameWnd {
    CMenu menu;
  };
  auto owning = std::make_unique<MenuFrame>();
  ASSERT_TRUE(owning->LoadFrame(128));
  owning->menu.LoadMenu(EditMenu());
  owning->SetMenu(&owning->menu);
  owning.reset();  // the menu, a member, goes before the frame's own destructor runs

  // The second order: a menu that outlives its frame.
  CMenu outliving;
  outliving.LoadMenu(EditMenu());
  auto frame = std::make_unique<CFrameWnd>();
  ASSERT_TRUE(frame->LoadFrame(128));
  frame->SetMenu(&outliving);
  frame->DestroyWindow();
  frame.reset();
  // Destroying the frame clears the menu's owner.
  EXPECT_EQ(outliving.GetOwner(), nullptr);
  QMenu* popup = outliving.GetSubMenu(0)->GetQMenu();
  popup->popup(QPoint(5, 5));  // nobody to ask: the states stay
  // Action 4 is kUnhandled; with no owner, nothing greys it.
  EXPECT_TRUE(popup->actions()[4]->isEnabled());
  popup->close();
}

}  // namespace

namespace {

// A theme of one icon, set for the test's length; the theme before it comes back afterwards.
class OneIconTheme {
 public:
  // Writes a minimal index.theme with one fixed 16-pixel directory into a temporary folder; it
  // does not switch themes, which is left to Set.
  OneIconTheme() {
    const QString folder = directory_.path() + "/qel-one-icon";
    QDir().mkpath(folder + "/16x16/actions");
    QFile index(folder + "/index.theme");
    index.open(QIODevice::WriteOnly);
    index.write("[Icon Theme]\nName=qel-one-icon\nDirectories=16x16/actions\n\n"
                "[16x16/actions]\nSize=16\nType=Fixed\n");
    index.close();
  }
  ~OneIconTheme() {
    QIcon::setThemeName(name_);
    QIcon::setThemeSearchPaths(paths_);
  }
  OneIconTheme(const OneIconTheme&) = delete;
  OneIconTheme& operator=(const OneIconTheme&) = delete;

  void Set() {
    QIcon::setThemeSearchPaths({directory_.path()});
    QIcon::setThemeName("qel-one-icon");
  }
  // The theme's one icon, a red square.
  void AddIcon() {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    image.save(directory_.path() + "/qel-one-icon/16x16/actions/qel-one-icon-present.png");
  }

 private:
  QTemporaryDir directory_;
  // Captured at construction, before Set changes them, so that the destructor can restore the
  // previous name and search paths.
  QString name_ = QIcon::themeName();
  QStringList paths_ = QIcon::themeSearchPaths();
};

// The menus' theme icons are made with the main window and looked up in the theme only when
// first used: what the theme holds at that moment gives the icon, or a null one as
// QIcon::fromTheme does.
TEST(ThemeIconOnFirstUse, IsLookedUpInTheThemeOnlyWhenFirstUsed) {
  qel::test::Application();
  OneIconTheme theme;
  theme.Set();
  // Both icons are made before the present icon's file exists, so a lookup at creation would have
  // found nothing; only a lookup at first use can see the red square.
  const QIcon present = qel::ThemeIconOnFirstUse::Make("qel-one-icon-present");
  const QIcon absent = qel::ThemeIconOnFirstUse::Make("qel-one-icon-absent");
  theme.AddIcon();

  EXPECT_FALSE(present.isNull()) << "looked up once the theme held it";
  EXPECT_EQ(present.name(), "qel-one-icon-present");
  const QImage drawn = present.pixmap(16, 16).toImage();
  ASSERT_FALSE(drawn.isNull());
  EXPECT_EQ(drawn.pixelColor(8, 8), QColor(Qt::red));
  // The drawn size must match what QIcon::fromTheme gives for the same name.
  EXPECT_EQ(drawn.size(), QIcon::fromTheme("qel-one-icon-present").pixmap(16, 16).size());
  EXPECT_TRUE(absent.isNull()) << "a name the theme lacks gives no icon, as from the theme itself";
  EXPECT_TRUE(absent.pixmap(16, 16).isNull());
}

}  // namespace
