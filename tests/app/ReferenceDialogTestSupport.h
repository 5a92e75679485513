#pragma once
// Helpers of the reference-data dialog tests: a temporary device with its settings and an
// undoable command sink, reference items made with fixed ids, the rows of a management
// dialog, and a nested modal window (a sheet opened from a dialog) driven by the test.

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "DialogTestSupport.h"
#include "WidgetTestSupport.h"
#include "QelCommon/PersonLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/WorkTypeLean.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "app/QelDevSettings.h"
#include "app/ResourceDefinitions.h"
#include "app/referencedata/DlgModTypeList.h"
#include "framework/CommandBar.h"
#include "framework/Menu.h"
#include "support/TempDataFolder.h"
#include "support/Patience.h"

namespace qel::test {

inline std::string Narrow(const CStringLean& text) {
  return QString::fromUtf16(text.GetBuffer() != nullptr ? text.GetBuffer() : u"").toStdString();
}
inline std::string Narrow(const CString& text) { return text.ToQString().toStdString(); }

// A device of its own with its settings (and their reference lists) and a sink with undo. Its
// reference database exists and is empty, so the lists hold only what a test adds (a new
// database would receive the program's predefined items).
class ReferenceDevice {
 public:
  ReferenceDevice() : settings(SettingsOnEmptyDatabase()) {
    EnsureGuiApplication();
    ResourceDefinitions::RegisterProgramResources();
  }

  static std::unique_ptr<CQelDevSettings> SettingsOnEmptyDatabase() {
    CQelTypeDatabase(u"QelDevTypes").OpenIfClosed(true);
    return std::make_unique<CQelDevSettings>();
  }

  CWorkTypeLean* AddWorkType(const char16_t* id, const char16_t* name, bool billable = true, bool visible = true) {
    auto* type = new CWorkTypeLean(false);
    type->SetId(CStringLean(id));
    type->SetName(CStringLean(name));
    type->SetBillable(billable);
    type->SetVisible(visible);
    type->SetModified(false);
    settings->GetTypeDatabase()->AddQelType(type, true);
    settings->GetWorkTypes()->AddType(type);
    return type;
  }
  CPersonLean* AddPerson(const char16_t* id, const char16_t* first, const char16_t* last, bool visible = true) {
    auto* person = new CPersonLean(false);
    person->SetId(CStringLean(id));
    person->SetFirstName(CStringLean(first));
    person->SetLastName(CStringLean(last));
    person->SetVisible(visible);
    person->SetModified(false);
    settings->GetTypeDatabase()->AddQelType(person, true);
    settings->GetPersons()->AddType(person);
    return person;
  }
  // Whether the database holds an item of that display name.
  bool IsStored(const std::string& name, int kind = CQelTypeLean::kKindWorkType) const {
    for (const std::string& stored : Stored(kind)) {
      if (stored == name) {
        return true;
      }
    }
    return false;
  }
  // The display names of what the database holds, of one kind.
  std::vector<std::string> Stored(int kind) const {
    CQelTypeListLean stored(true, 100);
    settings->GetTypeDatabase()->Read(&stored, true);
    std::vector<std::string> names;
    for (int i = 0; i < stored.GetCount(); ++i) {
      if (stored.GetAt(i)->GetKind() == kind) {
        CStringLean name;
        stored.GetAt(i)->GetDisplayName(name);
        names.push_back(Narrow(name));
      }
    }
    return names;
  }

  TempDataFolder folder;
  std::unique_ptr<CQelDevSettings> settings;
  TestCommandSink sink;
};

// Edits given to the scripted sheets: false stands for Cancel.
using Editor = std::function<bool(CQelTypeListLean& items)>;

// A management dialog with its item sheet replaced by scripted edits.
template <class Dialog>
class Scripted : public Dialog {
 public:
  using Dialog::Dialog;

  BOOL EditNewItems(CQelTypeListLean* list) override { return onNew && onNew(*list) ? TRUE : FALSE; }
  CQelTypeListLean* EditItems(CQelTypeListLean* list) override {
    editedCounts.push_back(list->GetCount());
    if (!onEdit) {
      return nullptr;
    }
    auto copies = std::make_unique<CQelTypeListLean>(*list);
    return onEdit(*copies) ? copies.release() : nullptr;
  }

