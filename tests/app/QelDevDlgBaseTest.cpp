// The dialog and page bases: GetCommandState drives the menu bar's items (nested popups too)
// and the toolbar's buttons alike, and a command it disables does not run; the header line
// is painted with or without a command bar; the controls are laid out in the area above the
// command bar; and a screenshot of a management dialog built on the base.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>
#include <utility>
#include <vector>

#include "WidgetTestSupport.h"
#include "QelCommon/QelUtilLean.h"
#include "app/controls/ListCtrlOwner.h"
#include "app/QelDevDlgBase.h"
#include "app/controls/QelDevListCtrl.h"
#include "app/QelDevPropBase.h"
#include "app/QelDevSettings.h"
#include "app/toolbar/ToolbarBitmaps.h"
#include "framework/CommandBar.h"
#include "framework/DeviceScreen.h"
#include "framework/ListView.h"
#include "framework/Menu.h"
#include "framework/PropertySheet.h"
#include "framework/WindowResources.h"
#include "support/TempDataFolder.h"
#include "wince/Display.h"
#include "support/Patience.h"

namespace {

using qel::test::RunLoopUntil;
using qel::test::WhenModal;
using qel::test::WidgetApplication;

// Resource ids under which RegisterResources registers the templates, the menu, the toolbar and
// its images; the dialogs and sheets below look them up by these numbers.
constexpr UINT kTemplate = 150;
constexpr UINT kPageTemplate = 137;
constexpr UINT kMenuBar = 1145;
constexpr UINT kToolbar = 2000;
constexpr UINT kDisabledImages = 2001;
constexpr UINT kLargeImages = 2008;
// Control ids set with qel::SetControlId in the templates and fetched back with GetDlgItem.
constexpr int kHeaderStatic = 1060;
constexpr int kList = 1059;
constexpr int kLabel = 1061;
// Command ids shared by the menu items, the toolbar entries and the OnCommand handlers, so one id
// reaches all three.
constexpr UINT kAdd = 32817, kDelete = 32832, kProperties = 32833, kShowHidden = 32834, kChooseColumns = 32831,
               kFitColumns = 32854;
// The templates' margin on every side; the header static therefore sits at (4, 4), which the
// header test checks.
constexpr int kHeaderOffset = 4;

// The management dialog's template: the hidden header static, the label and the report list.
void RegisterResources() {
  // Registered for kTemplate: with a 22-pixel header at top 4, the header ends at 26, and the
  // spacing of 2 * kHeaderOffset reserves rows 26 to 33. The test looks for the rule at 26 + 4 =
  // 30.
  qel::WindowResources::RegisterDialog(kTemplate, [](QWidget* content) {
    content->setWindowTitle(u"Quellorax"_qs);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(kHeaderOffset, kHeaderOffset, kHeaderOffset, kHeaderOffset);
    auto* header = new QLabel(u"<Set at runtime>"_qs, content);
    header->setFixedHeight(22);
    header->hide();
    qel::SetControlId(header, kHeaderStatic);
    layout->addWidget(header);
    layout->addSpacing(2 * kHeaderOffset);
    auto* label = new QLabel(u"Personnes :"_qs, content);
    qel::SetControlId(label, kLabel);
    layout->addWidget(label);
    // The list takes the remaining height through its stretch factor of 1.
    auto* list = new qel::ListView(content);
    list->SetListStyle(LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED);
    qel::SetControlId(list, kList);
    layout->addWidget(list, 1);
  });
  // The page template repeats the dialog's header and spacing under control id 1008, so
  // TimesPage's header and rule land at the same places; the final stretch fills the rest.
  qel::WindowResources::RegisterDialog(kPageTemplate, [](QWidget* content) {
    content->setWindowTitle(u"Heures"_qs);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(kHeaderOffset, kHeaderOffset, kHeaderOffset, kHeaderOffset);
    auto* header = new QLabel(content);
    header->setFixedHeight(22);
    header->hide();
    qel::SetControlId(header, 1008);
    layout->addWidget(header);
    layout->addSpacing(2 * kHeaderOffset);  // the rule's place, as in the program's pages
    layout->addStretch(1);
  });
  using qel::MenuItem;
  // One top popup holds two nested popups, so kDelete sits two levels deep, which the nested-popup
  // check relies on.
  qel::WindowResources::RegisterMenu(
      kMenuBar, {MenuItem::Popup(u"Menu", {MenuItem::Popup(u"Edition", {MenuItem::Command(kAdd, u"Ajouter..."),
                                                                        MenuItem::Command(kDelete, u"Supprimer"),
                                                                        MenuItem::Separator(),
                                                                        MenuItem::Command(kProperties, u"Propriétés...")}),
                                           MenuItem::Popup(u"Affichage",
                                                           {MenuItem::Command(kShowHidden, u"Afficher les éléments invisibles"),
                                                            MenuItem::Separator(),
                                                            MenuItem::Command(kChooseColumns, u"Choix des colonnes..."),
                                                            MenuItem::Command(kFitColumns, u"Ajuster la largeur des colonnes")})})});
  qel::WindowResources::RegisterToolbar(kToolbar, {{kAdd, kProperties, kDelete, 0, kShowHidden}, 16});
  // Four images, one for each nonzero toolbar entry. The same set is registered as normal and as
  // disabled 16-pixel images, and as 48-pixel images for the large-icon dialog.
  const std::vector<QString> images = {u":/qel/icons/appointment-new-symbolic.svg"_qs,
                                       u":/qel/icons/document-properties-symbolic.svg"_qs,
                                       u":/qel/icons/user-trash-symbolic.svg"_qs, u":/qel/icons/starred-symbolic.svg"_qs};
  qel::ToolbarBitmaps::Register(kToolbar, {images, 16, qel::ToolbarImageStyle::kNormal});
  qel::ToolbarBitmaps::Register(kDisabledImages, {images, 16, qel::ToolbarImageStyle::kDisabled});
  qel::ToolbarBitmaps::Register(kLargeImages, {images, 48, qel::ToolbarImageStyle::kNormal});
}

// Returns 7 so that a result coming from the delegate can be told apart from the 0 returned when
// there is no delegate.
class RecordingDelegate : public CQelDevDlgDelegate {
 public:
  LRESULT OnForward(WPARAM wParam, LPARAM lParam) override {
    seen = {wParam, lParam};
    return 7;
  }
  std::pair<WPARAM, LPARAM> seen{0, 0};
};

// A persons dialog on the base: its delete is allowed or not, its hidden items shown or not.
class PersonsDialog : public CQelDevDlgBase, public CListCtrlOwner {
 public:
  // With withBar false, no menu bar or toolbar id is set, and the dialog then has no command bar.
  // An imageSize of 48 picks the large images and sets no disabled ones.
  explicit PersonsDialog(bool withBar = true, CQelDevDlgDelegate* delegate = nullptr,
                         CQelDevSettings* settings = nullptr, int imageSize = 16)
      : CQelDevDlgBase(kTemplate, delegate, settings, nullptr) {
    if (withBar) {
      m_nMenuBarId = kMenuBar;
      m_nToolbarBitmapId = imageSize == 48 ? kLargeImages : kToolbar;
      m_nToolbarDisabledBitmapId = imageSize == 48 ? 0 : kDisabledImages;
      m_nToolbarId = kToolbar;
      m_nImageSize = imageSize;
    }
    m_strHeaderTitle = u"Gestion des personnes";
    OnCommand(kDelete, [this] { ++deletes; });
    // The handler calls UpdateCommandStates itself, because changing the flag alone leaves the
    // menu and toolbar showing the old check.
    OnCommand(kShowHidden, [this] {
      showHidden = !showHidden;
      UpdateCommandStates();
    });
  }

