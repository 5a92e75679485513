/*
 * Keeps a tree of hourly rates and their exceptions in step with the settings' rate list. A user
 * command builds a new item or a clone and runs CDlgHourlyRate or CPropSheetHourlyRateException on
 * it. It then hands the result to the command sink as a command object. The add, edit, delete and
 * move handlers never touch nodes themselves: the list's observer callbacks insert, remove and
 * rebuild nodes, looking rates up by the ids kept in m_rateIds. Command states are recomputed at
 * the end of each handler and on tree selection changes, except while m_nFillCount is raised.
 */
#include "app/referencedata/DlgModHourlyRate.h"

#include <memory>
#include <vector>

#include "QelCommon/HourlyRateExceptionLean.h"
#include "QelCommon/HourlyRateLean.h"
#include "QelCommon/ProjectLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/QelUtilLean.h"
#include "app/QelDevSettings.h"
#include "app/ResourceText.h"
#include "app/commands/AddQelTypeCommand.h"
#include "app/commands/CommandSink.h"
#include "app/commands/CreateHourlyRateExceptionCommand.h"
#include "app/commands/DeleteHourlyRateExceptionCommand.h"
#include "app/commands/DeleteQelTypeCommand.h"
#include "app/commands/ModifyHourlyRateExceptionCommand.h"
#include "app/commands/ModifyQelTypeCommand.h"
#include "app/commands/MoveHourlyRateExceptionCommand.h"
#include "app/dialogs/DialogTemplate.h"
#include "app/referencedata/DlgHourlyRate.h"
#include "app/referencedata/DlgModTypeList.h"
#include "app/referencedata/HourlyRateTexts.h"
#include "app/referencedata/PropSheetHourlyRateException.h"
#include "app/referencedata/QelTypeTexts.h"
#include "framework/DataExchange.h"
#include "framework/Menu.h"
#include "framework/TreeView.h"
#include "ui_DlgModHourlyRate.h"

namespace {

constexpr UINT kLabel = 126;              // "Taux horaires :"
constexpr UINT kHeaderTitle = 127;        // "Gestion des taux horaires"
constexpr UINT kAddDescription = 120;     // "Créer un taux horaire"
constexpr UINT kModifyDescription = 121;  // "Modifier un taux horaire"
constexpr UINT kDeleteDescription = 122;  // "Supprimer un taux horaire"
constexpr UINT kCreateException = 123;    // "Créer une exception"
constexpr UINT kModifyException = 124;    // "Modifier une exception"
constexpr UINT kNameExists = 65095;       // "Ce nom existe déjà."
constexpr UINT kRateInUse = 156;          // "Le taux horaire '%s' ne peut pas être supprimé ... '%s'."
constexpr UINT kContextMenu = 134;
constexpr int kRatePopup = 3;             // "ManageHourlyRates"
constexpr int kExceptionPopup = 4;        // "ManageHourlyRateExceptions"
constexpr int kSetCapacity = 100;

}  // namespace

