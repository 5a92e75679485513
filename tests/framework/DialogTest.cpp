// Dialogs: a modal run ends with the button, key or close that ended it; OnInitDialog runs
// first and may end the dialog at once; data exchange fills and reads the controls.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "FrameworkTestSupport.h"
#include "framework/DataExchange.h"
#include "framework/Dialog.h"
#include "framework/WindowResources.h"
#include "framework/core/MessageBox.h"
#include "framework/core/MessageBoxSeam.h"

namespace {

// Dialog template id under which RegisterTemplate builds the content; NameDialog and the modeless
// test both use it.
constexpr UINT kTemplate = 145;
// Control ids of the edit and of the extra button; Button() and GetDlgItem find controls by them.
constexpr int kNameEdit = 1006, kOtherButton = 1023;

// Builds the template's content: an edit above three buttons, each tagged with the control id that
// Button(), GetDlgItem and DDX_Text go by.
void RegisterTemplate() {
  qel::WindowResources::RegisterDialog(kTemplate, [](QWidget* content) {
    content->setWindowTitle(u"Nouveau jour"_qs);
    auto* layout = new QVBoxLayout(content);
    auto* edit = new QLineEdit(content);
    qel::SetControlId(edit, kNameEdit);
    layout->addWidget(edit);
    for (auto [text, id] : {std::pair{u"Autre"_qs, kOtherButton}, {u"OK"_qs, IDOK}, {u"Annuler"_qs, IDCANCEL}}) {
      auto* button = new QPushButton(text, content);
      qel::SetControlId(button, id);
      // Only OK is the default button, which the Enter case of the modal-run test relies on to end
      // with IDOK.
      button->setDefault(id == IDOK);
      layout->addWidget(button);
    }
  });
}

class NameDialog : public CDialog {
 public:
  NameDialog() : CDialog(kTemplate) {
    // Binds the extra button's id in the command table; its clicks are only counted and do not end
    // the run.
    OnCommand(kOtherButton, [this] { ++otherClicks; });
  }
  BOOL OnInitDialog() override {
    ++inits;
    // After the base call the edit holds m_name, as the data-exchange test checks with "Projet".
    CDialog::OnInitDialog();
    if (closeAtOnce) {
      // The close goes through OnCancel, so DoModal returns IDCANCEL with one cancel counted and
      // no modal widget left.
      SendMessage(WM_CLOSE);  // ends the run before it is shown
    }
    return TRUE;
  }
  void OnOK() override {
    ++oks;
    // Reads the controls into m_name before the check, so after a refusal m_name keeps the empty
    // text the user left.
    UpdateData(TRUE);
    if (m_name.IsEmpty()) {
      AfxMessageBox(u"Le nom de doit pas être vide.", MB_OK | MB_ICONWARNING);
      return;  // stays open
    }
    CDialog::OnOK();
  }
  void OnCancel() override {
    ++cancels;
    CDialog::OnCancel();
  }
  // One routine serves both directions: the edit is filled from m_name when the dialog starts, and
  // m_name is read back by UpdateData(TRUE).
  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, kNameEdit, m_name); }

  CString m_name = u"Projet";
  bool closeAtOnce = false;
  int inits = 0, oks = 0, cancels = 0, otherClicks = 0;
};

QPushButton* Button(QWidget* dialog, int nID) {
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    if (qel::ControlId(button) == nID) {
      return button;
    }
  }
  return nullptr;
}

class DialogTest : public ::testing::Test {
 protected:
  // Every test needs the process's one QApplication before a widget is made, and the template
  // registered under kTemplate.
  void SetUp() override {
    qel::test::Application();
    RegisterTemplate();
  }
};

// One way of ending the modal run: a trace name, the action applied to the shown dialog, and the
// value DoModal must return.
struct EndCase {
  const char* name;
  std::function<void(QWidget*)> end;
  INT_PTR result;
};

