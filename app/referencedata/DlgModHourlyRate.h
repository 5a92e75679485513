#pragma once
// The management of the hourly rates: a tree whose top nodes are the rates and whose child
// nodes are each rate's exceptions in their order. Rates and exceptions are added, edited,
// deleted and (exceptions) moved up and down, every change an undoable command handed to the
// command sink; the tree follows the hourly-rate list through its notifications, whoever changed
// it (this dialog, undo and redo, a reload of the reference data).
//
// A node refers to its item by id: a top node by its rate's id, a child node by its rate's id
// and its position among the rate's exceptions. Never by address: a move, a reload or an undo
// replaces the exception objects, and every change to a rate's exceptions rebuilds its child
// nodes.

#include <unordered_map>

#include "QelCommon/ListLeanObserver.h"
#include "QelCommon/StringLean.h"
#include "app/QelDevDlgBase.h"
#include "app/controls/QelDevTreeCtrl.h"
#include "app/controls/TreeCtrlOwner.h"

class CCommandSink;
class CHourlyRateExceptionLean;
class CHourlyRateLean;
class CQelTypeLean;
class CQelTypeListLean;

class CDlgModHourlyRate : public CQelDevDlgBase, public CListLeanObserver, public CTreeCtrlOwner {
 public:
  static constexpr UINT IDD = 163;
  static constexpr UINT kMenuBarId = 155;

  // Commands.
  static constexpr UINT kCmdAdd = 32817;
  static constexpr UINT kCmdAddException = 32901;
  static constexpr UINT kCmdDelete = 32832;
  static constexpr UINT kCmdMoveUp = 32903;
  static constexpr UINT kCmdMoveDown = 32904;
  static constexpr UINT kCmdProperties = 32833;
  static constexpr UINT kCmdShowHidden = 32834;

  // Controls.
  static constexpr int kHeaderStatic = 1060;
  static constexpr int kLabelStatic = 1061;
  static constexpr int kTree = 1091;

  // The flag of the item operations: a rate or an exception.
  static constexpr int kRateItem = 0;
  static constexpr int kExceptionItem = 1;

  // Shows hidden rates as the dialog's key says (DWORD "ShowHiddenItems", not shown when
  // missing).
  CDlgModHourlyRate(CCommandSink* sink, CQelDevSettings* settings, CWnd* parent);
  ~CDlgModHourlyRate() override;

  void GetCommandState(UINT nID, BOOL& bEnabled, BOOL& bChecked) override;

  // A new rate or exception (new id, defaults), owned by the caller.
  virtual CQelTypeLean* CreateItem(int flag);
  // Writes the rate node's text and rebuilds its exception nodes.
  virtual void UpdateItem(HTREEITEM node, CHourlyRateLean* rate);
  virtual BOOL IncludeItem(CQelTypeLean* item, int flag);
  // Runs the rate dialog or the exception sheet on the new item of the list; TRUE when the item
  // is to be added.
  virtual BOOL EditNewItems(CQelTypeListLean* list, int flag);
  // Runs the rate dialog or the exception sheet on the copies; the edited copies (the caller owns
  // them), or null when nothing is to be taken.
  virtual CQelTypeListLean* EditItems(CQelTypeListLean* list, int flag);
  virtual BOOL CanDelete();

  CQelDevTreeCtrl& GetTreeCtrl() { return m_tree; }
  BOOL IsShowingHidden() const { return m_bShowHidden; }
  // The rate a node stands for (a child node: its parent's rate); null for none.
  CHourlyRateLean* GetNodeRate(HTREEITEM node) const;
  // The exception a child node stands for; null for a top node or none.
  CHourlyRateExceptionLean* GetNodeException(HTREEITEM node) const;
  // The top node of the rate with exactly this id, or null.
  HTREEITEM FindRateItem(const CStringLean& id) const;
  // The child node of the rate's exception of that id, or null.
  HTREEITEM FindExceptionItem(const CStringLean& rateId, const CStringLean& exceptionId) const;

  // CListLeanObserver: the tree follows the hourly-rate list.
  void OnItemInserted(void* item, int index, CPtrListLean* list) override;
  void OnItemReplaced(void* item, int index, CPtrListLean* list) override;
  void OnItemRemoved(void* item, int index, CPtrListLean* list) override;
  void OnAllRemoved(CPtrListLean* list) override;
  void OnBeginUpdate(int hint, CPtrListLean* list) override;
  void OnEndUpdate(int hint, CPtrListLean* list) override;
  void OnItemChanged(void* item, int index, CPtrListLean* list) override;

  // CTreeCtrlOwner: the context menu of a rate or an exception.
  void OnTapAndHold(int x, int y, HTREEITEM hItem) override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnDestroy() override;

  void OnAdd();
  void OnAddException();
  void OnProperties();
  void OnDelete();
  void OnMoveUp() { Move(true); }
  void OnMoveDown() { Move(false); }
  void OnShowHidden();

 private:
  void FillTree();
  // What was just added becomes the selected node: its commands apply to it at once.
  void SelectAdded(HTREEITEM node);
  void InsertRateItem(CHourlyRateLean* rate);
  void DeleteNode(HTREEITEM node);
  bool IsExceptionNode(HTREEITEM node) const;
  // The position of a child node among its siblings.
  int NodePosition(HTREEITEM node) const;
  // The rate id of the node (a child node: its parent's).
  CStringLean NodeRateId(HTREEITEM node) const;
  // Whether the selected exception can go one place up (down); its position and its rate.
  bool CanMove(bool up, int& index, CHourlyRateLean*& rate) const;
  void Move(bool up);
  bool NameExists(const CStringLean& name) const;
  // The first project that names the rate itself (inherited rates aside), or null.
  const CQelTypeLean* ProjectUsing(const CStringLean& rateId) const;
  void ShowWarning(const CString& text);
  bool IsRateList(const CPtrListLean* list) const;

  CCommandSink* m_pSink;
  CQelTypeListLean* m_pRates;
  CStringLean m_strKeyPath;
  BOOL m_bShowHidden = TRUE;
  // Raised while the tree is filled or an item is added: selection changes then leave the
  // command states alone.
  int m_nFillCount = 0;
  bool m_bObserving = false;
  // The rate id of every top node.
  std::unordered_map<HTREEITEM, CStringLean> m_rateIds;

  CQelDevTreeCtrl m_tree;
  CWnd m_headerStatic;
  CWnd m_labelStatic;
  CString m_strLabel;
};
