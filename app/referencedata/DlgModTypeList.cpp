#include "app/referencedata/DlgModTypeList.h"

#include <algorithm>

#include "QelCommon/DateTimeLean.h"
#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/QelUtilLean.h"
#include "QelCommon/RegistryKey.h"
#include "app/commands/AddQelTypeCommand.h"
#include "app/commands/CommandSink.h"
#include "app/commands/CompositeCommand.h"
#include "app/commands/DeleteQelTypeCommand.h"
#include "app/controls/ListColumnArray.h"
#include "app/commands/ModifyQelTypeCommand.h"
#include "app/QelDevSettings.h"
#include "app/dialogs/DlgChooserBase.h"
#include "app/dialogs/DialogTemplate.h"
#include "app/dialogs/DlgChooseColumns.h"
#include "framework/DataExchange.h"
#include "framework/Menu.h"
#include "framework/core/MessageBox.h"
#include "ui_DlgModTypeList.h"
#include "wince/Time.h"

namespace {

constexpr WCHAR kSettingsKeyPrefix[] = u"SOFTWARE\\Quellorax\\QelDev\\";
constexpr WCHAR kShowHiddenValue[] = u"ShowHiddenItems";
constexpr UINT kWarningCaption = 65051;  // "Quellorax - Avertissement"
constexpr UINT kNameExists = 65095;      // "Ce nom existe déjà."
constexpr UINT kNameEmpty = 65122;       // "Le nom de doit pas être vide."
constexpr UINT kYes = 65081;
constexpr UINT kNo = 65082;
constexpr UINT kPC = 65062;
constexpr UINT kPocketPC = 65063;
constexpr UINT kContextMenu = 134;
constexpr int kManageQelTypesPopup = 1;
constexpr int kFixedColumnWidth = 20;
constexpr int kSetCapacity = 100;
constexpr UINT kUncheckedImage = 1;

CString LoadText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

CStringLean ToLean(const CString& text) { return CStringLean(text.GetString()); }

CString DateAndTime(const FILETIME& time, const CQelDevSettings* settings) {
  const int dateStyle = settings != nullptr ? static_cast<int>(settings->GetDateFormat())
                                            : static_cast<int>(CQelDevSettings::kDefaultDateFormat);
  const DWORD timeFlags = settings != nullptr ? settings->GetTimeFormat() : CQelDevSettings::kDefaultTimeFormat;
  CStringLean text = FormatDate(time, false, dateStyle);
  text.Append(CStringLean(u" "));
  text.Append(FormatTime(time, false, true, timeFlags));
  return CString(text.GetBuffer());
}

bool MadeOnDevice(const CQelTypeLean* item) {
  const CStringLean id = item->GetId();
  return !id.IsEmpty() && id.Left(3) == u"CE-";
}

int Order(bool firstGoesFirst, bool secondGoesFirst) {
  if (firstGoesFirst == secondGoesFirst) {
    return 0;
  }
  return firstGoesFirst ? -1 : 1;
}

int Sign(LONG value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }

}  // namespace