// With null settings m_pRates stays null, and the add, fill and lookup paths check for that before
// touching the list.
CDlgModHourlyRate::CDlgModHourlyRate(CCommandSink* sink, CQelDevSettings* settings, CWnd* parent)
    : CQelDevDlgBase(IDD, nullptr, settings, parent),
      m_pSink(sink),
      m_pRates(settings != nullptr ? settings->GetHourlyRates() : nullptr),
      m_strKeyPath(CQelDevSettings::DialogKeyPath(CPropSheetHourlyRateException::kKeyName)) {
  qel::RegisterDialogTemplate<Ui::DlgModHourlyRate>(IDD);
  m_nMenuBarId = kMenuBarId;
  // The list management dialogs' toolbar; its add button adds a rate.
  ChooseToolbarImages(CDlgModTypeList::kToolbarId, CDlgModTypeList::kToolbarId, IsHighDpi() ? TRUE : FALSE,
                      settings != nullptr ? settings->GetUseLargeIcons() : FALSE, UseDarkToolbarStyle() ? TRUE : FALSE);
  m_strLabel = qel::LoadText(kLabel);
  m_strHeaderTitle = qel::LoadText(kHeaderTitle);
  m_bShowHidden = CQelDevSettings::ReadShowHiddenItems(m_strKeyPath);

  SetRowCommands(kCmdDelete, kCmdProperties);
  OnCommand(kCmdAdd, &CDlgModHourlyRate::OnAdd);
  OnCommand(kCmdAddException, &CDlgModHourlyRate::OnAddException);
  OnCommand(kCmdProperties, &CDlgModHourlyRate::OnProperties);
  OnCommand(kCmdDelete, &CDlgModHourlyRate::OnDelete);
  OnCommand(kCmdMoveUp, &CDlgModHourlyRate::OnMoveUp);
  OnCommand(kCmdMoveDown, &CDlgModHourlyRate::OnMoveDown);
  OnCommand(kCmdShowHidden, &CDlgModHourlyRate::OnShowHidden);
  // Only selection changes of the tree recompute the command states, and only outside a fill or an
  // add, so rebuilding the tree does not run UpdateCommandStates once per node.
  OnMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && header->idFrom == static_cast<UINT_PTR>(kTree) && header->code == TVN_SELCHANGED &&
        m_nFillCount == 0) {
      UpdateCommandStates();
    }
    return 0;
  });
}

CDlgModHourlyRate::~CDlgModHourlyRate() {
  if (m_bObserving) {
    m_pRates->RemoveObserver(this);
  }
}

void CDlgModHourlyRate::DoDataExchange(CDataExchange* pDX) {
  CQelDevDlgBase::DoDataExchange(pDX);
  DDX_Control(pDX, kHeaderStatic, m_headerStatic);
  DDX_Control(pDX, kLabelStatic, m_labelStatic);
  DDX_Control(pDX, kTree, m_tree);
}

BOOL CDlgModHourlyRate::OnInitDialog() {
  CQelDevDlgBase::OnInitDialog();
  SetHeaderStatic(&m_headerStatic);
  m_labelStatic.SetWindowText(m_strLabel);
  if (qel::TreeView* view = m_tree.GetTreeView()) {
    view->SetTreeStyle(TVS_HASBUTTONS | TVS_HASLINES | TVS_SHOWSELALWAYS);
  }
  m_tree.AddOwner(this);
  if (m_pRates != nullptr) {
    // Observing starts before the first fill, so any change made to the list from here on reaches
    // the tree through the notifications.
    m_pRates->AddObserver(this);
    m_bObserving = true;
  }
  FillTree();
  UpdateCommandStates();
  return TRUE;
}

void CDlgModHourlyRate::OnDestroy() {
  // The nodes go with the window: the list's changes have nobody to reach any more.
  if (m_bObserving) {
    m_pRates->RemoveObserver(this);
    m_bObserving = false;
  }
  CQelDevDlgBase::OnDestroy();
}

// --- Item operations ---

CQelTypeLean* CDlgModHourlyRate::CreateItem(int flag) {
  if (flag == kExceptionItem) {
    return new CHourlyRateExceptionLean(true);
  }
  return new CHourlyRateLean(true);
}

void CDlgModHourlyRate::UpdateItem(HTREEITEM node, CHourlyRateLean* rate) {
  if (node == nullptr || rate == nullptr) {
    return;
  }
  m_tree.SetItemText(node, RateNodeText(*rate).GetBuffer());
  std::vector<HTREEITEM> children;
  // The children are collected before any is deleted, so the sibling walk never steps from a node
  // that is already gone.
  for (HTREEITEM child = m_tree.GetChildItem(node); child != nullptr; child = m_tree.GetNextSiblingItem(child)) {
    children.push_back(child);
  }
  for (HTREEITEM child : children) {
    m_tree.DeleteItem(child);
  }
  CQelTypeListLean* exceptions = rate->GetExceptions();
  // Children are inserted in the order of the rate's exception list, which lets GetNodeException
  // and FindExceptionItem map a child's position to an exception index.
  for (int index = 0; index < exceptions->GetCount(); ++index) {
    auto* exception = dynamic_cast<CHourlyRateExceptionLean*>(exceptions->GetAt(index));
    if (exception != nullptr && IncludeItem(exception, kExceptionItem)) {
      m_tree.InsertItem(ExceptionNodeText(*m_pSettings, *exception, *rate).GetBuffer(), node, TVI_LAST);
    }
  }
  qel::TreeView* view = m_tree.GetTreeView();
  if (exceptions->GetCount() > 0 && view != nullptr) {
    // From the first exception on the top nodes show their lines and expand buttons.
    view->SetTreeStyle(view->TreeStyle() | TVS_LINESATROOT);
  }
}

