/*
 * Builds and runs the main frame. OnCreate detects the screen and toolbar style, fills the button
 * model from kButtons and lays the stored button visibility over it, then builds the toolbar
 * through RebuildToolbar. RebuildToolbar takes its bitmap set from ChooseToolbarBitmaps. The
 * window's placement is read from the registry on creation and written back on destroy. WindowProc
 * hands system setting changes and the messages from other processes to the document, to open
 * dialogs or to the view, and always passes the message on to CFrameWnd. The format dialogs store
 * their result in the settings and then send views kHintFormatsChanged.
 */
#include "app/QelDevMainWnd.h"

#include <QToolBar>

#include <vector>

#include "QelCommon/LogSite.h"
#include "QelCommon/QelUtilLean.h"
#include "QelCommon/RegistryKey.h"
#include "app/MethodTrace.h"
#include "app/ProjectsIndexAhead.h"
#include "app/QelDevDoc.h"
#include "app/QelDevSettings.h"
#include "app/ResourceText.h"
#include "app/toolbar/ToolbarBitmaps.h"
#include "app/toolbar/ToolbarButtonArray.h"
#include "app/dialogs/DlgAbout.h"
#include "app/dialogs/DlgCustomizeToolbar.h"
#include "app/dialogs/DlgDateFormat.h"
#include "app/dialogs/DlgDurationFormat.h"
#include "app/dialogs/DlgTimeFormat.h"
#include "framework/CommandBar.h"
#include "framework/PublishedWindow.h"
#include "framework/View.h"
#include "framework/WindowFunctions.h"
#include "framework/WindowPlacement.h"
#include "framework/core/MessageBox.h"

namespace {

// command is the button's command id. shown is its visibility before LoadVisibility reads the
// stored one. label is the id the button model keeps as its label. image is the index into the
// toolbar bitmap, or -1 for no image.
struct ButtonEntry {
  UINT command;
  bool shown;
  UINT label;
  int image;
};

// The toolbar's buttons and separators in their fixed order; toolbar 2060 lists the same.
constexpr ButtonEntry kButtons[] = {
    {32788, true, 65013, 0},  {32885, true, 111, -1},   {32777, true, 65037, 1},  {32778, true, 65038, 2},
    {32779, true, 65039, 3},  {32886, true, 111, -1},   {32868, false, 112, 4},   {32869, false, 113, 5},
    {32870, false, 114, 6},   {32783, true, 65040, 7},  {32887, true, 111, -1},   {32780, true, 65041, 8},
    {32781, true, 65042, 9},  {32888, true, 111, -1},   {32815, false, 65036, 10}, {32867, false, 115, 11},
    {32874, false, 116, 12},  {32801, true, 65043, 13}, {32793, false, 117, 14},  {32794, true, 65045, 15},
    {32889, false, 111, -1},  {1095, false, 104, 16},   {1096, false, 105, 17},   {1097, false, 106, 18},
};

constexpr UINT kIdHelpText = 65064;
constexpr UINT kIdProductName = 65014;
constexpr COLORREF kNormalMaskColor = 0xC0C0C0;
constexpr COLORREF kDarkMaskColor = 0;

}  // namespace

// The disabled bitmap is always the one after the normal one, and largeIcons counts only on a
// high-DPI screen. Example: high DPI, large icons, dark gives 2068 + 2 = 2070 and 2071, size 48
// and mask 0. Plain and light gives 2060 and 2061, size 16 and mask 0xC0C0C0.
CQelDevMainWnd::ToolbarBitmaps CQelDevMainWnd::ChooseToolbarBitmaps(bool highDpi, bool largeIcons, bool dark) {
  UINT normal = 2060;
  int size = 16;
  if (highDpi) {
    normal = largeIcons ? 2068 : 2064;
    size = largeIcons ? 48 : 32;
  }
  if (dark) {
    normal += 2;
  }
  return ToolbarBitmaps{kIdToolbar, normal, normal + 1, dark ? kDarkMaskColor : kNormalMaskColor, size};
}

