/*
 * Runs the flat reference-data dialog through one CQelTypeRows, which the constructor binds to the
 * list control, the command sink, the settings, the key name and the selection list. OnInitDialog
 * makes the list, fills it with the visible items and sorts it. The commands then hand their work
 * to the rows, which send changes to the sink. The model list's notifications reach the rows only
 * when they come from the model list, and list notifications that arrive while the rows are
 * filling are ignored. After user changes, adds and deletes, the selection is remembered in the
 * rows so that a refill selects and checks the same items again.
 */
#include "app/referencedata/DlgModTypeList.h"

#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/QelUtilLean.h"
#include "app/QelDevSettings.h"
#include "app/commands/CompositeCommand.h"
#include "app/controls/ListColumnArray.h"
#include "app/dialogs/DialogTemplate.h"
#include "app/dialogs/DlgChooserBase.h"
#include "framework/DataExchange.h"
#include "ui_DlgModTypeList.h"

CDlgModTypeList::CDlgModTypeList(CCommandSink* sink, CQelDevSettings* settings, LPCWSTR keyName, DWORD flags,
                                 CQelTypeListLean* selection, CWnd* parent)
    : CQelDevDlgBase(IDD, nullptr, settings, parent),
      m_rows(*this, m_list, sink, settings, keyName, flags, selection) {
  // Registers the generated template under IDD so that the dialog can be made from that id.
  qel::RegisterDialogTemplate<Ui::DlgModTypeList>(IDD);
  m_nMenuBarId = kMenuBarId;
  ChooseToolbarBitmaps(IsHighDpi() ? TRUE : FALSE, settings != nullptr ? settings->GetUseLargeIcons() : FALSE,
                       UseDarkToolbarStyle() ? TRUE : FALSE);

  SetRowCommands(kCmdDelete, kCmdProperties);
  OnCommand(kCmdAdd, &CDlgModTypeList::OnAdd);
  OnCommand(kCmdDelete, &CDlgModTypeList::OnDelete);
  OnCommand(kCmdProperties, &CDlgModTypeList::OnProperties);
  OnCommand(kCmdShowHidden, &CDlgModTypeList::OnShowHidden);
  OnCommand(kCmdChooseColumns, &CDlgModTypeList::OnChooseColumns);
  OnCommand(kCmdFitColumns, [this] { m_rows.FitColumns(); });
  // Only the list's notifications count; a notification with a null lParam or from another control
  // returns 0 untouched.
  OnMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
    if (lParam == 0) {
      return 0;
    }
    // Only hdr is read until the code is known; iSubItem is used only for LVN_COLUMNCLICK, whose
    // data is an NMLISTVIEW.
    const auto& notice = *reinterpret_cast<const NMLISTVIEW*>(lParam);
    if (notice.hdr.idFrom != static_cast<UINT_PTR>(kList)) {
      return 0;
    }
    if (notice.hdr.code == LVN_COLUMNCLICK) {
      m_rows.OnColumnClick(notice.iSubItem);
    } else if (notice.hdr.code == LVN_ITEMCHANGED && !m_rows.IsFilling()) {
      RememberSelection();
      UpdateCommandStates();
    }
    return 0;
  });
}

CDlgModTypeList::~CDlgModTypeList() = default;

void CDlgModTypeList::ChooseToolbarBitmaps(BOOL highDpi, BOOL largeIcons, BOOL dark) {
  ChooseToolbarImages(kToolbarId, kToolbarId, highDpi, largeIcons, dark);
}

void CDlgModTypeList::DoDataExchange(CDataExchange* pDX) {
  CQelDevDlgBase::DoDataExchange(pDX);
  DDX_Control(pDX, kLabelStatic, m_labelStatic);
  DDX_Control(pDX, kHeaderStatic, m_headerStatic);
  DDX_Control(pDX, kList, m_list);
}