BOOL CDlgModHourlyRate::IncludeItem(CQelTypeLean* /*item*/, int /*flag*/) { return TRUE; }

// Returns FALSE for a null or empty list, on Cancel, and for an exception unless the sheet reports
// kResultApplied; only the list's first item is checked.
BOOL CDlgModHourlyRate::EditNewItems(CQelTypeListLean* list, int flag) {
  if (list == nullptr || list->GetCount() == 0) {
    return FALSE;
  }
  if (flag == kExceptionItem) {
    CPropSheetHourlyRateException sheet(list, CQelTypePropSheet::kModeCreate, m_pSettings, kCreateException, this, 0);
    if (sheet.DoModal() != IDOK || sheet.GetResult() != CPropSheetHourlyRateException::kResultApplied) {
      return FALSE;
    }
    // An exception without any condition would never apply.
    CStringLean conditions;
    // Only a non-empty description of the conditions counts as having one.
    m_pSettings->DescribeRateConditions(conditions, dynamic_cast<CHourlyRateExceptionLean*>(list->GetAt(0)));
    return conditions.GetLength() > 0 ? TRUE : FALSE;
  }
  CDlgHourlyRate dialog(list, FALSE, m_pSettings, this);
  // In create mode CDlgHourlyRate edits this list in place, so the first item already holds the
  // typed name; IDOK with an empty display name adds nothing.
  return dialog.DoModal() == IDOK && qel::DisplayNameOf(*list->GetAt(0)).GetLength() > 0 ? TRUE : FALSE;
}

CQelTypeListLean* CDlgModHourlyRate::EditItems(CQelTypeListLean* list, int flag) {
  if (flag == kExceptionItem) {
    CPropSheetHourlyRateException sheet(list, CQelTypePropSheet::kModeModify, m_pSettings, kModifyException, this, 0);
    const bool applied =
        sheet.DoModal() == IDOK && sheet.GetResult() == CPropSheetHourlyRateException::kResultApplied;
    // The caller owns the detached copy (OnProperties holds it in a unique_ptr); null after cancel
    // or an unapplied sheet means nothing changes.
    return applied ? sheet.DetachList(true) : nullptr;
  }
  CDlgHourlyRate dialog(list, TRUE, m_pSettings, this);
  return dialog.DoModal() == IDOK ? dialog.DetachList(true) : nullptr;
}

BOOL CDlgModHourlyRate::CanDelete() { return TRUE; }

// --- Nodes ---

bool CDlgModHourlyRate::IsExceptionNode(HTREEITEM node) const {
  return node != nullptr && m_tree.GetParentItem(node) != nullptr;
}

// Counts the earlier siblings: a rate's third child has two before it and gives position 2, which
// is the index of the rate's third exception.
int CDlgModHourlyRate::NodePosition(HTREEITEM node) const {
  int position = 0;
  for (HTREEITEM sibling = m_tree.GetPrevSiblingItem(node); sibling != nullptr;
       sibling = m_tree.GetPrevSiblingItem(sibling)) {
    ++position;
  }
  return position;
}

CStringLean CDlgModHourlyRate::NodeRateId(HTREEITEM node) const {
  // Only top nodes have entries in m_rateIds, so a child uses its parent's id. A node without an
  // entry gives an empty id, which GetNodeRate treats as no rate.
  const HTREEITEM top = IsExceptionNode(node) ? m_tree.GetParentItem(node) : node;
  const auto found = m_rateIds.find(top);
  return found != m_rateIds.end() ? found->second : CStringLean();
}

