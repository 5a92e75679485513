/*
 * Fills the base chooser's list with one row per button of the model, and each row carries a
 * pointer to its button. On OK each row's tick is written back into that button's visible flag
 * through the pointer, so the order of the rows plays no part.
 */
#include "app/dialogs/DlgCustomizeToolbar.h"

#include "QelCommon/QelUtilLean.h"
#include "app/toolbar/ToolbarBitmaps.h"
#include "app/toolbar/ToolbarButtonArray.h"
#include "app/dialogs/DialogTemplate.h"
#include "ui_DlgCustomizeToolbar.h"

namespace {

constexpr UINT kHeaderTitle = 107;      // "Personnaliser la barre d'outils"
constexpr UINT kToolbarBitmap = 2060;
constexpr UINT kToolbarBitmapHighDpi = 2064;
constexpr int kImageSize = 16;
constexpr int kImageSizeHighDpi = 32;

}  // namespace

CDlgCustomizeToolbar::CDlgCustomizeToolbar(CToolbarButtonArray* buttons, CQelDevSettings* settings, CWnd* parent)
    : CDlgChooserBase(IDD, kHeaderTitle, LVS_EX_SUBITEMIMAGES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
                      settings, parent),
      m_pButtons(buttons) {
  qel::RegisterDialogTemplate<Ui::DlgCustomizeToolbar>(IDD);
}

void CDlgCustomizeToolbar::PrepareList() {
  const bool highDpi = IsHighDpi();
  // Bitmap and image size go together: the high-resolution bitmap with 32-pixel images, the other
  // with 16.
  m_list.SetImageList(qel::ToolbarBitmaps::Load(highDpi ? kToolbarBitmapHighDpi : kToolbarBitmap), LVSIL_SMALL,
                      highDpi ? kImageSizeHighDpi : kImageSize);
}

void CDlgCustomizeToolbar::FillList() {
  if (m_pButtons == nullptr) {
    return;
  }
  for (int index = 0; index < m_pButtons->GetSize(); ++index) {
    CToolbarButton* button = m_pButtons->GetAt(index);
    // Null entries get no row, so row numbers need not match the model's indices.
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
  // An empty or absent model is left as it is; the base OnOK closes the dialog either way.
  if (m_pButtons != nullptr && m_pButtons->GetSize() > 0) {
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
      auto* button = reinterpret_cast<CToolbarButton*>(m_list.GetItemData(row));
      if (button != nullptr) {
        button->SetVisible(m_list.GetCheck(row) != FALSE);
      }
    }
  }
  CDlgChooserBase::OnOK();
}
