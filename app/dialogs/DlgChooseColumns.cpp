/*
 * Lets the user choose which non-fixed columns of a column set are shown, and in what order.
 * FillList adds one row per non-fixed column with its caption, keeps the column pointer as the
 * row's data and shows its shown state as the check mark. The spin button's notifications move the
 * selected row one place up or down. OnOK writes the check marks back and puts the columns into
 * the set's non-fixed slots in row order.
 */
#include "app/dialogs/DlgChooseColumns.h"

#include <vector>

#include "app/controls/ListColumnArray.h"
#include "app/dialogs/DialogTemplate.h"
#include "framework/DataExchange.h"
#include "ui_DlgChooseColumns.h"

namespace {

constexpr UINT kHeaderTitle = 65033;  // "Choix des colonnes"
constexpr int kSpin = 1038;

}  // namespace

CDlgChooseColumns::CDlgChooseColumns(CListColumnArray* columns, CQelDevSettings* settings, CWnd* parent)
    : CDlgChooserBase(IDD, kHeaderTitle, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT, settings, parent),
      m_pColumns(columns) {
  qel::RegisterDialogTemplate<Ui::DlgChooseColumns>(IDD);
  OnMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) {
    // A null notification pointer is answered with 0 and never read.
    return lParam != 0 ? OnNotify(*reinterpret_cast<const NMHDR*>(lParam)) : 0;
  });
}

void CDlgChooseColumns::DoDataExchange(CDataExchange* pDX) {
  CDlgChooserBase::DoDataExchange(pDX);
  DDX_Control(pDX, kSpin, m_spin);
}

void CDlgChooseColumns::FillList() {
  if (m_pColumns == nullptr) {
    return;
  }
  for (int index = 0; index < m_pColumns->GetSize(); ++index) {
    CListColumn* column = m_pColumns->GetAt(index);
    // Null and fixed columns get no row, so the list can have fewer rows than the set has columns.
    if (column == nullptr || column->IsFixed()) {
      continue;
    }
    // Each row is appended at the end, so the rows follow the set's order.
    const int row = m_list.InsertItem(m_list.GetItemCount(), column->GetCaption().GetBuffer());
    m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(column));
    m_list.SetCheck(row, column->IsShown() ? TRUE : FALSE);
  }
}

LRESULT CDlgChooseColumns::OnNotify(const NMHDR& header) {
  // Only UDN_DELTAPOS from the spin is acted on; every notification, that one included, is
  // answered with 0.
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
  // Only the sign of delta matters: from row 2, a delta of -3 moves the row to 1, just as -1
  // would.
  const int target = delta < 0 ? row - 1 : row + 1;
  // A move past the first or last row is ignored.
  if (target < 0 || target >= m_list.GetItemCount()) {
    return;
  }
  const CString caption = m_list.GetItemText(row, 0);
  const DWORD_PTR data = m_list.GetItemData(row);
  const BOOL ticked = m_list.GetCheck(row);
  // A move is a delete followed by an insert, so the text, data and check mark are saved first,
  // because DeleteItem drops them.
  m_list.DeleteItem(row);
  const int moved = m_list.InsertItem(target, caption);
  m_list.SetItemData(moved, data);
  m_list.SetCheck(moved, ticked);
  // The moved row is selected and focused again, so further spin presses keep moving the same
  // column.
  m_list.SetItemState(moved, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.EnsureVisible(moved, FALSE);
}

void CDlgChooseColumns::OnOK() {
  if (m_pColumns == nullptr || m_pColumns->GetSize() == 0) {
    CDlgChooserBase::OnOK();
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
  // If the row count does not match the offered slots, the set is left unchanged, but the dialog
  // still closes with OK.
  if (rows == static_cast<int>(offeredSlots.size())) {
    for (int row = 0; row < rows; ++row) {
      auto* column = reinterpret_cast<CListColumn*>(m_list.GetItemData(row));
      column->SetShown(m_list.GetCheck(row) != FALSE);
      m_pColumns->SetAt(offeredSlots[static_cast<size_t>(row)], column);
    }
  }
  CDlgChooserBase::OnOK();
}