CHourlyRateLean* CDlgModHourlyRate::GetNodeRate(HTREEITEM node) const {
  if (node == nullptr || m_pRates == nullptr) {
    return nullptr;
  }
  const CStringLean id = NodeRateId(node);
  // The rate is looked up again by id on every call, so a node never holds a pointer to a rate
  // object that has been replaced.
  return id.GetLength() > 0 ? dynamic_cast<CHourlyRateLean*>(m_pRates->FindById(id)) : nullptr;
}

CHourlyRateExceptionLean* CDlgModHourlyRate::GetNodeException(HTREEITEM node) const {
  CHourlyRateLean* rate = IsExceptionNode(node) ? GetNodeRate(node) : nullptr;
  return rate != nullptr ? dynamic_cast<CHourlyRateExceptionLean*>(rate->GetExceptions()->GetAt(NodePosition(node)))
                         : nullptr;
}

HTREEITEM CDlgModHourlyRate::FindRateItem(const CStringLean& id) const {
  for (HTREEITEM node = m_tree.GetRootItem(); node != nullptr; node = m_tree.GetNextSiblingItem(node)) {
    if (NodeRateId(node) == id) {
      return node;
    }
  }
  return nullptr;
}

HTREEITEM CDlgModHourlyRate::FindExceptionItem(const CStringLean& rateId, const CStringLean& exceptionId) const {
  const HTREEITEM rateNode = FindRateItem(rateId);
  CHourlyRateLean* rate = GetNodeRate(rateNode);
  if (rate == nullptr) {
    return nullptr;
  }
  // The child nodes stand in the order of the rate's exceptions.
  const int position = rate->GetExceptions()->IndexOfId(exceptionId);
  // A missing id gives a negative index and so null. Otherwise the walk takes position steps; e.g.
  // position 2 moves on from the first child twice.
  HTREEITEM node = position >= 0 ? m_tree.GetChildItem(rateNode) : nullptr;
  for (int step = 0; step < position && node != nullptr; ++step) {
    node = m_tree.GetNextSiblingItem(node);
  }
  return node;
}

void CDlgModHourlyRate::SelectAdded(HTREEITEM node) {
  if (node != nullptr) {
    m_tree.SelectItem(node);
    m_tree.EnsureVisible(node);
  }
}

void CDlgModHourlyRate::FillTree() {
  // The raised count keeps the selection changes caused by DeleteAllItems and by the inserts from
  // recomputing command states.
  ++m_nFillCount;
  m_tree.DeleteAllItems();
  m_rateIds.clear();
  for (int index = 0; m_pRates != nullptr && index < m_pRates->GetCount(); ++index) {
    auto* rate = dynamic_cast<CHourlyRateLean*>(m_pRates->GetAt(index));
    // A hidden rate is left out unless show-hidden is on; its visibility is judged with the rate
    // list passed in.
    if (rate != nullptr && (m_bShowHidden || rate->IsVisible(m_pRates)) && IncludeItem(rate, kRateItem)) {
      InsertRateItem(rate);
    }
  }
  --m_nFillCount;
}

void CDlgModHourlyRate::InsertRateItem(CHourlyRateLean* rate) {
  const HTREEITEM node = m_tree.InsertItem(qel::DisplayNameOf(*rate).GetBuffer(), TVI_ROOT, TVI_LAST);
  if (node != nullptr) {
    // The node's rate id is recorded before UpdateItem rebuilds its text and children. During a
    // fill, appended nodes keep the list's order.
    m_rateIds[node] = rate->GetId();
    UpdateItem(node, rate);
  }
}

void CDlgModHourlyRate::DeleteNode(HTREEITEM node) {
  m_rateIds.erase(node);
  m_tree.DeleteItem(node);
}

// --- Command states ---