BOOL CDlgModTypeList::OnInitDialog() {
  CQelDevDlgBase::OnInitDialog();
  // Any stored layout is loaded before the fill, and FinishInit later learns whether it was.
  const BOOL loaded = m_rows.InitList();
  m_list.AddOwner(this);
  SetHeaderStatic(&m_headerStatic);
  m_labelStatic.SetWindowText(m_strLabel);

  RECT client{};
  GetClientRect(&client);
  ResizeControls(client.right - client.left, client.bottom - client.top);

  // The rows start observing the model list before the fill, so every change from here on reaches
  // them.
  m_rows.Observe(this);
  Fill(true);
  m_rows.SortRows();
  m_rows.FinishInit(loaded);
  return TRUE;
}

void CDlgModTypeList::ResizeControls(int cx, int cy) {
  // Before DoDataExchange binds the list there is nothing to lay out.
  if (m_list.GetWidget() == nullptr) {
    return;
  }
  CDlgChooserBase::LayoutListAndButtons(*this, m_list, nullptr, cx, cy);
}

void CDlgModTypeList::GetCommandState(UINT nID, BOOL& bEnabled, BOOL& bChecked) {
  // Other commands, Properties included, keep whatever state the caller passed in.
  if (nID == kCmdDelete) {
    bEnabled = CanDelete();
  } else if (nID == kCmdShowHidden) {
    bChecked = m_rows.IsShowingHidden();
  }
}

void CDlgModTypeList::UpdateRow(int, CQelTypeLean*) {}

BOOL CDlgModTypeList::IncludeItem(CQelTypeLean*) { return TRUE; }

BOOL CDlgModTypeList::CanDelete() { return TRUE; }

void CDlgModTypeList::RememberSelection() {
  m_rows.RememberChecks();
  m_rows.RememberSelectedRows();
}

void CDlgModTypeList::Fill(bool preselect) {
  // The filter passes an item by its own visibility; the index is not used.
  m_rows.Fill(preselect, [](const CQelTypeLean& item, int) { return item.IsVisible(); });
}

BOOL CDlgModTypeList::GetCommonColumnText(const CListColumn* column, int row, int subItem, const CQelTypeLean* item) {
  return m_rows.GetCommonColumnText(column, row, subItem, item);
}

int CDlgModTypeList::CompareCommonColumns(const CQelTypeLean* item1, const CQelTypeLean* item2,
                                          CDlgModTypeList* dialog) {
  return CQelTypeRows::CompareCommonColumns(item1, item2, dialog != nullptr ? dialog->GetColumns() : nullptr);
}

// --- Commands ---

void CDlgModTypeList::OnAdd() {
  // In the flat list, a new item is a duplicate when its display name matches; the empty id passed
  // alongside stands for having no parent.
  const auto sameName = [](const CQelTypeLean& item, const CQelTypeLean& other) {
    CStringLean name;
    CStringLean otherName;
    item.GetDisplayName(name);
    other.GetDisplayName(otherName);
    return name == otherName;
  };
  // Focus returns to the list only when Add returns a non-empty result.
  if (!m_rows.Add(sameName, CStringLean()).IsEmpty()) {
    m_list.SetFocus();
  }
  // The selection changed while the fill depth held it back: remember it now, so that a
  // refill (show hidden) selects and checks the new item too.
  RememberSelection();
  UpdateCommandStates();
}

void CDlgModTypeList::OnProperties() {
  // The rows are sorted again whether or not the edit was kept.
  if (m_rows.Modify(m_rows.SelectedItems()).has_value()) {
    m_list.SetFocus();
  }
  m_rows.SortRows();
}