TEST_F(DialogTest, ModalRunEndsAsTheUserEndsIt) {
  const std::vector<EndCase> cases = {
      {"OK button", [](QWidget* d) { QTest::mouseClick(Button(d, IDOK), Qt::LeftButton); }, IDOK},
      {"Cancel button", [](QWidget* d) { QTest::mouseClick(Button(d, IDCANCEL), Qt::LeftButton); }, IDCANCEL},
      {"Enter", [](QWidget* d) { QTest::keyClick(d->findChild<QLineEdit*>(), Qt::Key_Return); }, IDOK},
      {"Escape", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); }, IDCANCEL},
      {"window closed", [](QWidget* d) { d->close(); }, IDCANCEL},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    NameDialog dialog;
    QString title;
    // Queued before DoModal, which blocks in its event loop; the action runs once the dialog is
    // the active modal widget.
    qel::test::WhenModal([&](QWidget* shown) {
      title = shown->windowTitle();
      c.end(shown);
    });
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(dialog.inits, 1);
    // Exactly one of OnOK and OnCancel runs per end; Escape and closing the window both go through
    // OnCancel.
    EXPECT_EQ(dialog.oks, c.result == IDOK ? 1 : 0);
    EXPECT_EQ(dialog.cancels, c.result == IDCANCEL ? 1 : 0);
    EXPECT_EQ(title, u"Nouveau jour");
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr) << "the window is gone after the run";
  }
}

TEST_F(DialogTest, DataExchangeFillsTheControlsAndReadsThemBackOnOK) {
  NameDialog dialog;
  QString shown;
  qel::test::WhenModal([&](QWidget* d) {
    auto* edit = d->findChild<QLineEdit*>();
    shown = edit->text();
    edit->clear();
    QTest::keyClicks(edit, u"Client A"_qs);
    // Clicked before OK to show that a template button reaches the command table without ending
    // the run.
    QTest::mouseClick(Button(d, kOtherButton), Qt::LeftButton);
    QTest::mouseClick(Button(d, IDOK), Qt::LeftButton);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(shown, u"Projet");
  EXPECT_EQ(dialog.m_name, u"Client A");
  EXPECT_EQ(dialog.otherClicks, 1) << "a template button reaches the dialog's command table";
}

TEST_F(DialogTest, RefusingOKKeepsTheDialogOpen) {
  // Records the AfxMessageBox calls, so the refusal's warning can be checked through Calls().
  qel::MessageBoxSeam seam;
  NameDialog dialog;
  qel::test::WhenModal([&](QWidget* d) {
    d->findChild<QLineEdit*>()->clear();
    QTest::mouseClick(Button(d, IDOK), Qt::LeftButton);
    // Checked inside the action, while the run is still going after the refused OK.
    EXPECT_TRUE(d->isVisible());
    QTest::mouseClick(Button(d, IDCANCEL), Qt::LeftButton);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.oks, 1);
  ASSERT_EQ(seam.Calls().size(), 1u);
  EXPECT_EQ(seam.Calls()[0].type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
  EXPECT_EQ(dialog.m_name, u"") << "the members hold what was read before the refusal";
}

TEST_F(DialogTest, DialogThatClosesItselfWhileBeingCreatedNeverShows) {
  NameDialog dialog;
  dialog.closeAtOnce = true;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.inits, 1);
  EXPECT_EQ(dialog.cancels, 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(DialogTest, ModelessDialogAndItsControls) {
  NameDialog dialog;
  // Create makes the modeless dialog from the same template and shows it without a run of its own.
  ASSERT_TRUE(dialog.Create(kTemplate));
  EXPECT_TRUE(dialog.IsWindowVisible());
  CWnd* edit = dialog.GetDlgItem(kNameEdit);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetDlgCtrlID(), kNameEdit);
  EXPECT_EQ(edit->GetParent(), &dialog);
  CString text;
  edit->GetWindowText(text);
  EXPECT_EQ(text, u"Projet");
  dialog.SetDlgItemText(kNameEdit, u"Autre");
  dialog.GetDlgItemText(kNameEdit, text);
  EXPECT_EQ(text, u"Autre");
  EXPECT_EQ(dialog.GetDlgItem(4242), nullptr);
  EXPECT_TRUE(dialog.DestroyWindow());
  // The window is already gone, so a second destroy reports failure.
  EXPECT_FALSE(dialog.DestroyWindow());
}

}  // namespace