  Editor onNew;
  Editor onEdit;
  std::vector<int> editedCounts;
};

// An edit that names the first item.
inline Editor NameTo(const char16_t* name) {
  return [name](CQelTypeListLean& items) {
    items.GetAt(0)->SetName(CStringLean(name));
    return true;
  };
}

// What a management dialog shows in its list.
struct ManagedRows {
  ManagedRows(CDlgModTypeList& listDialog) : dialog(listDialog), list(listDialog.GetListCtrl()) {}
  ManagedRows(CQelDevDlgBase& anyDialog, CQelDevListCtrl& rows) : dialog(anyDialog), list(rows) {}

  CQelDevDlgBase& dialog;
  CQelDevListCtrl& list;

  CQelDevListCtrl& List() const { return list; }
  // The text of the column at that shown position, row by row.
  std::vector<std::string> Column(int subItem) const {
    std::vector<std::string> texts;
    for (int row = 0; row < List().GetItemCount(); ++row) {
      texts.push_back(Narrow(List().GetItemText(row, subItem)));
    }
    return texts;
  }
  std::vector<std::string> Checked(int subItem) const {
    std::vector<std::string> texts;
    for (int row = 0; row < List().GetItemCount(); ++row) {
      if (List().GetCheck(row)) {
        texts.push_back(Narrow(List().GetItemText(row, subItem)));
      }
    }
    return texts;
  }
  int Selected() const { return List().GetNextItem(-1, LVNI_SELECTED); }
  int RowOf(const std::string& text, int subItem) const {
    for (int row = 0; row < List().GetItemCount(); ++row) {
      if (Narrow(List().GetItemText(row, subItem)) == text) {
        return row;
      }
    }
    return -1;
  }
  // Selects the row alone.
  void Select(int row) const {
    for (int other = List().GetNextItem(-1, LVNI_SELECTED); other >= 0; other = List().GetNextItem(-1, LVNI_SELECTED)) {
      List().SetItemState(other, 0, LVIS_SELECTED);
    }
    List().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  void Command(UINT id) const { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
  bool ToolbarEnabled(UINT id) const { return dialog.GetCommandBar()->IsButtonEnabled(id) != FALSE; }
  bool MenuEnabled(UINT id) const {
    CMenu* menu = dialog.GetCommandBar()->GetMenu();
    return menu != nullptr && (menu->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) == 0;
  }
  bool MenuChecked(UINT id) const {
    CMenu* menu = dialog.GetCommandBar()->GetMenu();
    return menu != nullptr && (menu->GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) != 0;
  }
};

// Once a modal window other than `outer` is active, runs action on it once; a window
// still open after the tests' patience is closed, so that a broken test never hangs.
inline void WhenNestedModal(QWidget* outer, std::function<void(QWidget*)> action) {
  WhenShown(
      [outer]() -> QWidget* {
        QWidget* modal = QApplication::activeModalWidget();
        return modal != nullptr && modal != outer && modal->isVisible() ? modal : nullptr;
      },
      [action = std::move(action)](QWidget* modal) {
        QTimer::singleShot(kPatienceMs, modal, [modal] { modal->close(); });
        action(modal);
      });
}

// What a context menu offered: whether the chosen item was enabled (set once the menu is up).
struct PopupChoice {
  std::shared_ptr<bool> enabled = std::make_shared<bool>(false);
};

// Once a context menu is up, chooses its item with that text when it is enabled, else closes
// the menu.
inline PopupChoice ChooseInPopup(const QString& text) {
  PopupChoice choice;
  WhenPopup([text, enabled = choice.enabled](QMenu* menu) {
    for (QAction* action : menu->actions()) {
      if (action->text() == text && action->isEnabled()) {
        *enabled = true;
        menu->setActiveAction(action);
      }
    }
    QTest::keyClick(menu, *enabled ? Qt::Key_Return : Qt::Key_Escape);
  });
  return choice;
}

}  // namespace qel::test