CDlgModTypeList::CDlgModTypeList(CCommandSink* sink, CQelDevSettings* settings, LPCWSTR keyName, DWORD flags,
                                 CQelTypeListLean* selection, CWnd* parent)
    : CQelDevDlgBase(IDD, nullptr, settings, parent),
      m_pSink(sink),
      m_strKeyPath(kSettingsKeyPrefix),
      m_bCheckBoxes((flags & kFlagCheckBoxes) != 0 ? TRUE : FALSE),
      m_pSelection(selection) {
  qel::RegisterDialogTemplate<Ui::DlgModTypeList>(IDD);
  m_nMenuBarId = kMenuBarId;
  m_strKeyPath.Append(CStringLean(keyName != nullptr ? keyName : u""));
  if (m_pSelection != nullptr) {
    std::vector<CStringLean>& preset = m_bCheckBoxes ? m_preChecked : m_preSelected;
    for (int index = 0; index < m_pSelection->GetCount(); ++index) {
      if (const CQelTypeLean* item = m_pSelection->GetAt(index)) {
        preset.push_back(item->GetId());
      }
    }
  }
  CRegistryKey key(HKEY_LOCAL_MACHINE, m_strKeyPath.GetBuffer(), true, false);
  if (key.IsOpen()) {
    m_bShowHidden = key.ReadDword(kShowHiddenValue, 0) != 0 ? TRUE : FALSE;
  }
  m_strYes = LoadText(kYes);
  m_strNo = LoadText(kNo);
  m_strPC = LoadText(kPC);
  m_strPocketPC = LoadText(kPocketPC);
  ChooseToolbarBitmaps(IsHighDpi() ? TRUE : FALSE, settings != nullptr ? settings->GetUseLargeIcons() : FALSE,
                       UseDarkToolbarStyle() ? TRUE : FALSE);

  OnCommand(kCmdAdd, &CDlgModTypeList::OnAdd);
  OnCommand(kCmdDelete, &CDlgModTypeList::OnDelete);
  OnCommand(kCmdProperties, &CDlgModTypeList::OnProperties);
  OnCommand(kCmdShowHidden, &CDlgModTypeList::OnShowHidden);
  OnCommand(kCmdChooseColumns, &CDlgModTypeList::OnChooseColumns);
  OnCommand(kCmdFitColumns, &CDlgModTypeList::OnFitColumns);
  OnMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
    if (lParam == 0) {
      return 0;
    }
    const auto& notice = *reinterpret_cast<const NMLISTVIEW*>(lParam);
    if (notice.hdr.idFrom != static_cast<UINT_PTR>(kList)) {
      return 0;
    }
    if (notice.hdr.code == LVN_COLUMNCLICK) {
      OnColumnClick(notice.iSubItem);
    } else if (notice.hdr.code == LVN_ITEMCHANGED && m_nFillDepth == 0) {
      RememberSelection();
      UpdateCommandStates();
    }
    return 0;
  });
}

CDlgModTypeList::~CDlgModTypeList() {
  if (m_bObserving && m_pModelList != nullptr) {
    m_pModelList->RemoveObserver(this);
  }
}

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
  m_list.ModifyListStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED);
  m_list.EnableOwnerDraw(TRUE);
  if (m_bCheckBoxes) {
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_CHECKBOXES);
  }
  m_list.AddOwner(this);

  BOOL loaded = FALSE;
  if (m_pColumns != nullptr) {
    loaded = m_pColumns->LoadFromRegistry(m_strKeyPath.GetBuffer(), true);
    if (m_pColumns->GetSize() > 0 && m_pColumns->GetAt(0)->IsFixed()) {
      m_pColumns->GetAt(0)->SetShown(m_bCheckBoxes != FALSE);
    }
    m_pColumns->FillHeader(m_list);
  }
  SetHeaderStatic(&m_headerStatic);
  m_labelStatic.SetWindowText(m_strLabel);

  RECT client{};
  GetClientRect(&client);
  ResizeControls(client.right - client.left, client.bottom - client.top);

  if (m_pModelList != nullptr) {
    m_pModelList->AddObserver(this);
    m_bObserving = true;
  }
  Fill(true);
  SortRows();
  if (!loaded && m_list.GetItemCount() > 0 && m_pColumns != nullptr) {
    m_pColumns->AutoFitWidths(m_list, kFixedColumnWidth);
  }
  if (m_pSelection != nullptr && m_pSelection->GetCount() > 0) {
    const int row = FindRowById(m_pSelection->GetAt(0)->GetId());
    if (row >= 0) {
      m_list.EnsureVisible(row, FALSE);
    }
  }
  UpdateCommandStates();
  return TRUE;
}

void CDlgModTypeList::ResizeControls(int cx, int cy) {
  if (m_list.GetWidget() == nullptr) {
    return;
  }
  CDlgChooserBase::LayoutListAndButtons(*this, m_list, nullptr, cx, cy);
}

void CDlgModTypeList::GetCommandState(UINT nID, BOOL& bEnabled, BOOL& bChecked) {
  if (nID == kCmdDelete) {
    bEnabled = CanDelete();
  } else if (nID == kCmdShowHidden) {
    bChecked = m_bShowHidden;
  }
}

void CDlgModTypeList::UpdateRow(int /*row*/, CQelTypeLean* /*item*/) {}

BOOL CDlgModTypeList::IncludeItem(CQelTypeLean* /*item*/) { return TRUE; }

BOOL CDlgModTypeList::CanDelete() { return TRUE; }

CQelTypeLean* CDlgModTypeList::GetRowItem(int row) const {
  return reinterpret_cast<CQelTypeLean*>(m_list.GetItemData(row));
}