bool CDlgModHourlyRate::CanMove(bool up, int& index, CHourlyRateLean*& rate) const {
  const HTREEITEM selected = m_tree.GetSelectedItem();
  // Only an exception node can move. For a top node or no selection the rate comes back null and
  // the result is false.
  rate = IsExceptionNode(selected) ? GetNodeRate(selected) : nullptr;
  if (rate == nullptr) {
    return false;
  }
  index = NodePosition(selected);
  // With three exceptions, position 0 can only go down, position 2 can only go up, and position 1
  // can go both ways.
  return up ? index > 0 : index < rate->GetExceptions()->GetCount() - 1;
}

void CDlgModHourlyRate::GetCommandState(UINT nID, BOOL& bEnabled, BOOL& bChecked) {
  const HTREEITEM selected = m_tree.GetWidget() != nullptr ? m_tree.GetSelectedItem() : nullptr;
  int index = -1;
  CHourlyRateLean* rate = nullptr;
  switch (nID) {
    case kCmdDelete:
      bEnabled = selected != nullptr && CanDelete();
      break;
    case kCmdProperties:
      bEnabled = selected != nullptr;
      break;
    case kCmdShowHidden:
      bChecked = m_bShowHidden;
      break;
    case kCmdAddException:
      bEnabled = selected != nullptr && !IsExceptionNode(selected);
      break;
    case kCmdMoveUp:
    case kCmdMoveDown:
      bEnabled = CanMove(nID == kCmdMoveUp, index, rate);
      break;
    default:
      break;
  }
}

// --- Commands ---

void CDlgModHourlyRate::ShowWarning(const CString& text) {
  qel::WarningBox(GetSafeHwnd(), text, MB_OK | MB_ICONEXCLAMATION);
}

bool CDlgModHourlyRate::NameExists(const CStringLean& name) const {
  // Every rate in the list is compared by exact display name, hidden ones included.
  for (int index = 0; m_pRates != nullptr && index < m_pRates->GetCount(); ++index) {
    if (qel::DisplayNameOf(*m_pRates->GetAt(index)) == name) {
      return true;
    }
  }
  return false;
}

void CDlgModHourlyRate::OnAdd() {
  if (m_pRates == nullptr) {
    return;
  }
  // The count stays raised across the modal dialog and the add command, so the node insertion they
  // cause leaves the states alone until the single update at the end.
  ++m_nFillCount;
  CQelTypeListLean created(true, kSetCapacity);
  CQelTypeLean* rate = CreateItem(kRateItem);
  created.AddType(rate);
  if (EditNewItems(&created, kRateItem) && IncludeItem(rate, kRateItem)) {
    // A name that any rate already uses stops the add with a warning, and no command is issued.
    if (NameExists(qel::DisplayNameOf(*rate))) {
      ShowWarning(qel::LoadText(kNameExists));
    } else {
      m_pSink->ExecuteCommand(std::make_unique<CAddQelTypeCommand>(kAddDescription, m_pRates,
                                                                   m_pSettings->GetTypeDatabase(), rate, FALSE, TRUE));
      // The node exists only if the list's insertion notification has already reached
      // OnItemInserted; otherwise SelectAdded gets null and selects nothing.
      SelectAdded(FindRateItem(rate->GetId()));
    }
  }
  --m_nFillCount;
  UpdateCommandStates();
}

void CDlgModHourlyRate::OnAddException() {
  const HTREEITEM selected = m_tree.GetSelectedItem();
  CHourlyRateLean* rate = IsExceptionNode(selected) ? nullptr : GetNodeRate(selected);
  if (rate == nullptr) {
    return;
  }
  ++m_nFillCount;
  CQelTypeListLean created(true, kSetCapacity);
  auto* exception = static_cast<CHourlyRateExceptionLean*>(CreateItem(kExceptionItem));
  // The pages show the rate's unit.
  exception->SetOwner(rate);
  created.AddType(exception);
  if (EditNewItems(&created, kExceptionItem) && IncludeItem(exception, kExceptionItem)) {
    // The new exception's node is found afresh by rate id and exception id rather than by pointer.
    const CStringLean rateId = rate->GetId();
    m_pSink->ExecuteCommand(std::make_unique<CCreateHourlyRateExceptionCommand>(
        m_pRates, rateId, m_pSettings->GetTypeDatabase(), exception, FALSE, TRUE));
    SelectAdded(FindExceptionItem(rateId, exception->GetId()));
  }
  --m_nFillCount;
  UpdateCommandStates();
}

