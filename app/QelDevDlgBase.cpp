/*
 * Base of the program's dialogs. OnInitDialog ties content resizes to ResizeControls, builds a
 * command bar when a menu or toolbar bitmap id was set beforehand, binds the Delete key to the row
 * delete command and refreshes command states. GetCommandState, empty here, is the one answer for
 * derived dialogs: it enables and checks menu items and toolbar buttons, and OnCommand drops menu
 * or accelerator commands it reports disabled. A double-click on a row sends the properties
 * command. A registered header static has its title painted bold with a rule below, and forwarded
 * messages go to the delegate.
 */
#include "app/QelDevDlgBase.h"

#include <QKeySequence>
#include <QLayout>
#include <QPainter>
#include <QToolBar>
#include <QWidget>

#include "QelCommon/QelUtilLean.h"
#include "app/controls/ContentResizeWatcher.h"
#include "app/QelDevSettings.h"
#include "app/toolbar/ToolbarBitmaps.h"
#include "framework/CommandBar.h"
#include "framework/ListCtrl.h"
#include "framework/Menu.h"
#include "wince/Display.h"

namespace {

constexpr int kBarMargin = 8;
constexpr int kHighDpiBarMargin = 16;
constexpr int kBoldWeight = 700;
constexpr int kRegularWeight = 400;

QColor ToQColor(COLORREF colour) { return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

QRect ToQRect(const RECT& rect) { return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)); }

}  // namespace

CQelDevDlgBase::CQelDevDlgBase(UINT nIDTemplate, CQelDevDlgDelegate* pDelegate, CQelDevSettings* pSettings,
                               CWnd* pParentWnd)
    : CDialog(nIDTemplate, pParentWnd), m_pSettings(pSettings), m_pDelegate(pDelegate) {}

// The watcher's callback calls back into this dialog, so it goes before the command bar and before
// the other members.
CQelDevDlgBase::~CQelDevDlgBase() {
  m_resizeWatcher.reset();
  m_pCommandBar.reset();
}

BOOL CQelDevDlgBase::OnInitDialog() {
  CDialog::OnInitDialog();
  // ResizeControls does nothing here; derived dialogs override it to lay out their controls at the
  // new content size.
  m_resizeWatcher = std::make_unique<qel::ContentResizeWatcher>(GetWidget(), [this](int cx, int cy) {
    ResizeControls(cx, cy);
  });
  // The ids must be set before this point, through ChooseToolbarImages or the derived dialog; ids
  // set later build no bar.
  if (m_nMenuBarId != 0 || m_nToolbarBitmapId != 0) {
    CreateCommandBar();
  }
  // SetRowCommands must come before OnInitDialog for the shortcut, while OnWndMsg reads the
  // properties id on each message, so that id may change later.
  if (m_nDeleteCommandId != 0) {
    AddShortcut(QKeySequence(QKeySequence::Delete), m_nDeleteCommandId);
  }
  UpdateCommandStates();
  return TRUE;
}

// A zero id turns that row behaviour off.
void CQelDevDlgBase::SetRowCommands(UINT deleteId, UINT propertiesId) {
  m_nDeleteCommandId = deleteId;
  m_nPropertiesCommandId = propertiesId;
}

BOOL CQelDevDlgBase::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_NOTIFY && lParam != 0 && m_nPropertiesCommandId != 0) {
    const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
    // A list names the row under the click (none on its empty part); a tree has selected it.
    const bool onRow = header.code == NM_DBLCLK &&
                       (dynamic_cast<CListCtrl*>(CWnd::FromHandle(header.hwndFrom)) == nullptr ||
                        reinterpret_cast<const NMLISTVIEW*>(lParam)->iItem >= 0);
    // The command is handled before this returns, and the notification still goes on to CDialog
    // afterwards.
    if (onRow) {
      SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_nPropertiesCommandId), 0), 0);
    }
  }
  return CDialog::OnWndMsg(message, wParam, lParam, pResult);
}

void CQelDevDlgBase::CreateCommandBar() {
  m_pCommandBar = std::make_unique<CCommandBar>();
  // Without a bar the dialog stays usable, and UpdateCommandStates returns at once.
  if (!m_pCommandBar->Create(this, AFX_IDW_TOOLBAR, WS_CHILD | WS_VISIBLE)) {
    m_pCommandBar.reset();
    return;
  }
  if (m_nMenuBarId != 0) {
    m_pCommandBar->InsertMenuBar(m_nMenuBarId);
  }
  if (m_nToolbarBitmapId == 0) {
    return;
  }
  // When no toolbar id was chosen, the bitmap id also serves as the toolbar id.
  m_pCommandBar->LoadToolBar(m_nToolbarId != 0 ? m_nToolbarId : m_nToolbarBitmapId);
  QToolBar* bar = m_pCommandBar->GetToolBar();
  bar->setIconSize(QSize(m_nImageSize, m_nImageSize));
  m_pCommandBar->SetImageList(qel::ToolbarBitmaps::Load(m_nToolbarBitmapId));
  qel::ToolbarBitmaps::PaintBarFor(m_nToolbarBitmapId, bar);
  if (m_nToolbarDisabledBitmapId != 0) {
    m_pCommandBar->SetDisabledImageList(qel::ToolbarBitmaps::Load(m_nToolbarDisabledBitmapId));
  }
  if (m_pSettings != nullptr && m_pSettings->GetUseLargeIcons()) {
    // Taller for the large images; the content above gives up the room, so the bar keeps its bottom.
    const int height = CommandBarHeightFor(m_nImageSize, IsHighDpi() ? TRUE : FALSE);
    // The growth is the bar's height over its natural height: with 48-pixel images on high DPI the
    // bar is 64 high, so a natural height of 56 gives 8.
    m_nCommandBarGrowth = height - bar->sizeHint().height();
    bar->setFixedHeight(height);
  }
}