void CDlgModTypeList::OnDelete() {
  if (m_list.GetSelectedCount() == 0) {
    return;
  }
  // The selection is remembered before the delete changes the rows.
  RememberSelection();
  auto composite = m_rows.MakeComposite(m_rows.GetDescriptions().deleteAll);
  int lastSelected = -1;
  // GetNextItem walks upward by index, so lastSelected ends as the highest selected row: with rows
  // 2, 5 and 7 selected it is 7.
  for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED)) {
    lastSelected = row;
    if (const CQelTypeLean* item = GetRowItem(row)) {
      // All deletions go into one composite with the delete-all description, whatever their count,
      // so they are sent as one command.
      composite->Add(m_rows.MakeDeleteCommand(item->GetId()));
    }
  }
  m_rows.Send(std::move(composite));
  m_rows.SelectAfterDelete(lastSelected);
  m_list.SetFocus();
  UpdateCommandStates();
}

void CDlgModTypeList::OnShowHidden() {
  m_rows.ToggleShowHidden();
  Fill(true);
  m_rows.SortRows();
  UpdateCommandStates();
}

void CDlgModTypeList::OnChooseColumns() {
  if (m_rows.ChooseColumns(this)) {
    // The rows are refilled for the new columns before the layout is stored.
    Fill(false);
    m_rows.StoreLayout(false);
  }
}

void CDlgModTypeList::OnOK() {
  // WriteSelection gets the first selected row's item, or null when no row is selected and
  // GetNextItem gives -1.
  m_rows.WriteSelection(GetRowItem(m_list.GetNextItem(-1, LVNI_SELECTED)));
  CQelDevDlgBase::OnOK();
}

void CDlgModTypeList::OnDestroy() {
  // The layout is stored while the list still exists and before the rows stop observing.
  m_rows.StoreLayout(true);
  // The rows go with the window: the list's changes have nobody to reach any more.
  m_rows.StopObserving();
  CQelDevDlgBase::OnDestroy();
}

// --- The model list's notifications ---

void CDlgModTypeList::OnItemInserted(void* item, int index, CPtrListLean* list) {
  // Notifications about any list other than the model list are ignored.
  if (m_rows.IsModelList(list)) {
    m_rows.OnItemInserted(static_cast<CQelTypeLean*>(item), index);
  }
}

void CDlgModTypeList::OnItemReplaced(void* item, int index, CPtrListLean* list) {
  if (m_rows.IsModelList(list)) {
    m_rows.OnItemReplaced(static_cast<CQelTypeLean*>(item), index);
  }
}

void CDlgModTypeList::OnItemRemoved(void* item, int, CPtrListLean* list) {
  if (m_rows.IsModelList(list)) {
    m_rows.OnItemRemoved(static_cast<const CQelTypeLean*>(item));
  }
}

void CDlgModTypeList::OnAllRemoved(CPtrListLean* list) {
  if (m_rows.IsModelList(list)) {
    m_rows.OnAllRemoved();
  }
}

void CDlgModTypeList::OnBeginUpdate(int, CPtrListLean* list) {
  if (m_rows.IsModelList(list)) {
    m_rows.OnBeginUpdate();
  }
}

void CDlgModTypeList::OnEndUpdate(int, CPtrListLean* list) {
  if (m_rows.IsModelList(list)) {
    m_rows.OnEndUpdate();
  }
}

void CDlgModTypeList::OnItemChanged(void* item, int, CPtrListLean* list) {
  if (m_rows.IsModelList(list)) {
    m_rows.OnItemChanged(static_cast<CQelTypeLean*>(item));
  }
}

// --- The list's owner ---

void CDlgModTypeList::GetItemColors(int, BOOL, COLORREF&, COLORREF&) {}

void CDlgModTypeList::OnChar(UINT, UINT, UINT, CQelDevListCtrl*) {}

BOOL CDlgModTypeList::DrawCellText(int, int, QPainter*, const RECT&, const CString&) { return 0; }

void CDlgModTypeList::OnTapAndHold(int x, int y, int nRow) {
  // A hold outside any row, with a negative row, opens no menu.
  if (nRow >= 0) {
    CQelTypeRows::TrackContextMenu(this, m_list, x, y);
  }
}