int CDlgModTypeList::FindRowById(const CStringLean& id) const {
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    const CQelTypeLean* item = GetRowItem(row);
    if (item != nullptr && item->GetId() == id) {
      return row;
    }
  }
  return -1;
}

bool CDlgModTypeList::Contains(const std::vector<CStringLean>& ids, const CStringLean& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// --- Filling and sorting ---

void CDlgModTypeList::Fill(bool preselect) {
  ++m_nFillDepth;
  m_list.DeleteAllItems();
  OnBeginUpdate(0, m_pModelList);
  const int count = m_pModelList != nullptr ? m_pModelList->GetCount() : 0;
  for (int index = 0; index < count; ++index) {
    CQelTypeLean* item = m_pModelList->GetAt(index);
    if (item == nullptr) {
      continue;
    }
    const CStringLean id = item->GetId();
    const bool keptForPicker = m_bCheckBoxes && Contains(m_preChecked, id);
    if (!m_bShowHidden && !item->IsVisible() && !keptForPicker) {
      continue;
    }
    if (!IncludeItem(item)) {
      continue;
    }
    const int row = m_list.InsertItem(index, u"");
    if (row < 0) {
      continue;
    }
    UpdateRow(row, item);
    if (m_bCheckBoxes && Contains(m_preChecked, id)) {
      m_list.SetCheck(row, TRUE);
    }
    if (preselect && Contains(m_preSelected, id)) {
      m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
  }
  OnEndUpdate(0, m_pModelList);
  --m_nFillDepth;
}

void CDlgModTypeList::SortOnce() {
  if (m_pfnCompare != nullptr) {
    m_list.SortItems(m_pfnCompare, reinterpret_cast<DWORD_PTR>(this));
  }
}

void CDlgModTypeList::CopyChecksToItems() {
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    if (CQelTypeLean* item = GetRowItem(row)) {
      item->SetChecked(STATEIMAGEINDEX(m_list.GetItemState(row, LVIS_STATEIMAGEMASK)) != kUncheckedImage);
    }
  }
}

void CDlgModTypeList::SortRows() {
  if (m_pColumns == nullptr) {
    return;
  }
  ++m_nFillDepth;
  const int position = m_pColumns->GetSortShownIndex();
  const BYTE direction = m_pColumns->GetSortDirection();
  bool sorted = false;
  if (m_nFixedSortColumnId != -1) {
    const int fixedPosition = m_pColumns->GetShownIndex(m_nFixedSortColumnId);
    if (fixedPosition >= 0) {
      m_pColumns->SetSortColumn(fixedPosition, false);
      m_pColumns->SetSortDirection(1);
      SortOnce();
      sorted = true;
    }
  }
  if (!sorted || m_pColumns->GetSortShownIndex() != position || m_pColumns->GetSortDirection() != direction) {
    m_pColumns->SetSortColumn(position, false);
    m_pColumns->SetSortDirection(direction);
    SortOnce();
  }
  if (m_bCheckBoxes) {
    CopyChecksToItems();
    m_pColumns->SetSortColumn(0, false);
    m_pColumns->SetSortDirection(1);
    SortOnce();
  }
  m_pColumns->SetSortColumn(position, false);
  m_pColumns->SetSortDirection(direction);
  --m_nFillDepth;
}

void CDlgModTypeList::OnColumnClick(int position) {
  if (m_pColumns == nullptr) {
    return;
  }
  if (position == m_pColumns->GetSortShownIndex()) {
    m_pColumns->SetSortDirection(m_pColumns->GetSortDirection() == 1 ? 0 : 1);
  } else {
    m_pColumns->SetSortDirection(1);
  }
  m_pColumns->SetSortColumn(position, false);
  CopyChecksToItems();
  ++m_nFillDepth;
  SortOnce();
  --m_nFillDepth;
}

void CDlgModTypeList::RememberSelection() {
  if (m_nFillDepth > 0) {
    return;
  }
  if (m_bCheckBoxes) {
    m_preChecked.clear();
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
      if (m_list.GetCheck(row)) {
        m_preChecked.push_back(GetRowItem(row)->GetId());
      }
    }
  }
  m_preSelected.clear();
  for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED)) {
    m_preSelected.push_back(GetRowItem(row)->GetId());
  }
}

void CDlgModTypeList::AutoFitIfWanted() {
  if (!m_bUpdating && m_pSettings != nullptr && m_pSettings->GetAutoOptimizeColumnWidths() &&
      m_list.GetItemCount() > 0 && m_pColumns != nullptr) {
    m_pColumns->AutoFitWidths(m_list, kFixedColumnWidth);
  }
}