// Bitmap ids come in groups of four per size (16, 32, 48 pixels): light, light disabled, dark,
// dark disabled. With firstBitmapId 300, high DPI, large icons and dark, sizeIndex is 2, the
// bitmap is 310, its disabled image 311, and images are 48 pixels; without high DPI, large icons
// are ignored and the size is 16.
void CQelDevDlgBase::ChooseToolbarImages(UINT toolbarId, UINT firstBitmapId, BOOL highDpi, BOOL largeIcons,
                                         BOOL dark) {
  constexpr UINT kStylesPerSize = 4;
  constexpr int kSizes[] = {16, 32, 48};
  const UINT sizeIndex = !highDpi ? 0 : (largeIcons ? 2 : 1);
  const UINT light = firstBitmapId + sizeIndex * kStylesPerSize;
  m_nToolbarId = toolbarId;
  m_nImageSize = kSizes[sizeIndex];
  m_nToolbarBitmapId = dark ? light + 2 : light;
  m_nToolbarDisabledBitmapId = m_nToolbarBitmapId + 1;
  m_crMask = dark ? 0 : kDefaultMaskColor;
}

// For example 32-pixel images give 40 normally and 48 on high DPI.
int CQelDevDlgBase::CommandBarHeightFor(int nImageSize, BOOL bHighDpi) {
  return nImageSize + (bHighDpi ? kHighDpiBarMargin : kBarMargin);
}

void CQelDevDlgBase::ResizeControls(int /*cx*/, int /*cy*/) {}

void CQelDevDlgBase::GetCommandState(UINT /*nID*/, BOOL& /*bEnabled*/, BOOL& /*bChecked*/) {}

// Each button's present state is the starting answer passed to GetCommandState, so an override
// that leaves an id alone keeps that button as it is.
void CQelDevDlgBase::UpdateCommandStates() {
  if (m_pCommandBar == nullptr || m_pCommandBar->GetWidget() == nullptr) {
    return;
  }
  if (CMenu* menu = m_pCommandBar->GetMenu()) {
    UpdateMenuStates(menu);
  }
  for (int i = 0; i < m_pCommandBar->GetButtonCount(); ++i) {
    TBBUTTON button;
    if (!m_pCommandBar->GetButton(i, &button) || (button.fsStyle & TBSTYLE_SEP) != 0) {
      continue;
    }
    const UINT nID = static_cast<UINT>(button.idCommand);
    BOOL enabled = (button.fsState & TBSTATE_ENABLED) != 0 ? TRUE : FALSE;
    BOOL checked = (button.fsState & TBSTATE_CHECKED) != 0 ? TRUE : FALSE;
    GetCommandState(nID, enabled, checked);
    m_pCommandBar->EnableButton(nID, enabled);
    m_pCommandBar->CheckButton(nID, checked);
  }
}