  // The base initialisation runs first; the header static is then handed to the base, which paints
  // the header title in its place.
  BOOL OnInitDialog() override {
    CQelDevDlgBase::OnInitDialog();
    SetHeaderStatic(GetDlgItem(kHeaderStatic));
    list.SubclassDlgItem(kList, this);
    list.EnableOwnerDraw(TRUE);
    list.AddOwner(this);
    list.InsertColumn(0, u"Nom", LVCFMT_LEFT, 150);
    list.InsertColumn(1, u"Visible", LVCFMT_CENTER, 60);
    list.InsertColumn(2, u"No.", LVCFMT_RIGHT, 50);
    // The second column's "#true#" or "#false#" is what GetItemColors compares to pick a row's
    // colour.
    const std::vector<std::vector<const char16_t*>> rows = {
        {u"Dupont, Marie", u"#true#", u"12"},
        {u"Lefèvre, Jean-Baptiste de la Tour d'Auvergne", u"#true#", u"7"},
        {u"Martin, Luc", u"#false#", u"31"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int row = list.InsertItem(static_cast<int>(i), rows[i][0]);
      list.SetItemText(row, 1, rows[i][1]);
      list.SetItemText(row, 2, rows[i][2]);
    }
    // The first row starts selected and focused, so the screenshot shows a selection.
    list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    return TRUE;
  }

  // Only the two commands of interest are touched; the others keep what the base passes in, which
  // the checks expect to be enabled and unchecked for kAdd.
  void GetCommandState(UINT nID, BOOL& bEnabled, BOOL& bChecked) override {
    if (nID == kDelete) {
      bEnabled = canDelete ? TRUE : FALSE;
    } else if (nID == kShowHidden) {
      bChecked = showHidden ? TRUE : FALSE;
    }
  }
  // Each resize is recorded, so tests can wait for the one at the final width and read the height
  // given to the controls.
  void ResizeControls(int cx, int cy) override { sizes.emplace_back(cx, cy); }

  // CListCtrlOwner: a hidden person's row in light red.
  void GetItemColors(int nRow, BOOL bSelected, COLORREF& crBackground, COLORREF& /*crText*/) override {
    // Compare returns 0 on equality; selected rows keep their colours.
    if (!bSelected && list.GetItemText(nRow, 1).Compare(u"#false#") == 0) {
      crBackground = 0x8080FF;
    }
  }
  void OnChar(UINT, UINT, UINT, CQelDevListCtrl*) override {}
  BOOL DrawCellText(int, int, QPainter*, const RECT&, const CString&) override { return FALSE; }
  void OnTapAndHold(int, int, int) override {}

  // The item is found by command through the command bar's menu, nested popups included.
  QAction* MenuItem(UINT nID) { return GetCommandBar()->GetMenu()->FindItem(nID, MF_BYCOMMAND); }
  // Separators and popup actions are skipped; a button matches when its data holds the command id,
  // and null is returned when none does.
  QAction* Button(UINT nID) {
    for (QAction* action : GetCommandBar()->GetToolBar()->actions()) {
      if (!action->isSeparator() && action->menu() == nullptr && action->data().toUInt() == nID) {
        return action;
      }
    }
    return nullptr;
  }

  CQelDevListCtrl list;
  bool canDelete = false;
  // Starts true, matching the checked state the first expectation requires for kShowHidden.
  bool showHidden = true;
  int deletes = 0;
  std::vector<std::pair<int, int>> sizes;
};

class DialogBase : public ::testing::Test {
 protected:
  // The resources are registered before any dialog is created from them.
  void SetUp() override {
    WidgetApplication();
    RegisterResources();
  }
  // A width of 300 and a height of 360 are the figures the layout tests compare: the controls get
  // 360 minus the bar's height, and the bar's bottom row is 359.
  void Open(PersonsDialog& dialog) {
    ASSERT_TRUE(dialog.Create(kTemplate));
    dialog.GetWidget()->resize(300, 360);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.GetWidget(), qel::test::kPatienceMs));
  }
};