// --- Common columns ---

BOOL CDlgModTypeList::GetCommonColumnText(const CListColumn* column, int row, int subItem, const CQelTypeLean* item) {
  if (column == nullptr || item == nullptr) {
    return FALSE;
  }
  CString text;
  switch (static_cast<int>(column->GetCaptionId())) {
    case kColComment:
      text = CString(item->GetComment().GetBuffer());
      break;
    case kColVisible:
      text = item->IsVisible() ? m_strYes : m_strNo;
      break;
    case kColCreated:
      text = DateAndTime(item->GetCreated(), m_pSettings);
      break;
    case kColModified:
      text = DateAndTime(item->GetLastModified(), m_pSettings);
      break;
    case kColSourceSystem:
      text = MadeOnDevice(item) ? m_strPocketPC : m_strPC;
      break;
    case kColNumber:
      text = CString(item->GetShortNumber().GetBuffer());
      break;
    default:
      return FALSE;
  }
  m_list.SetItemText(row, subItem, text);
  return TRUE;
}

int CDlgModTypeList::CompareCommonColumns(const CQelTypeLean* item1, const CQelTypeLean* item2,
                                          CDlgModTypeList* dialog) {
  if (item1 == nullptr || item2 == nullptr || dialog == nullptr || dialog->m_pColumns == nullptr) {
    return 0;
  }
  const CListColumn* sortColumn = dialog->m_pColumns->GetSortColumn();
  const int id = sortColumn != nullptr ? sortColumn->GetId() : -1;
  switch (id) {
    case -1:
      return Order(item1->IsChecked(), item2->IsChecked());
    case kColComment:
      return Sign(item1->GetComment().Compare(item2->GetComment(), true));
    case kColVisible:
      return Order(item1->IsVisible(), item2->IsVisible());
    case kColCreated: {
      const FILETIME first = item1->GetCreated();
      const FILETIME second = item2->GetCreated();
      return Sign(CompareFileTime(&first, &second));
    }
    case kColModified: {
      const FILETIME first = item1->GetLastModified();
      const FILETIME second = item2->GetLastModified();
      return Sign(CompareFileTime(&first, &second));
    }
    case kColSourceSystem:
      return Order(MadeOnDevice(item1), MadeOnDevice(item2));
    case kColNumber:
      return Sign(item1->GetShortNumber().Compare(item2->GetShortNumber(), true));
    default:
      return 0;
  }
}

// --- Commands ---

void CDlgModTypeList::ShowWarning(UINT textId) {
  MessageBoxW(GetSafeHwnd(), LoadText(textId), LoadText(kWarningCaption), MB_OK | MB_ICONWARNING);
}

void CDlgModTypeList::OnAdd() {
  if (m_pModelList == nullptr) {
    return;
  }
  ++m_nFillDepth;
  CQelTypeListLean created(true, kSetCapacity);
  CQelTypeLean* item = CreateItem();
  if (item != nullptr) {
    created.AddType(item);
  }
  if (item != nullptr && EditNewItems(&created) && IncludeItem(item)) {
    CStringLean name;
    item->GetDisplayName(name);
    bool exists = false;
    for (int index = 0; index < m_pModelList->GetCount() && !exists; ++index) {
      CStringLean other;
      m_pModelList->GetAt(index)->GetDisplayName(other);
      exists = other == name;
    }
    if (exists) {
      ShowWarning(kNameExists);
    } else {
      const CStringLean id = item->GetId();
      m_pSink->ExecuteCommand(std::make_unique<CAddQelTypeCommand>(
          static_cast<UINT>(m_nAddDescriptionId), m_pModelList, m_pSettings->GetTypeDatabase(), item, FALSE, TRUE));
      SortRows();
      for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(-1, LVNI_SELECTED)) {
        m_list.SetItemState(row, 0, LVIS_SELECTED);
      }
      const int row = FindRowById(id);
      if (row >= 0) {
        if (m_bCheckBoxes) {
          m_list.SetCheck(row, TRUE);
        } else {
          m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
        m_list.EnsureVisible(row, FALSE);
      }
      m_list.SetFocus();
    }
  }
  SortRows();
  --m_nFillDepth;
  // The selection changed while the fill depth held it back: remember it now, so that a
  // refill (show hidden) selects and checks the new item too.
  RememberSelection();
  UpdateCommandStates();
}