void CDlgModHourlyRate::OnProperties() {
  const HTREEITEM selected = m_tree.GetSelectedItem();
  const bool isException = IsExceptionNode(selected);
  const CQelTypeLean* item = isException ? static_cast<const CQelTypeLean*>(GetNodeException(selected))
                                         : static_cast<const CQelTypeLean*>(GetNodeRate(selected));
  if (item == nullptr) {
    return;
  }
  const CStringLean rateId = NodeRateId(selected);
  CQelTypeListLean copies(true, kSetCapacity);
  // The edit works on a clone, so the listed item changes only through the command below.
  copies.AddType(item->Clone());
  const int flag = isException ? kExceptionItem : kRateItem;
  std::unique_ptr<CQelTypeListLean> edited(EditItems(&copies, flag));
  CQelTypeLean* copy = edited != nullptr && edited->GetCount() > 0 ? edited->GetAt(0) : nullptr;
  // A cancelled edit, an empty result or an unmodified copy issues no command; the unique_ptr
  // frees the edited list either way.
  if (copy != nullptr && copy->IsModified() && IncludeItem(copy, flag)) {
    // An exception node needs the copy to be an exception, and the rate branch runs only for a top
    // node, so a mismatched copy is dropped.
    if (auto* exception = dynamic_cast<CHourlyRateExceptionLean*>(copy); exception != nullptr && isException) {
      m_pSink->ExecuteCommand(std::make_unique<CModifyHourlyRateExceptionCommand>(
          m_pRates, rateId, m_pSettings->GetTypeDatabase(), exception, FALSE, TRUE));
    } else if (!isException) {
      m_pSink->ExecuteCommand(std::make_unique<CModifyQelTypeCommand>(
          kModifyDescription, m_pRates, m_pSettings->GetTypeDatabase(), copy, FALSE, TRUE));
    }
  }
  UpdateCommandStates();
}

// Stops at the first project whose own hourly-rate id matches; returns null when none matches or
// the settings have no project list.
const CQelTypeLean* CDlgModHourlyRate::ProjectUsing(const CStringLean& rateId) const {
  const CQelTypeListLean* projects = m_pSettings->GetProjects();
  for (int index = 0; projects != nullptr && index < projects->GetCount(); ++index) {
    const auto* project = dynamic_cast<const CProjectLean*>(projects->GetAt(index));
    if (project != nullptr && project->GetHourlyRateId() == rateId) {
      return project;
    }
  }
  return nullptr;
}

void CDlgModHourlyRate::OnDelete() {
  const HTREEITEM selected = m_tree.GetSelectedItem();
  // Exceptions are deleted without a usage check; a rate is deleted only when no project names it.
  if (IsExceptionNode(selected)) {
    if (const CHourlyRateExceptionLean* exception = GetNodeException(selected)) {
      m_pSink->ExecuteCommand(std::make_unique<CDeleteHourlyRateExceptionCommand>(
          m_pRates, NodeRateId(selected), m_pSettings->GetTypeDatabase(), exception->GetId(), TRUE));
    }
  } else if (const CHourlyRateLean* rate = GetNodeRate(selected)) {
    if (const CQelTypeLean* project = ProjectUsing(rate->GetId())) {
      CString text;
      // The message names the rate first and the project second, in the order of the two %s in the
      // text.
      text.Format(qel::LoadText(kRateInUse), qel::DisplayNameOf(*rate).GetBuffer(),
                  qel::DisplayNameOf(*project).GetBuffer());
      ShowWarning(text);
    } else {
      m_pSink->ExecuteCommand(std::make_unique<CDeleteQelTypeCommand>(
          kDeleteDescription, m_pRates, m_pSettings->GetTypeDatabase(), rate->GetId(), TRUE));
    }
  }
  UpdateCommandStates();
}