TEST_F(DialogBase, CommandStatesDriveMenuItemsAndToolbarButtonsAlike) {
  PersonsDialog dialog;
  Open(dialog);
  ASSERT_NE(dialog.GetCommandBar(), nullptr);

  struct Expectation {
    UINT command;
    bool enabled;
    bool checked;
  };
  // Each command is checked in three places that must agree: the menu action, the toolbar action,
  // and the command bar's own IsButtonEnabled.
  const auto expectStates = [&](const std::vector<Expectation>& expected) {
    for (const Expectation& e : expected) {
      SCOPED_TRACE(e.command);
      ASSERT_NE(dialog.MenuItem(e.command), nullptr);
      EXPECT_EQ(dialog.MenuItem(e.command)->isEnabled(), e.enabled);
      EXPECT_EQ(dialog.MenuItem(e.command)->isChecked(), e.checked);
      ASSERT_NE(dialog.Button(e.command), nullptr);
      EXPECT_EQ(dialog.Button(e.command)->isEnabled(), e.enabled);
      EXPECT_EQ(dialog.Button(e.command)->isChecked(), e.checked);
      EXPECT_EQ(dialog.GetCommandBar()->IsButtonEnabled(e.command) != FALSE, e.enabled);
    }
  };
  // canDelete starts false and showHidden true; kAdd has no rule in GetCommandState, yet it comes
  // out enabled and unchecked.
  expectStates({{kDelete, false, false}, {kShowHidden, true, true}, {kAdd, true, false}});

  dialog.canDelete = true;
  dialog.showHidden = false;
  // The widgets change only after UpdateCommandStates; setting the flags alone shows nothing.
  dialog.UpdateCommandStates();
  expectStates({{kDelete, true, false}, {kShowHidden, true, false}, {kAdd, true, false}});

  // A menu item of a nested popup that the dialog disables.
  dialog.canDelete = false;
  dialog.UpdateCommandStates();
  // GetMenuState reports the gray bit even for an item two popups deep.
  EXPECT_EQ(dialog.GetCommandBar()->GetMenu()->GetMenuState(kDelete, MF_BYCOMMAND) & MF_GRAYED,
            static_cast<UINT>(MF_GRAYED));
  dialog.DestroyWindow();
}