void CDlgModTypeList::OnProperties() {
  if (m_pModelList == nullptr) {
    return;
  }
  CQelTypeListLean copies(true, kSetCapacity);
  for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED)) {
    if (const CQelTypeLean* item = GetRowItem(row)) {
      copies.AddType(item->Clone());
    }
  }
  std::unique_ptr<CQelTypeListLean> edited(EditItems(&copies));
  if (edited != nullptr && edited->GetCount() > 0) {
    CStringLean firstName;
    edited->GetAt(0)->GetDisplayName(firstName);
    if (firstName.IsEmpty()) {
      ShowWarning(kNameEmpty);
    } else {
      auto composite = std::make_unique<CCompositeCommand>(ToLean(LoadText(static_cast<UINT>(m_nModifyAllDescriptionId))));
      for (int index = 0; index < edited->GetCount(); ++index) {
        CQelTypeLean* item = edited->GetAt(index);
        if (item != nullptr && item->IsModified() && IncludeItem(item)) {
          composite->Add(std::make_unique<CModifyQelTypeCommand>(static_cast<UINT>(m_nModifyOneDescriptionId),
                                                                 m_pModelList, m_pSettings->GetTypeDatabase(), item,
                                                                 FALSE, TRUE));
        }
      }
      if (!composite->GetCommands().empty()) {
        m_pSink->ExecuteCommand(std::move(composite));
      }
      m_list.SetFocus();
    }
  }
  edited.reset();
  SortRows();
}