void CDlgModHourlyRate::Move(bool up) {
  int index = -1;
  CHourlyRateLean* rate = nullptr;
  if (CanMove(up, index, rate)) {
    // The command gets the rate's id and the exception's current position, with the direction
    // passed as a BOOL.
    m_pSink->ExecuteCommand(std::make_unique<CMoveHourlyRateExceptionCommand>(
        m_pRates, rate->GetId(), m_pSettings->GetTypeDatabase(), index, up ? TRUE : FALSE, TRUE));
  }
  UpdateCommandStates();
}

void CDlgModHourlyRate::OnShowHidden() {
  // Toggles the choice, saves it under the dialog's key and rebuilds the whole tree, since hidden
  // rates must appear or disappear.
  m_bShowHidden = m_bShowHidden ? FALSE : TRUE;
  CQelDevSettings::WriteShowHiddenItems(m_strKeyPath, m_bShowHidden);
  FillTree();
  UpdateCommandStates();
}

// --- The hourly-rate list's notifications ---

bool CDlgModHourlyRate::IsRateList(const CPtrListLean* list) const {
  return list != nullptr && list == static_cast<const CPtrListLean*>(m_pRates);
}

void CDlgModHourlyRate::OnItemInserted(void* item, int /*index*/, CPtrListLean* list) {
  auto* rate = static_cast<CQelTypeLean*>(item);
  if (IsRateList(list) && dynamic_cast<CHourlyRateLean*>(rate) != nullptr) {
    // The new rate's node is appended at the end of the top level, whatever index the list
    // reports.
    InsertRateItem(static_cast<CHourlyRateLean*>(rate));
  }
}

void CDlgModHourlyRate::OnItemReplaced(void*, int, CPtrListLean*) {}

void CDlgModHourlyRate::OnItemRemoved(void* item, int /*index*/, CPtrListLean* list) {
  if (!IsRateList(list)) {
    return;
  }
  // The removed item is found by id among the top nodes; an item that has no node, such as a
  // hidden rate, is skipped.
  if (const HTREEITEM node = FindRateItem(static_cast<const CQelTypeLean*>(item)->GetId())) {
    DeleteNode(node);
  }
}

void CDlgModHourlyRate::OnAllRemoved(CPtrListLean*) {}

void CDlgModHourlyRate::OnBeginUpdate(int, CPtrListLean*) {}

void CDlgModHourlyRate::OnEndUpdate(int, CPtrListLean*) {}

void CDlgModHourlyRate::OnItemChanged(void* item, int /*index*/, CPtrListLean* list) {
  // A changed rate gets its text and exception nodes rebuilt, and when it has exceptions its node
  // is expanded so they show.
  auto* rate = dynamic_cast<CHourlyRateLean*>(static_cast<CQelTypeLean*>(item));
  const HTREEITEM node = IsRateList(list) && rate != nullptr ? FindRateItem(rate->GetId()) : nullptr;
  if (node == nullptr) {
    return;
  }
  UpdateItem(node, rate);
  if (rate->GetExceptions()->GetCount() > 0) {
    m_tree.Expand(node, TVE_EXPAND);
  }
}

// --- The tree's owner ---

void CDlgModHourlyRate::OnTapAndHold(int x, int y, HTREEITEM hItem) {
  if (hItem == nullptr) {
    return;
  }
  POINT point{x, y};
  // The gesture arrives in the tree's client coordinates, but the popup needs screen coordinates.
  m_tree.ClientToScreen(&point);
  CMenu menu;
  if (!menu.LoadMenu(kContextMenu)) {
    return;
  }
  // The popup shown depends on whether the node is a rate or an exception.
  CMenu* popup = menu.GetSubMenu(IsExceptionNode(hItem) ? kExceptionPopup : kRatePopup);
  if (popup == nullptr) {
    return;
  }
  UpdateMenuStates(popup);
  popup->TrackPopupMenu(TPM_LEFTALIGN, point.x, point.y, this);
}
