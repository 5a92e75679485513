/*
 * Builds a dialog with one tab slot per page plus OK, Cancel and Apply buttons whose IDs the
 * constructor binds to the sheet's handlers. DoModal creates it, sizes every slot for the largest
 * page template and runs the modal loop, whose WM_INITDIALOG shows the start page. Pages are
 * created on first show; m_nActive names the shown page, and ShowTab's m_switchingTab keeps
 * programmatic tab switches away from OnTabChanged.
 */
#include "framework/PropertySheet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "framework/ModalLoop.h"
#include "framework/PropertyPage.h"
#include "framework/RoutedDialog.h"
#include "framework/TabStops.h"
#include "framework/WinApp.h"
#include "framework/WindowResources.h"
#include "wince/WideQString.h"

// Every other constructor delegates here, so each sheet has the three button commands bound.
CPropertySheet::CPropertySheet() {
  OnCommand(IDOK, [this] { OnSheetOK(); });
  OnCommand(IDCANCEL, [this] { OnSheetCancel(); });
  OnCommand(ID_APPLY_NOW, [this] { OnSheetApply(); });
}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet() {
  m_strCaption.LoadString(nIDCaption);
  m_pParentWnd = pParentWnd;
  // Only recorded; OnInitDialog falls back to the first page when it is out of range.
  m_psh.nStartPage = iSelectPage;
}