// Only binds the frame's five commands; menu and toolbar are built in OnCreate.
CQelDevMainWnd::CQelDevMainWnd(CQelDevSettings* settings, const CString& windowClassName)
    : m_buttons(std::make_unique<CToolbarButtonArray>()), m_settings(settings), m_className(windowClassName) {
  OnCommand(kIdDateFormat, &CQelDevMainWnd::OnDateFormat);
  OnCommand(kIdTimeFormat, &CQelDevMainWnd::OnTimeFormat);
  OnCommand(kIdDurationFormat, &CQelDevMainWnd::OnDurationFormat);
  OnCommand(kIdHelpTopics, &CQelDevMainWnd::OnHelpTopics);
  OnCommand(kIdCustomizeToolbar, &CQelDevMainWnd::OnCustomizeToolbar);
}

// Releases the button model before the toolbar, the reverse of the member order, which would
// destroy m_toolbar first.
CQelDevMainWnd::~CQelDevMainWnd() {
  m_buttons.reset();
  m_toolbar.reset();
}

BOOL CQelDevMainWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!m_className.IsEmpty()) {
    cs.lpszClass = m_className;
  }
  return CFrameWnd::PreCreateWindow(cs);
}

int CQelDevMainWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CFrameWnd::OnCreate(lpCreateStruct) == -1) {
    return -1;
  }
  // Detected before the toolbar is built, because RebuildToolbar chooses its bitmaps from
  // IsHighDpi and UseDarkToolbarStyle.
  DetectHighDpi(m_hWnd);
  DetectDarkToolbar();
  // Filled first so that LoadVisibility below replaces the table's shown flags with the stored
  // ones.
  FillButtonModel();
  m_toolbarKey = kToolbarKey;
  // A menu that cannot be loaded or set fails the window's creation.
  if (!m_menuBar.LoadMenu(kIdMenu) || !SetMenu(&m_menuBar)) {
    return -1;
  }
  m_bottomBars.Init(this);
  m_buttons->LoadVisibility(m_toolbarKey.GetBuffer());
  RebuildToolbar(FALSE);
  // The default size holds until Restore applies a placement stored at the last close.
  GetWidget()->resize(kInitialWidth, kInitialHeight);
  const CStringLean placement = CRegistryKey(HKEY_CURRENT_USER, kPlacementKey, false, true).ReadString(kPlacementValue);
  qel::WindowPlacement::Restore(*GetWidget(), QString::fromUtf16(placement.GetBuffer()));  // none at first
  qel::PublishedWindow::AllowMessages(GetWidget(), {kMsgFavoritesChanged, kMsgActivitiesChanged, kMsgTypesChanged});
  if (m_settings != nullptr) {
    CStringLean separator;
    m_settings->GetLongNameSeparator(separator);
    // The projects are asked for once the window has painted: the start may still read them now.
    const CQelDevSettings& settings = *m_settings;
    // The lambda keeps a reference to the settings, which must outlive the frame; OnDestroy
    // releases the index before the window goes.
    m_projectsIndexAhead = std::make_unique<CProjectsIndexAhead>(
        *GetWidget(), [&settings]() -> const CQelTypeListLean& { return *settings.GetProjects(); }, separator);
  }
  return 0;
}

void CQelDevMainWnd::OnDestroy() {
  // The index goes before the base destroy, while the widget it was built on still exists.
  m_projectsIndexAhead.reset();
  CFrameWnd::OnDestroy();
  if (const QWidget* window = GetWidget()) {
    CRegistryKey(HKEY_CURRENT_USER, kPlacementKey, true, false)
        .WriteString(kPlacementValue, CStringLean(qel::WindowPlacement::Save(*window).toStdU16String().c_str()));
  }
}

void CQelDevMainWnd::FillButtonModel() {
  // Emptied first, so a second fill does not double the buttons.
  m_buttons->RemoveAll();
  for (const ButtonEntry& entry : kButtons) {
    m_buttons->Add(new CToolbarButton(entry.command, entry.shown, entry.label, entry.image));  // the array owns it
  }
}