TEST_F(DialogBase, ACommandTheDialogDisablesDoesNotRunFromAStaleMenuItem) {
  PersonsDialog dialog;
  Open(dialog);
  dialog.canDelete = true;
  dialog.UpdateCommandStates();
  dialog.canDelete = false;  // the menu item still shows the older state
  ASSERT_TRUE(dialog.MenuItem(kDelete)->isEnabled());
  // The item still shows as enabled, yet the handler must not run: the command's state is checked
  // again when the command arrives.
  dialog.MenuItem(kDelete)->trigger();
  EXPECT_EQ(dialog.deletes, 0);

  dialog.canDelete = true;
  dialog.MenuItem(kDelete)->trigger();
  // The menu item and the toolbar button run the same handler, one delete each, hence 2.
  dialog.Button(kDelete)->trigger();
  EXPECT_EQ(dialog.deletes, 2);

  // The toolbar button runs its command, which changes the states it shows.
  dialog.Button(kShowHidden)->trigger();
  EXPECT_FALSE(dialog.showHidden);
  EXPECT_FALSE(dialog.Button(kShowHidden)->isChecked());
  EXPECT_FALSE(dialog.MenuItem(kShowHidden)->isChecked());
  dialog.DestroyWindow();
}

TEST_F(DialogBase, WithoutMenuBarAndToolbarThereIsNoCommandBarButStillAHeader) {
  PersonsDialog dialog(false);
  Open(dialog);
  EXPECT_EQ(dialog.GetCommandBar(), nullptr);
  dialog.UpdateCommandStates();  // nothing to update, nothing breaks

  // GetControlRect gives the header in the dialog's coordinates, so its left and top equal the
  // margin of 4.
  RECT header{0, 0, 0, 0};
  CQelDevDlgBase::GetControlRect(header, &dialog, dialog.GetDlgItem(kHeaderStatic));
  EXPECT_EQ(header.left, kHeaderOffset);
  EXPECT_EQ(header.top, kHeaderOffset);
  const QImage shot = dialog.GetWidget()->grab().toImage();
  // Header top plus bottom: 4 + 26 = 30 for a header 22 high at top 4, which falls inside the
  // spacing below the header.
  const int ruleY = header.bottom + header.top;
  const QColor rule = QColor(GetRValue(GetSysColor(COLOR_WINDOWTEXT)), GetGValue(GetSysColor(COLOR_WINDOWTEXT)),
                             GetBValue(GetSysColor(COLOR_WINDOWTEXT)));
  // The left edge, the middle and the right edge are sampled, so the rule must span the full
  // width.
  for (int x : {0, shot.width() / 2, shot.width() - 1}) {
    EXPECT_EQ(shot.pixelColor(x, ruleY), rule) << x;
  }
  // The title in bold, in the active caption's colour, within the header's place.
  const COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION);
  // Counts pixels of exactly the caption colour within the header band; more than 20 shows that
  // the title was painted there. Rebuilding each pixel with RGB makes it comparable with the
  // COLORREF.
  int captionPixels = 0;
  for (int y = header.top; y < header.bottom; ++y) {
    for (int x = header.left; x < shot.width(); ++x) {
      const QColor pixel = shot.pixelColor(x, y);
      if (RGB(static_cast<BYTE>(pixel.red()), static_cast<BYTE>(pixel.green()), static_cast<BYTE>(pixel.blue())) ==
          caption) {
        ++captionPixels;
      }
    }
  }
  EXPECT_GT(captionPixels, 20);
  dialog.DestroyWindow();
}