void CQelDevDlgBase::UpdateMenuStates(CMenu* pMenu) {
  if (pMenu == nullptr) {
    return;
  }
  const UINT count = pMenu->GetMenuItemCount();
  // A count of -1 means the menu could not be read, and the loop then runs no pass.
  for (UINT position = 0; count != static_cast<UINT>(-1) && position < count; ++position) {
    const UINT nID = pMenu->GetMenuItemID(static_cast<int>(position));
    // An id of -1 marks a submenu, whose items are updated the same way, at any depth.
    if (nID == static_cast<UINT>(-1)) {
      UpdateMenuStates(pMenu->GetSubMenu(static_cast<int>(position)));
      continue;
    }
    if (nID == 0) {
      continue;  // a separator
    }
    const UINT state = pMenu->GetMenuState(position, MF_BYPOSITION);
    BOOL enabled = (state & MF_GRAYED) == 0 ? TRUE : FALSE;
    BOOL checked = (state & MF_CHECKED) != 0 ? TRUE : FALSE;
    GetCommandState(nID, enabled, checked);
    // By position: a command that the menu holds twice gets each item's own answer.
    pMenu->EnableMenuItem(position, MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
    pMenu->CheckMenuItem(position, MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
  }
}

// A zero lParam means a menu item or accelerator rather than a control; such a command starts
// enabled, so ids an override does not know still go through.
BOOL CQelDevDlgBase::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (lParam == 0) {
    BOOL enabled = TRUE;
    BOOL checked = FALSE;
    GetCommandState(LOWORD(wParam), enabled, checked);
    if (!enabled) {
      return FALSE;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

// The rect is left unchanged when either window has no widget, so callers set it first.
void CQelDevDlgBase::GetControlRect(RECT& rect, const CWnd* pParent, const CWnd* pControl) {
  const QWidget* parent = pParent != nullptr ? pParent->GetWidget() : nullptr;
  const QWidget* control = pControl != nullptr ? pControl->GetWidget() : nullptr;
  if (parent == nullptr || control == nullptr) {
    return;
  }
  // Mapping through global coordinates lets the control sit at any depth under the parent.
  const QPoint topLeft = parent->mapFromGlobal(control->mapToGlobal(QPoint(0, 0)));
  rect = RECT{topLeft.x(), topLeft.y(), topLeft.x() + control->width(), topLeft.y() + control->height()};
}

QFont CQelDevDlgBase::CreateHeaderFont(const QPainter* pDC, BOOL bBold, BOOL bItalic) {
  QFont font = pDC != nullptr ? pDC->font() : QFont();
  font.setWeight(static_cast<QFont::Weight>(bBold ? kBoldWeight : kRegularWeight));
  font.setItalic(bItalic != FALSE);
  return font;
}

void CQelDevDlgBase::DrawHeaderText(QPainter* pDC, const RECT& rect, const CString& text) {
  if (pDC == nullptr || GetWidget() == nullptr) {
    return;
  }
  // The font is made once, from the first painter's font, and kept until OnDestroy.
  if (!m_headerFont.has_value()) {
    m_headerFont = CreateHeaderFont(pDC, TRUE, FALSE);
  }
  pDC->save();
  pDC->setFont(*m_headerFont);
  pDC->setPen(ToQColor(GetSysColor(COLOR_ACTIVECAPTION)));
  pDC->drawText(ToQRect(rect), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text.ToQString());
  pDC->restore();
}

// The title must already be in m_strHeaderTitle, since its width is measured here and not again.
void CQelDevDlgBase::SetHeaderStatic(CWnd* pHeaderStatic) {
  m_pHeaderStatic = pHeaderStatic;
  PrepareHeaderStatic(pHeaderStatic, m_strHeaderTitle);
}

void CQelDevDlgBase::PrepareHeaderStatic(const CWnd* pHeaderStatic, const CString& title) {
  QWidget* header = pHeaderStatic != nullptr ? pHeaderStatic->GetWidget() : nullptr;
  if (header == nullptr) {
    return;
  }
  QSizePolicy policy = header->sizePolicy();
  // The layout keeps the static's room even while it is hidden.
  policy.setRetainSizeWhenHidden(true);
  header->setSizePolicy(policy);
  // The title is drawn from the static's left to the client's right less twice the static's
  // left offset, which the template's margin gives: the static is one offset wider than the text.
  const QWidget* form = header->parentWidget();
  const int offset = form != nullptr && form->layout() != nullptr ? form->layout()->contentsMargins().left() : 0;
  QFont bold = form != nullptr ? form->font() : header->font();
  bold.setWeight(static_cast<QFont::Weight>(kBoldWeight));
  // For example a bold title 100 pixels wide with a margin of 8 gives a minimum width of 108.
  header->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(title.ToQString()) + offset);
}

void CQelDevDlgBase::OnPaint() {
  QWidget* window = GetWidget();
  if (window == nullptr || m_pHeaderStatic == nullptr || m_pHeaderStatic->GetWidget() == nullptr) {
    return;
  }
  RECT header{0, 0, 0, 0};
  GetControlRect(header, this, m_pHeaderStatic);
  RECT client;
  GetClientRect(&client);
  QPainter painter(window);
  // Every template places its header static at equal left and top offsets: the rule lies as
  // far below the static as the static lies below the top.
  const int ruleY = header.bottom + header.top;
  painter.setPen(ToQColor(GetSysColor(COLOR_WINDOWTEXT)));
  painter.drawLine(0, ruleY, client.right, ruleY);
  // With a client right edge of 240 and a left offset of 8, the text runs from 8 to 224.
  DrawHeaderText(&painter, RECT{header.left, header.top, client.right - 2 * header.left, header.bottom},
                 m_strHeaderTitle);
}

void CQelDevDlgBase::OnDestroy() {
  CDialog::OnDestroy();
  // Dropped so that a dialog created again builds a new font, watcher and bar.
  m_headerFont.reset();
  m_resizeWatcher.reset();
  if (m_pCommandBar != nullptr) {
    m_pCommandBar->DestroyWindow();
  }
}

// Without a delegate a forwarded message returns 0.
LRESULT CQelDevDlgBase::OnForward(WPARAM wParam, LPARAM lParam) {
  return m_pDelegate != nullptr ? m_pDelegate->OnForward(wParam, lParam) : 0;
}