void CDlgModTypeList::OnDelete() {
  if (m_pModelList == nullptr || m_list.GetSelectedCount() == 0) {
    return;
  }
  RememberSelection();
  auto composite = std::make_unique<CCompositeCommand>(ToLean(LoadText(static_cast<UINT>(m_nDeleteAllDescriptionId))));
  int lastSelected = -1;
  for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED)) {
    lastSelected = row;
    if (const CQelTypeLean* item = GetRowItem(row)) {
      composite->Add(std::make_unique<CDeleteQelTypeCommand>(static_cast<UINT>(m_nDeleteOneDescriptionId),
                                                             m_pModelList, m_pSettings->GetTypeDatabase(),
                                                             item->GetId(), TRUE));
    }
  }
  if (!composite->GetCommands().empty()) {
    m_pSink->ExecuteCommand(std::move(composite));
  }
  if (lastSelected >= 0 && lastSelected < m_list.GetItemCount()) {
    m_list.SetItemState(lastSelected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  } else if (lastSelected > 0) {
    m_list.SetItemState(lastSelected - 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  m_list.SetFocus();
  UpdateCommandStates();
}

void CDlgModTypeList::OnShowHidden() {
  m_bShowHidden = m_bShowHidden ? FALSE : TRUE;
  CRegistryKey key(HKEY_LOCAL_MACHINE, m_strKeyPath.GetBuffer(), true, false);
  if (key.IsOpen()) {
    key.WriteDword(kShowHiddenValue, m_bShowHidden ? 1 : 0);
  }
  Fill(true);
  SortRows();
  UpdateCommandStates();
}

void CDlgModTypeList::OnChooseColumns() {
  if (m_pColumns == nullptr) {
    return;
  }
  CDlgChooseColumns chooser(m_pColumns.get(), m_pSettings, this);
  if (chooser.DoModal() != IDOK) {
    return;
  }
  m_list.DeleteAllItems();
  m_pColumns->FillHeader(m_list);
  Fill(false);
  m_pColumns->SaveToRegistry(m_list, m_strKeyPath.GetBuffer(), false);
}

void CDlgModTypeList::OnFitColumns() {
  if (m_list.GetItemCount() > 0 && m_pColumns != nullptr) {
    m_pColumns->AutoFitWidths(m_list, kFixedColumnWidth);
  }
}

void CDlgModTypeList::OnOK() {
  if (m_pSelection != nullptr) {
    m_pSelection->RemoveAll(true);
    if (m_bCheckBoxes) {
      for (int row = 0; row < m_list.GetItemCount(); ++row) {
        if (m_list.GetCheck(row)) {
          m_pSelection->AddType(GetRowItem(row));
        }
      }
    } else {
      const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
      if (row >= 0) {
        m_pSelection->AddType(GetRowItem(row));
      }
    }
  }
  CQelDevDlgBase::OnOK();
}

void CDlgModTypeList::OnDestroy() {
  if (m_list.GetWidget() != nullptr && m_list.GetItemCount() > 0 && m_pColumns != nullptr) {
    m_pColumns->SaveToRegistry(m_list, m_strKeyPath.GetBuffer(), true);
  }
  // The rows go with the window: the list's changes have nobody to reach any more.
  if (m_bObserving && m_pModelList != nullptr) {
    m_pModelList->RemoveObserver(this);
    m_bObserving = false;
  }
  CQelDevDlgBase::OnDestroy();
}

// --- The model list's notifications ---

bool CDlgModTypeList::IsModelList(const CPtrListLean* list) const {
  return list != nullptr && list == static_cast<const CPtrListLean*>(m_pModelList);
}

void CDlgModTypeList::OnItemInserted(void* item, int index, CPtrListLean* list) {
  if (!IsModelList(list)) {
    return;
  }
  ++m_nFillDepth;
  const int row = m_list.InsertItem(index, u"");
  if (row >= 0) {
    UpdateRow(row, static_cast<CQelTypeLean*>(item));
    if (!m_bUpdating) {
      m_list.EnsureVisible(row, FALSE);
    }
  }
  --m_nFillDepth;
  AutoFitIfWanted();
}

void CDlgModTypeList::OnItemReplaced(void* item, int index, CPtrListLean* list) {
  if (!IsModelList(list)) {
    return;
  }
  UpdateRow(index, static_cast<CQelTypeLean*>(item));
  AutoFitIfWanted();
}

void CDlgModTypeList::ForgetSelected(const CQelTypeLean* item) {
  if (m_pSelection == nullptr) {
    return;
  }
  for (int index = m_pSelection->GetCount() - 1; index >= 0; --index) {
    if (m_pSelection->GetAt(index) == item) {
      m_pSelection->RemoveAt(index, true);
    }
  }
}

void CDlgModTypeList::OnItemRemoved(void* item, int /*index*/, CPtrListLean* list) {
  if (!IsModelList(list)) {
    return;
  }
  const auto* removed = static_cast<const CQelTypeLean*>(item);
  ForgetSelected(removed);
  const int row = FindRowById(removed->GetId());
  if (row >= 0) {
    ++m_nFillDepth;
    m_list.DeleteItem(row);
    --m_nFillDepth;
  }
  AutoFitIfWanted();
}

void CDlgModTypeList::OnAllRemoved(CPtrListLean* list) {
  if (!IsModelList(list)) {
    return;
  }
  for (int index = 0; index < m_pModelList->GetCount(); ++index) {
    ForgetSelected(m_pModelList->GetAt(index));
  }
  ++m_nFillDepth;
  m_list.DeleteAllItems();
  --m_nFillDepth;
}

void CDlgModTypeList::OnBeginUpdate(int /*hint*/, CPtrListLean* list) {
  if (IsModelList(list)) {
    m_bUpdating = TRUE;
  }
}

void CDlgModTypeList::OnEndUpdate(int /*hint*/, CPtrListLean* list) {
  if (IsModelList(list)) {
    m_bUpdating = FALSE;
    AutoFitIfWanted();
  }
}

void CDlgModTypeList::OnItemChanged(void* item, int /*index*/, CPtrListLean* list) {
  if (!IsModelList(list)) {
    return;
  }
  auto* changed = static_cast<CQelTypeLean*>(item);
  const int row = FindRowById(changed->GetId());
  if (row >= 0) {
    UpdateRow(row, changed);
  }
  AutoFitIfWanted();
}

// --- The list's owner ---

void CDlgModTypeList::GetItemColors(int, BOOL, COLORREF&, COLORREF&) {}

void CDlgModTypeList::OnChar(UINT, UINT, UINT, CQelDevListCtrl*) {}

BOOL CDlgModTypeList::DrawCellText(int, int, QPainter*, const RECT&, const CString&) { return 0; }

void CDlgModTypeList::OnTapAndHold(int x, int y, int nRow) {
  if (nRow < 0) {
    return;
  }
  CMenu menu;
  if (!menu.LoadMenu(kContextMenu)) {
    return;
  }
  CMenu* popup = menu.GetSubMenu(kManageQelTypesPopup);
  if (popup == nullptr) {
    return;
  }
  POINT point{x, y};
  m_list.ClientToScreen(&point);
  popup->TrackPopupMenu(TPM_LEFTALIGN, point.x, point.y, this);
}