void CQelDevMainWnd::RebuildToolbar(BOOL refresh) {
  // The old bar leaves slot 0 of the bottom stack and is destroyed before its replacement is made.
  if (m_toolbar != nullptr) {
    m_bottomBars.RemoveBar(0);
    m_toolbar->DestroyWindow();
    m_toolbar.reset();
  }
  const bool largeIcons = m_settings != nullptr && m_settings->GetUseLargeIcons();
  m_bitmaps = ChooseToolbarBitmaps(IsHighDpi(), largeIcons, UseDarkToolbarStyle());

  m_toolbar = std::make_unique<CCommandBar>();
  if (!m_toolbar->Create(this, AFX_IDW_TOOLBAR, WS_CHILD)) {
    // A bar that cannot be created leaves the frame without a toolbar; CheckToolbarButton then
    // does nothing.
    m_toolbar.reset();
    return;
  }
  m_toolbar->ShowWindow(SW_HIDE);
  m_toolbar->LoadToolBar(m_bitmaps.toolbarId);
  m_toolbar->GetToolBar()->setIconSize(QSize(m_bitmaps.imageSize, m_bitmaps.imageSize));
  const int mode = m_settings != nullptr ? m_settings->GetAdjustMode() : CQelDevSettings::kAdjustPrevious;
  // The mode 0, 1 or 2 is added to kIdAdjustPrevious, so mode 2 checks 1097, kIdAdjustNone;
  // without settings, the kAdjustPrevious button is checked.
  CheckToolbarButton(kIdAdjustPrevious + static_cast<UINT>(mode), TRUE);

  qel::ToolbarBitmaps::PaintBarFor(m_bitmaps.normalBitmap, m_toolbar->GetToolBar());
  m_toolbar->SetImageList(qel::ToolbarBitmaps::Load(m_bitmaps.normalBitmap));
  m_toolbar->SetDisabledImageList(qel::ToolbarBitmaps::Load(m_bitmaps.disabledBitmap));
  std::vector<CString> labels;
  for (LPCWSTR label : m_buttons->GetLabelTable()) {
    labels.emplace_back(label);
  }
  m_toolbar->SetToolTips(labels);

  m_bottomBars.AddBar(m_toolbar.get(), m_bitmaps.imageSize);
  // The button model's visibility is applied only after the bar is in the stack.
  m_buttons->ApplyToCommandBar(m_toolbar.get());
  if (refresh) {
    CDlgAbout about(m_settings, TRUE);
    about.DoModal();
  }
}

void CQelDevMainWnd::CheckToolbarButton(UINT commandId, BOOL checked) {
  if (m_toolbar == nullptr) {
    return;
  }
  // A state of -1 means the bar has no button for the command.
  const int state = m_toolbar->GetState(commandId);
  if (state == -1) {
    return;
  }
  // Adding or subtracting TBSTATE_CHECKED happens only when the bit disagrees with the wish, so it
  // sets or clears that one bit without a carry into the others.
  const bool isChecked = (state & TBSTATE_CHECKED) != 0;
  if (checked && !isChecked) {
    m_toolbar->SetState(commandId, static_cast<UINT>(state + TBSTATE_CHECKED));
  } else if (!checked && isChecked) {
    m_toolbar->SetState(commandId, static_cast<UINT>(state - TBSTATE_CHECKED));
  }
}

void CQelDevMainWnd::OnUpdateFrameTitle(BOOL /*bAddToTitle*/) { SetWindowText(kCaption); }

// Null when there is no active document or it is not a CQelDevDoc.
CQelDevDoc* CQelDevMainWnd::GetQelDevDocument() { return dynamic_cast<CQelDevDoc*>(GetActiveDocument()); }

LRESULT CQelDevMainWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTINGCHANGE:
      // The bottom bars hear of the change before the views get kHintSystemSettingsChanged.
      m_bottomBars.OnSettingChange(wParam, lParam);
      if (CDocument* document = GetActiveDocument()) {
        document->UpdateAllViews(nullptr, CQelDevDoc::kHintSystemSettingsChanged);
      }
      break;
    case kMsgFavoritesChanged:
      OnFavoritesChanged(wParam, lParam);
      break;
    case kMsgActivitiesChanged:
    case kMsgTypesChanged:
      NotifyView(message);
      break;
    default:
      break;
  }
  return CFrameWnd::WindowProc(message, wParam, lParam);
}