TEST_F(DialogBase, ControlsAreLaidOutInTheAreaAboveTheCommandBar) {
  PersonsDialog dialog;
  Open(dialog);
  // Earlier resizes may arrive before the final width, so the wait is for one at width 300.
  ASSERT_TRUE(RunLoopUntil([&] { return !dialog.sizes.empty() && dialog.sizes.back().first == 300; }));
  const QToolBar* bar = dialog.GetCommandBar()->GetToolBar();
  // 360 is the dialog's height; the bar takes its own height from the bottom, whose last row is
  // 359.
  EXPECT_EQ(dialog.sizes.back().second, 360 - bar->height());
  EXPECT_EQ(bar->geometry().bottom(), 359);
  EXPECT_EQ(dialog.GetCommandBarGrowth(), 0);
  dialog.DestroyWindow();
}

TEST_F(DialogBase, WithLargeIconsOnAHighResolutionScreenTheCommandBarGrowsUpward) {
  qel::test::TempDataFolder device;
  CQelDevSettings settings;
  settings.SetUseLargeIcons(TRUE);
  // 192 pixels per inch makes DetectHighDpi report a high resolution, which is checked next.
  qel::SetScreenPixelsPerInch(192, 192);
  DetectHighDpi(nullptr);
  ASSERT_TRUE(IsHighDpi());

  PersonsDialog dialog(true, nullptr, &settings, 48);
  Open(dialog);
  ASSERT_TRUE(RunLoopUntil([&] { return !dialog.sizes.empty() && dialog.sizes.back().first == 300; }));
  const QToolBar* bar = dialog.GetCommandBar()->GetToolBar();
  // For 48-pixel images the bar is 64 high, leaving 360 - 64 = 296 for the controls.
  EXPECT_EQ(bar->height(), 64);
  EXPECT_EQ(bar->iconSize(), QSize(48, 48));
  EXPECT_GT(dialog.GetCommandBarGrowth(), 0);
  EXPECT_EQ(bar->geometry().bottom(), 359);
  EXPECT_EQ(dialog.sizes.back().second, 360 - 64);
  dialog.DestroyWindow();

  // Back to 96 pixels per inch, so later tests run at normal resolution.
  qel::SetScreenPixelsPerInch(96, 96);
  DetectHighDpi(nullptr);
}

TEST_F(DialogBase, TheCommandBarIsAsHighAsTheLargeImagesNeed) {
  // The figures pin the heights: 48 gives 64 and 32 gives 48, both with TRUE; 16 with FALSE gives
  // 24.
  EXPECT_EQ(CQelDevDlgBase::CommandBarHeightFor(48, TRUE), 64);
  EXPECT_EQ(CQelDevDlgBase::CommandBarHeightFor(32, TRUE), 48);
  EXPECT_EQ(CQelDevDlgBase::CommandBarHeightFor(16, FALSE), 24);
}

TEST_F(DialogBase, TheForwardingOperationReachesTheDelegateWhenThereIsOne) {
  // Neither dialog is created, since OnForward works on the object alone.
  RecordingDelegate delegate;
  PersonsDialog with(true, &delegate);
  EXPECT_EQ(with.OnForward(3, 4), 7);
  EXPECT_EQ(delegate.seen, (std::pair<WPARAM, LPARAM>{3, 4}));
  PersonsDialog without;
  EXPECT_EQ(without.OnForward(3, 4), 0);
}

