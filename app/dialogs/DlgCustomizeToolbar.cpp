#include "app/dialogs/DlgCustomizeToolbar.h"

#include "QelCommon/QelUtilLean.h"
#include "app/ToolbarBitmaps.h"
#include "app/ToolbarButtonArray.h"
#include "app/dialogs/ChooserLayout.h"
#include "app/dialogs/DialogTemplate.h"
#include "framework/DataExchange.h"
#include "ui_DlgCustomizeToolbar.h"

namespace {

constexpr UINT kHeaderTitle = 107;      // "Personnaliser la barre d'outils"
constexpr UINT kColumnCaption = 65034;  // "Colonnes"
constexpr int kList = 1035;
constexpr int kHeaderStatic = 1039;

constexpr UINT kToolbarBitmap = 2060;
constexpr UINT kToolbarBitmapHighDpi = 2064;
constexpr int kImageSize = 16;
constexpr int kImageSizeHighDpi = 32;

}  // namespace

CDlgCustomizeToolbar::CDlgCustomizeToolbar(CToolbarButtonArray* buttons, CQelDevSettings* settings, CWnd* parent)
    : CQelDevDlgBase(IDD, nullptr, settings, parent), m_pButtons(buttons) {
  qel::RegisterDialogTemplate<Ui::DlgCustomizeToolbar>(IDD);
  m_strHeaderTitle.LoadString(kHeaderTitle);
}

void CDlgCustomizeToolbar::DoDataExchange(CDataExchange* pDX) {
  CQelDevDlgBase::DoDataExchange(pDX);
  DDX_Control(pDX, kList, m_list);
  DDX_Control(pDX, kHeaderStatic, m_headerStatic);
}

BOOL CDlgCustomizeToolbar::OnInitDialog() {
  CQelDevDlgBase::OnInitDialog();
  SetHeaderStatic(&m_headerStatic);
  LoadImages();
  qel::PrepareChooserList(m_list, LVS_EX_SUBITEMIMAGES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT, kColumnCaption);
  FillList();
  qel::FitChooserColumn(m_list);
  RECT client{};
  GetClientRect(&client);
  ResizeControls(client.right - client.left, client.bottom - client.top);
  return TRUE;
}

void CDlgCustomizeToolbar::LoadImages() {
  const bool highDpi = IsHighDpi();
  m_list.SetImageList(qel::ToolbarBitmaps::Load(highDpi ? kToolbarBitmapHighDpi : kToolbarBitmap), LVSIL_SMALL,
                      highDpi ? kImageSizeHighDpi : kImageSize);
}

void CDlgCustomizeToolbar::FillList() {
  if (m_pButtons == nullptr) {
    return;
  }
  for (int index = 0; index < m_pButtons->GetSize(); ++index) {
    CToolbarButton* button = m_pButtons->GetAt(index);
    if (button == nullptr) {
      continue;
    }
    // A label doubles its ampersand for the menus; the list shows it once.
    CString label(button->GetLabel().GetBuffer());
    label.Replace(u"&&", u"&");
    const int row = m_list.InsertItem(m_list.GetItemCount(), label, button->GetBitmapIndex());
    m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(button));
    m_list.SetCheck(row, button->IsVisible() ? TRUE : FALSE);
  }
}

void CDlgCustomizeToolbar::OnOK() {
  if (m_pButtons != nullptr && m_pButtons->GetSize() > 0) {
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
      auto* button = reinterpret_cast<CToolbarButton*>(m_list.GetItemData(row));
      if (button != nullptr) {
        button->SetVisible(m_list.GetCheck(row) != FALSE);
      }
    }
  }
  CQelDevDlgBase::OnOK();
}

void CDlgCustomizeToolbar::ResizeControls(int cx, int cy) { qel::LayoutChooser(*this, m_list, nullptr, cx, cy); }
