#include "app/dialogs/DlgChooseColumns.h"

#include <vector>

#include "app/ListColumnArray.h"
#include "app/dialogs/ChooserLayout.h"
#include "app/dialogs/DialogTemplate.h"
#include "framework/DataExchange.h"
#include "ui_DlgChooseColumns.h"

namespace {

constexpr UINT kHeaderTitle = 65033;  // "Choix des colonnes"
constexpr UINT kColumnCaption = 65034;  // "Colonnes"
constexpr int kSpin = 1038;
constexpr int kList = 1035;
constexpr int kHeaderStatic = 1039;

}  // namespace

CDlgChooseColumns::CDlgChooseColumns(CListColumnArray* columns, CQelDevSettings* settings, CWnd* parent)
    : CQelDevDlgBase(IDD, nullptr, settings, parent), m_pColumns(columns) {
  qel::RegisterDialogTemplate<Ui::DlgChooseColumns>(IDD);
  m_strHeaderTitle.LoadString(kHeaderTitle);
  OnMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) {
    return lParam != 0 ? OnNotify(*reinterpret_cast<const NMHDR*>(lParam)) : 0;
  });
}

void CDlgChooseColumns::DoDataExchange(CDataExchange* pDX) {
  CQelDevDlgBase::DoDataExchange(pDX);
  DDX_Control(pDX, kSpin, m_spin);
  DDX_Control(pDX, kList, m_list);
  DDX_Control(pDX, kHeaderStatic, m_headerStatic);
}

BOOL CDlgChooseColumns::OnInitDialog() {
  CQelDevDlgBase::OnInitDialog();
  SetHeaderStatic(&m_headerStatic);
  qel::PrepareChooserList(m_list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT, kColumnCaption);
  FillList();
  qel::FitChooserColumn(m_list);
  RECT client{};
  GetClientRect(&client);
  ResizeControls(client.right - client.left, client.bottom - client.top);
  return TRUE;
}

void CDlgChooseColumns::FillList() {
  if (m_pColumns == nullptr) {
    return;
  }
  for (int index = 0; index < m_pColumns->GetSize(); ++index) {
    CListColumn* column = m_pColumns->GetAt(index);
    if (column == nullptr || column->IsFixed()) {
      continue;
    }
    const int row = m_list.InsertItem(m_list.GetItemCount(), column->GetCaption().GetBuffer());
    m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(column));
    m_list.SetCheck(row, column->IsShown() ? TRUE : FALSE);
  }
}

LRESULT CDlgChooseColumns::OnNotify(const NMHDR& header) {
  if (header.idFrom == static_cast<UINT_PTR>(kSpin) && header.code == UDN_DELTAPOS) {
    MoveSelectedRow(reinterpret_cast<const NMUPDOWN&>(header).iDelta);
  }
  return 0;
}

void CDlgChooseColumns::MoveSelectedRow(int delta) {
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0 || delta == 0) {
    return;
  }
  const int target = delta < 0 ? row - 1 : row + 1;
  if (target < 0 || target >= m_list.GetItemCount()) {
    return;
  }
  const CString caption = m_list.GetItemText(row, 0);
  const DWORD_PTR data = m_list.GetItemData(row);
  const BOOL ticked = m_list.GetCheck(row);
  m_list.DeleteItem(row);
  const int moved = m_list.InsertItem(target, caption);
  m_list.SetItemData(moved, data);
  m_list.SetCheck(moved, ticked);
  m_list.SetItemState(moved, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.EnsureVisible(moved, FALSE);
}

void CDlgChooseColumns::OnOK() {
  if (m_pColumns == nullptr || m_pColumns->GetSize() == 0) {
    CQelDevDlgBase::OnOK();
    return;
  }
  // The slots of the columns the list offers, in the set's order; fixed columns keep theirs.
  std::vector<int> offeredSlots;
  for (int index = 0; index < m_pColumns->GetSize(); ++index) {
    const CListColumn* column = m_pColumns->GetAt(index);
    if (column != nullptr && !column->IsFixed()) {
      offeredSlots.push_back(index);
    }
  }
  const int rows = m_list.GetItemCount();
  if (rows == static_cast<int>(offeredSlots.size())) {
    for (int row = 0; row < rows; ++row) {
      auto* column = reinterpret_cast<CListColumn*>(m_list.GetItemData(row));
      column->SetShown(m_list.GetCheck(row) != FALSE);
      m_pColumns->SetAt(offeredSlots[static_cast<size_t>(row)], column);
    }
  }
  CQelDevDlgBase::OnOK();
}

void CDlgChooseColumns::ResizeControls(int cx, int cy) {
  qel::LayoutChooser(*this, m_list, &m_spin, cx, cy);
}