TEST_F(DialogBase, ScreenshotOfAManagementDialog) {
  qel::DeviceScreen::Apply();  // the desktop's colours, as the program starts
  PersonsDialog dialog;
  Open(dialog);
  // The list gets focus before the grab, and the loop waits until Qt reports it, so the screenshot
  // shows the focused selection.
  dialog.list.SetFocus();
  ASSERT_TRUE(RunLoopUntil([&] { return dialog.list.GetWidget()->hasFocus(); }));
  const QPixmap shot = dialog.GetWidget()->grab();
  ASSERT_FALSE(shot.isNull());
  // Screenshots go to a folder in the parent of the test binary's directory, made if missing.
  const QString folder = QCoreApplication::applicationDirPath() + u"/../screenshots"_qs;
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_TRUE(shot.save(folder + u"/DialogBase.png"_qs));
  dialog.DestroyWindow();
}

// ---- Property pages ----

class TimesPage : public CQelDevPropBase {
 public:
  // The page's title is painted in the header, as for the dialog.
  TimesPage() : CQelDevPropBase(kPageTemplate, 0) { m_strHeaderTitle = u"Modifier activité : heures"; }
  BOOL OnInitDialog() override {
    CQelDevPropBase::OnInitDialog();
    SetHeaderStatic(GetDlgItem(1008));
    return TRUE;
  }
  void ResizeControls(int cx, int cy) override { sizes.emplace_back(cx, cy); }
  std::vector<std::pair<int, int>> sizes;
};

TEST_F(DialogBase, APageDrawsTheSameHeaderAndIsLaidOut) {
  TimesPage page;
  CPropertySheet sheet(u"Modifier une activité");
  sheet.AddPage(&page);
  QImage shot;
  RECT header{0, 0, 0, 0};
  WhenModal([&](QWidget* window) {
    // Laid out once the sheet is shown at its size.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window, qel::test::kPatienceMs));
    // Waits until a resize reaches the page's current height, that is, until the sheet has laid
    // the page out at its final size; the next lines then read the header and grab the page.
    RunLoopUntil([&] { return !page.sizes.empty() && page.sizes.back().second == page.GetWidget()->height(); });
    CQelDevDlgBase::GetControlRect(header, &page, page.GetDlgItem(1008));
    shot = page.GetWidget()->grab().toImage();
    // Closing the window ends DoModal, after which the grabbed image is checked.
    window->close();
  });
  sheet.DoModal();
  ASSERT_FALSE(shot.isNull());
  ASSERT_FALSE(page.sizes.empty());
  EXPECT_GT(page.sizes.back().first, 0);
  // Bottom plus left: with a margin of 4 on both sides, this is the same row as the dialog's
  // bottom plus top.
  const int ruleY = header.bottom + header.left;
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  EXPECT_EQ(shot.pixelColor(shot.width() / 2, ruleY), QColor(GetRValue(text), GetGValue(text), GetBValue(text)));
}

TEST_F(DialogBase, PageHeaderPaintingNeedsAllItsPieces) {
  // Without a painter, no font is made.
  EXPECT_FALSE(CQelDevPropBase::CreatePageHeaderFont(nullptr, TRUE, FALSE).has_value());
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  const std::optional<QFont> font = CQelDevPropBase::CreatePageHeaderFont(&painter, TRUE, TRUE);
  ASSERT_TRUE(font.has_value());
  // With TRUE, TRUE the font comes out bold and italic.
  EXPECT_EQ(font->weight(), QFont::Bold);
  EXPECT_TRUE(font->italic());
  CWnd nothing;
  // Each call leaves one of the two windows null; the centre pixel is expected to stay white, so
  // neither call paints.
  CQelDevPropBase::PaintPageHeader(&nothing, &painter, nullptr, &*font, CString(u"Titre"));
  CQelDevPropBase::PaintPageHeader(nullptr, &painter, &nothing, &*font, CString(u"Titre"));
  painter.end();
  EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::white));
}

}  // namespace