CPropertySheet::CPropertySheet(LPCWSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet() {
  m_strCaption = pszCaption;
  m_pParentWnd = pParentWnd;
  m_psh.nStartPage = iSelectPage;
}

// The pages are usually members of the derived sheet and gone by now: not touched here.
CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::AddPage(CPropertyPage* pPage) {
  // Null and already added pages are ignored, so a page appears once.
  if (pPage == nullptr || GetPageIndex(pPage) >= 0) {
    return;
  }
  m_pages.push_back(pPage);
  pPage->m_pSheet = this;
  // While the sheet runs the page gets its tab at once; before that, BuildWindow makes a slot for
  // each page.
  if (m_tabs != nullptr) {
    AddSlot(*pPage);
  }
}

// A page's place in the tabs: the page, once made, over a strut that keeps the room of the
// largest page (a strut, not a minimum size, which would override what the page needs).
void CPropertySheet::AddSlot(const CPropertyPage& page) {
  auto* slot = new QWidget(m_tabs);  // owned by the tabs
  auto* layout = new QGridLayout(slot);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addItem(new QSpacerItem(m_pageRoom.width(), m_pageRoom.height()), 0, 0);
  m_tabs->addTab(slot, page.GetCaption().ToQString());
  m_slots.push_back(slot);
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
  // Any index out of range, including the -1 of no active page, gives null.
  return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<std::size_t>(nPage)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* pPage) const {
  const auto it = std::find(m_pages.begin(), m_pages.end(), pPage);
  return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(m_nActive); }

BOOL CPropertySheet::SetActivePage(int nPage) {
  if (GetPage(nPage) == nullptr) {
    return FALSE;
  }
  if (m_tabs == nullptr) {
    m_psh.nStartPage = static_cast<UINT>(nPage);
    return TRUE;
  }
  if (nPage == m_nActive) {
    return TRUE;
  }
  // If the shown page refuses to let go, no page changes.
  return LeaveActivePage() && ShowPage(nPage);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }

void CPropertySheet::SetTitle(LPCWSTR lpszText, UINT /*nStyle*/) {
  m_strCaption = lpszText;
  if (GetWidget() != nullptr) {
    SetWindowText(m_strCaption);
  }
}

QDialog* CPropertySheet::GetDialog() const { return qobject_cast<QDialog*>(GetWidget()); }

QWidget* CPropertySheet::BuildWindow(QWidget* parent) {
  auto* dialog = new qel::RoutedDialog(parent);  // owned by this wrapper once created
  dialog->setWindowTitle(m_strCaption.ToQString());
  auto* layout = new QVBoxLayout(dialog);
  m_tabs = new QTabWidget(dialog);
  // Every tab whole and in sight: the sheet is as wide as its tabs.
  m_tabs->setUsesScrollButtons(false);
  m_tabs->setElideMode(Qt::ElideNone);
  layout->addWidget(m_tabs, 1);
  // Rebuilt for each run, since the slots of an earlier run went with its window.
  m_slots.clear();
  for (const CPropertyPage* page : m_pages) {
    AddSlot(*page);
  }
  auto* buttons = new QHBoxLayout;
  layout->addLayout(buttons);
  buttons->addStretch(1);
  auto addButton = [&](const char16_t* text, int nID) {
    auto* button = new QPushButton(qel::WideToQString(text), dialog);
    // The ID is the one the constructor's OnCommand handler is bound to.
    qel::SetControlId(button, nID);
    buttons->addWidget(button);
    return button;
  };
  addButton(u"OK", IDOK)->setDefault(true);
  addButton(u"Annuler", IDCANCEL);
  m_applyButton = nullptr;
  if ((m_psh.dwFlags & PSH_NOAPPLYNOW) == 0) {
    m_applyButton = addButton(u"Appliquer", ID_APPLY_NOW);
    m_applyButton->setEnabled(false);
  }
  return dialog;
}

INT_PTR CPropertySheet::DoModal() {
  // A sheet that is already open cannot be run again.
  if (GetWidget() != nullptr) {
    return -1;
  }
  m_bEnded = false;
  m_nModalResult = -1;
  m_nActive = -1;
  // Each run starts pages as never activated and unmodified, so a sheet can be shown more than
  // once.
  for (CPropertyPage* page : m_pages) {
    page->m_pSheet = this;
    page->m_bFirstSetActive = TRUE;
    page->m_bModified = FALSE;
  }
  QWidget* owner = GetSafeOwnerWidget(m_pParentWnd);
  CREATESTRUCT cs;
  cs.lpszClass = u"PropertySheet";
  if (!CreateFromWidget(BuildWindow(owner), cs, FromWidget(owner), 0)) {
    m_tabs = nullptr;
    return -1;
  }
  RouteControlCommands(GetWidget());
  ReserveRoomForPages();
  // Connected only now, so tab changes made while the tabs were built never reach OnTabChanged.
  QObject::connect(m_tabs, &QTabWidget::currentChanged, m_tabs, [this](int nPage) { OnTabChanged(nPage); });
  // The loop's WM_INITDIALOG reaches OnInitDialog through OnWndMsg, which shows the start page.
  qel::RunModalLoop(*this, m_bEnded, m_nModalResult);
  const INT_PTR result = m_nModalResult;
  DestroyWindow();  // the sheet hears WM_DESTROY while its active page is still known
  m_nActive = -1;
  m_tabs = nullptr;
  m_applyButton = nullptr;
  m_slots.clear();
  return result;
}

// The pages are made when first shown; their templates, laid out beforehand, tell the room the
// largest one takes, so the sheet has its size whichever page it opens on.
void CPropertySheet::ReserveRoomForPages() {
  for (const CPropertyPage* page : m_pages) {
    QWidget probe;
    // Each template is laid out in a throwaway widget; width and height grow independently, so
    // templates of 300x200 and 250x260 reserve 300x260.
    if (qel::WindowResources::BuildDialog(page->GetTemplateID(), &probe)) {
      m_pageRoom = m_pageRoom.expandedTo(probe.sizeHint());
    }
  }
  for (QWidget* slot : m_slots) {
    QLayout* layout = slot->layout();
    for (int i = 0; i < layout->count(); ++i) {
      if (QSpacerItem* strut = layout->itemAt(i)->spacerItem()) {
        strut->changeSize(m_pageRoom.width(), m_pageRoom.height());
      }
    }
    layout->invalidate();
  }
}

BOOL CPropertySheet::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // The sheet derives from CWnd, not CDialog, so WM_INITDIALOG is dispatched to OnInitDialog here
  // and its answer becomes the message's result.
  if (message == WM_INITDIALOG) {
    *pResult = OnInitDialog();
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

BOOL CPropertySheet::OnInitDialog() {
  if (m_pages.empty()) {
    return TRUE;
  }
  // With 3 pages, a start page of 5 opens page 0.
  const int start = m_psh.nStartPage < m_pages.size() ? static_cast<int>(m_psh.nStartPage) : 0;
  ShowPage(start);
  return TRUE;
}

// Closing the window runs the Cancel path, with its OnQueryCancel and OnReset.
void CPropertySheet::OnClose() { OnCmdMsg(IDCANCEL, CN_COMMAND, nullptr); }

void CPropertySheet::EndDialog(int nEndID) {
  // Set before done so RunModalLoop keeps nEndID rather than the exec result; the qualified call
  // reaches QDialog's own done.
  m_nModalResult = nEndID;
  m_bEnded = true;
  if (QDialog* dialog = GetDialog()) {
    dialog->QDialog::done(nEndID);
  }
}

BOOL CPropertySheet::PressButton(int nButton) {
  // Each button goes through the same command handler as its click; any other value does nothing.
  switch (nButton) {
    case PSBTN_OK:
      return OnCmdMsg(IDOK, CN_COMMAND, nullptr);
    case PSBTN_CANCEL:
      return OnCmdMsg(IDCANCEL, CN_COMMAND, nullptr);
    case PSBTN_APPLYNOW:
      return OnCmdMsg(ID_APPLY_NOW, CN_COMMAND, nullptr);
    default:
      return FALSE;
  }
}

bool CPropertySheet::LeaveActivePage() {
  CPropertyPage* active = GetActivePage();
  return active == nullptr || active->OnKillActive();
}

bool CPropertySheet::ShowPage(int nPage) {
  CPropertyPage* page = GetPage(nPage);
  if (page == nullptr || m_tabs == nullptr) {
    return false;
  }
  if (page->GetSafeHwnd() == nullptr) {
    if (!page->CreatePage(m_slots[static_cast<std::size_t>(nPage)])) {
      return false;
    }
    // The caption may have come from the template only now, when the page was built.
    m_tabs->setTabText(nPage, page->GetCaption().ToQString());
    // Tab order is recomputed over the whole sheet to include the new page's controls.
    qel::TabStops::Order(GetWidget());
  }
  m_nActive = nPage;
  ShowTab(nPage);
  page->OnSetActive();
  if (!m_tabs->tabBar()->hasFocus() && !qel::TabStops::FocusFirstField(m_slots[static_cast<std::size_t>(nPage)])) {
    // Unless the user goes through the tabs with the keys, the page opens on its first field;
    // a page without any, on the sheet's first button.
    qel::TabStops::FocusFirstField(GetWidget());
  }
  return true;
}

void CPropertySheet::ShowTab(int nPage) {
  if (m_tabs == nullptr) {
    return;
  }
  // The flag makes OnTabChanged ignore the currentChanged that setCurrentIndex emits.
  m_switchingTab = true;
  m_tabs->setCurrentIndex(nPage);
  m_switchingTab = false;
}

void CPropertySheet::OnTabChanged(int nPage) {
  if (m_switchingTab || nPage < 0 || nPage == m_nActive) {
    return;
  }
  if (!LeaveActivePage() || !ShowPage(nPage)) {
    ShowTab(m_nActive);  // the page the user left keeps the sheet
  }
}

bool CPropertySheet::ApplyPages() {
  // Applying stops at the first refusal: pages before it stay applied, those after it are not
  // applied.
  for (std::size_t i = 0; i < m_pages.size(); ++i) {
    CPropertyPage* page = m_pages[i];
    if (page->GetSafeHwnd() == nullptr) {
      continue;  // never shown: nothing to write
    }
    if (!page->OnApply()) {
      // The refusing page is shown as it is, its entries untouched.
      m_nActive = static_cast<int>(i);
      ShowTab(m_nActive);
      return false;
    }
    // Cleared per applied page; the closing OnPageModified then disables Apply.
    page->m_bModified = FALSE;
  }
  OnPageModified();
  return true;
}

void CPropertySheet::OnSheetOK() {
  if (!LeaveActivePage() || !ApplyPages()) {
    return;
  }
  EndDialog(IDOK);
}

void CPropertySheet::OnSheetCancel() {
  // Only the shown page is asked whether the sheet may be cancelled.
  CPropertyPage* active = GetActivePage();
  if (active != nullptr && !active->OnQueryCancel()) {
    return;
  }
  for (CPropertyPage* page : m_pages) {
    if (page->GetSafeHwnd() != nullptr) {
      page->OnReset();
    }
  }
  EndDialog(IDCANCEL);
}

void CPropertySheet::OnSheetApply() {
  if (LeaveActivePage()) {
    ApplyPages();
  }
}

void CPropertySheet::OnPageModified() {
  if (m_applyButton == nullptr) {
    return;
  }
  const bool anyModified =
      std::any_of(m_pages.begin(), m_pages.end(), [](const CPropertyPage* page) { return page->IsModified(); });
  m_applyButton->setEnabled(anyModified);
}
