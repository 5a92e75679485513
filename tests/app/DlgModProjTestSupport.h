#pragma once
// The projects dialog's test fixture: a device of its own with a rate and a few projects (one
// of them an orphan), the dialog run with the test's steps, and its tree control read and
// clicked as the user sees it.

#include <gtest/gtest.h>

#include <algorithm>

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ListColumnsTestSupport.h"
#include "ProjectTestSupport.h"
#include "SheetTestSupport.h"
#include "QelCommon/RegistryKey.h"
#include "app/commands/DeleteQelTypeCommand.h"
#include "app/referencedata/DlgLongNameSeparator.h"
#include "app/referencedata/DlgModProj.h"
#include "framework/TreeView.h"
#include "framework/core/MessageBoxSeam.h"

namespace dlg_mod_proj_test {

using qel::test::AddProject;
using qel::test::AddRate;
using qel::test::CutCells;
using qel::test::CutHeaders;
using qel::test::ManagedRows;
using qel::test::NameTo;
using qel::test::Narrow;
using qel::test::ReferenceDevice;
using qel::test::RunModal;
using qel::test::Scripted;
using Texts = std::vector<std::string>;
using Dialog = Scripted<CDlgModProj>;

inline constexpr UINT kAdd = CDlgModTypeTree::kCmdAdd;
inline constexpr UINT kDelete = CDlgModTypeTree::kCmdDelete;
inline constexpr UINT kProperties = CDlgModTypeTree::kCmdProperties;
inline constexpr UINT kListView = CDlgModTypeTree::kCmdListView;
inline constexpr UINT kTreeView = CDlgModTypeTree::kCmdTreeView;
inline constexpr UINT kSeparator = CDlgModTypeTree::kCmdSeparator;
inline constexpr UINT kAutoExpand = CDlgModTypeTree::kCmdAutoExpand;
inline constexpr WCHAR kKey[] = u"SOFTWARE\\Quellorax\\QelDev\\DlgModProj";

// What the dialog's tree control shows.
struct ShownTree {
  CDlgModTypeTree& dialog;

  CQelDevTreeCtrl& Tree() const { return dialog.GetTreeCtrl(); }

  // What `read` finds in the tree as the user sees it on switching to the tree view (the dialog
  // fills a view's control when it is first shown); the list view, when it was shown, comes back.
  template <typename Read>
  auto AsShown(Read read) const {
    const int view = dialog.GetView();
    if (view != CDlgModTypeTree::kViewTree) {
      dialog.SendMessage(WM_COMMAND, CDlgModTypeTree::kCmdTreeView, 0);
    }
    auto result = read();
    if (view == CDlgModTypeTree::kViewList) {
      dialog.SendMessage(WM_COMMAND, CDlgModTypeTree::kCmdListView, 0);
    }
    return result;
  }

  // "Text(child, child)" per top-level node; '+' marks an expanded node with children when
  // asked for.
  std::string Describe(bool expansion = false) const {
    return AsShown([&] {
      std::string text;
      for (HTREEITEM node = Tree().GetRootItem(); node != nullptr; node = Tree().GetNextSiblingItem(node)) {
        text += (text.empty() ? "" : " ") + Describe(node, expansion);
      }
      return text;
    });
  }
  std::string Describe(HTREEITEM node, bool expansion) const {
    std::string text = Narrow(Tree().GetItemText(node));
    HTREEITEM child = Tree().GetChildItem(node);
    if (child == nullptr) {
      return text;
    }
    text += expansion && Tree().IsExpanded(node) ? "+(" : "(";
    for (bool first = true; child != nullptr; child = Tree().GetNextSiblingItem(child), first = false) {
      text += (first ? "" : ", ") + Describe(child, expansion);
    }
    return text + ")";
  }
  // The first node of that text, depth first.
  HTREEITEM Find(const std::string& text) const {
    return AsShown([&] { return FindBelow(text, nullptr); });
  }
  HTREEITEM FindBelow(const std::string& text, HTREEITEM from) const {
    for (HTREEITEM node = from != nullptr ? Tree().GetChildItem(from) : Tree().GetRootItem(); node != nullptr;
         node = Tree().GetNextSiblingItem(node)) {
      if (Narrow(Tree().GetItemText(node)) == text) {
        return node;
      }
      if (HTREEITEM below = FindBelow(text, node)) {
        return below;
      }
    }
    return nullptr;
  }
  // A click on the node, as the user makes it.
  void Click(const std::string& text) const {
    HTREEITEM node = Find(text);
    ASSERT_NE(node, nullptr) << text;
    Tree().EnsureVisible(node);
    RECT rect{};
    Tree().GetItemRect(node, &rect, TRUE);
    qel::TreeView* view = Tree().GetTreeView();
    const QPoint point = QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2) - view->ViewportOffset();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
    ASSERT_EQ(Tree().GetSelectedItem(), node) << text;
  }
  std::string Selected() const {
    HTREEITEM node = Tree().GetSelectedItem();
    return node != nullptr ? Narrow(Tree().GetItemText(node)) : "<none>";
  }
};

class DlgModProjTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddRate(device, u"R1", u"Standard");
    AddProject(device, {u"A", u"Alpha"});
    AddProject(device, {u"A1", u"Analyse", u"A"});
    AddProject(device, {u"A11", u"Atelier", u"A1"});
    AddProject(device, {u"A2", u"Audit", u"A"});
    AddProject(device, {u"B", u"Bravo"});
    AddProject(device, {u"O", u"Orphelin", u"parti"});
  }

  // Runs the dialog (flags, selection list) and does the steps on it.
  INT_PTR Run(const std::function<void(Dialog&, ManagedRows&, ShownTree&)>& steps, DWORD flags = 0,
              CQelTypeListLean* selection = nullptr) {
    Dialog dialog(&device.sink, device.settings.get(), flags, selection, nullptr);
    ManagedRows rows{dialog, dialog.GetListCtrl()};
    ShownTree tree{dialog};
    return RunModal(dialog, [&](QWidget*) { steps(dialog, rows, tree); });
  }
  static void Close(Dialog& dialog) { dialog.EndDialog(IDCANCEL); }

  CQelTypeListLean& Projects() { return *device.settings->GetProjects(); }
  CQelTypeLean* Project(const char16_t* id) { return Projects().FindById(CStringLean(id)); }
  static std::string Label(Dialog& dialog) {
    CString text;
    dialog.GetDlgItemText(CDlgModTypeTree::kLabelStatic, text);
    return Narrow(text);
  }
  static DWORD Stored(LPCWSTR name, DWORD missing = 99) {
    CRegistryKey key(HKEY_LOCAL_MACHINE, kKey, false, true);
    return key.ReadDword(name, missing);
  }

  ReferenceDevice device;
  qel::MessageBoxSeam boxes;
};

}  // namespace dlg_mod_proj_test