// The favourites are marked for reading again before the favourites dialog next opens, whatever
// window is active, so that no change is lost while a dialog or sheet is open or another
// program is in front. When one of the program's dialogs is active it gets the message too: the
// favourites dialog reads them at once.
void CQelDevMainWnd::OnFavoritesChanged(WPARAM /*wParam*/, LPARAM /*lParam*/) {
  qel::MethodTrace trace("CQelDevMainWnd::WindowProc");
  if (CQelDevDoc* document = GetQelDevDocument()) {
    document->m_favoritesStale = TRUE;
  }
  const HWND active = ::GetActiveWindow();
  // Nothing is posted when no window or the frame itself is active.
  if (active == nullptr || active == m_hWnd) {
    return;
  }
  // Posts only when the frame is an ancestor of the active window, that is, when one of the
  // program's dialogs is active.
  for (HWND window = ::GetParent(active); window != nullptr; window = ::GetParent(window)) {
    if (window == m_hWnd) {
      ::PostMessageW(active, kMsgFavoritesChanged, 0, 0);
      return;
    }
  }
}

// Posted, so that the reload runs after the sender's message has returned.
void CQelDevMainWnd::NotifyView(UINT message) {
  qel::MethodTrace trace("CQelDevMainWnd::WindowProc");
  // Without an active view the message is dropped.
  if (CView* view = GetActiveView()) {
    QEL_LOG_SITE("CQelDevMainWnd::WindowProc", kLogVerbose).Write(u"Notifying view");
    view->PostMessage(message, 0, 0);
  }
}

// Cancelling, or having no settings, changes nothing. The date also shows in the day views' title,
// so they are refreshed beyond kHintFormatsChanged.
void CQelDevMainWnd::OnDateFormat() {
  if (m_settings == nullptr) {
    return;
  }
  CDlgDateFormat dialog(m_settings->GetDateFormat(), m_settings, this);
  if (dialog.DoModal() != IDOK) {
    return;
  }
  m_settings->SetDateFormat(dialog.GetFormat());
  if (CQelDevDoc* document = GetQelDevDocument()) {
    document->UpdateAllViews(nullptr, CQelDevDoc::kHintFormatsChanged);
    document->RefreshDayViews();
    OnUpdateFrameTitle(TRUE);
  }
}

void CQelDevMainWnd::OnTimeFormat() {
  if (m_settings == nullptr) {
    return;
  }
  CDlgTimeFormat dialog(m_settings->GetTimeFormat(), m_settings, this);
  if (dialog.DoModal() != IDOK) {
    return;
  }
  m_settings->SetTimeFormat(dialog.GetFormat());
  // Times only change cell text, so the format hint alone is sent.
  if (CDocument* document = GetActiveDocument()) {
    document->UpdateAllViews(nullptr, CQelDevDoc::kHintFormatsChanged);
  }
}

void CQelDevMainWnd::OnDurationFormat() {
  if (m_settings == nullptr) {
    return;
  }
  CDlgDurationFormat dialog(m_settings->GetDurationFormat(), m_settings, this);
  if (dialog.DoModal() != IDOK) {
    return;
  }
  m_settings->SetDurationFormat(dialog.GetFlags());
  if (CDocument* document = GetActiveDocument()) {
    document->UpdateAllViews(nullptr, CQelDevDoc::kHintFormatsChanged);
  }
}

void CQelDevMainWnd::OnHelpTopics() {
  // Shows the help text in a plain box titled with the product name.
  MessageBoxW(m_hWnd, qel::LoadText(kIdHelpText), qel::LoadText(kIdProductName), MB_OK | MB_ICONINFORMATION);
}

void CQelDevMainWnd::OnCustomizeToolbar() {
  // The dialog works on the button model itself. On OK the model is applied to the present bar and
  // its visibility is saved under the toolbar key.
  CDlgCustomizeToolbar dialog(m_buttons.get(), m_settings, this);
  if (dialog.DoModal() != IDOK) {
    return;
  }
  m_buttons->ApplyToCommandBar(m_toolbar.get());
  m_buttons->SaveVisibility(m_toolbarKey.GetBuffer());
}
