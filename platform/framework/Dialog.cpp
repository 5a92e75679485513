/*
 * Runs a template dialog either modally (DoModal) or modelessly (Create). Both build a
 * RoutedDialog around one content widget filled from the template, wrap it and route its controls'
 * commands. EndDialog records the result and closes the window, and commands the dialog leaves
 * unhandled fall through to the application.
 */
#include "framework/Dialog.h"

#include <QDialog>
#include <QVBoxLayout>

#include "framework/ModalLoop.h"
#include "framework/RoutedDialog.h"
#include "framework/WinApp.h"
#include "framework/WindowResources.h"


CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {
  OnCommand(IDOK, [this] { OnOK(); });
  OnCommand(IDCANCEL, [this] { OnCancel(); });
}

CDialog::~CDialog() = default;

QDialog* CDialog::GetDialog() const { return qobject_cast<QDialog*>(GetWidget()); }

QWidget* CDialog::BuildContent(QWidget* window) {
  auto* layout = new QVBoxLayout(window);  // owned by window
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* content = new QWidget(window);
  // A stretch factor of 1 lets the content take all the space in the layout.
  layout->addWidget(content, 1);
  qel::WindowResources::BuildDialog(m_nIDTemplate, content);
  // A title that the template sets on the content is lifted to the top-level window.
  if (!content->windowTitle().isEmpty()) {
    window->setWindowTitle(content->windowTitle());
  }
  return content;
}

QWidget* CDialog::BuildWindow(QWidget* parent) {
  auto* dialog = new qel::RoutedDialog(parent);  // owned by this wrapper once created
  BuildContent(dialog);
  return dialog;
}


INT_PTR CDialog::DoModal() {
  // A dialog whose window already exists cannot run again; -1 reports this and also a failed
  // creation.
  if (GetWidget() != nullptr) {
    return -1;
  }
  m_bEnded = false;
  m_nModalResult = -1;
  QWidget* owner = GetSafeOwnerWidget(m_pParentWnd);
  CREATESTRUCT cs;
  cs.lpszClass = u"Dialog";
  if (!CreateFromWidget(BuildWindow(owner), cs, FromWidget(owner), 0)) {
    return -1;
  }
  RouteControlCommands(GetWidget());
  qel::RunModalLoop(*this, m_bEnded, m_nModalResult);
  // This stays -1 unless EndDialog set it while the loop ran.
  const INT_PTR result = m_nModalResult;
  DestroyWindow();
  return result;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  if (GetWidget() != nullptr) {
    return FALSE;
  }
  m_nIDTemplate = nIDTemplate;
  m_pParentWnd = pParentWnd;
  m_bEnded = false;
  QWidget* owner = GetSafeOwnerWidget(m_pParentWnd);
  CREATESTRUCT cs;
  cs.lpszClass = u"Dialog";
  if (!CreateFromWidget(BuildWindow(owner), cs, FromWidget(owner), 0)) {
    return FALSE;
  }
  RouteControlCommands(GetWidget());
  // WM_INITDIALOG reaches OnInitDialog through OnWndMsg, and a TRUE answer asks for focus on the
  // first field.
  const bool focusFirstField = SendMessage(WM_INITDIALOG) != FALSE;
  // OnInitDialog may end or destroy the dialog, and in that case it is never shown.
  if (!m_bEnded && GetWidget() != nullptr) {
    qel::PrepareKeyboard(GetWidget(), focusFirstField);
    GetWidget()->show();
  }
  return TRUE;
}

void CDialog::EndDialog(int nResult) {
  m_nModalResult = nResult;
  m_bEnded = true;
  if (QDialog* dialog = GetDialog()) {
    // The qualified call runs QDialog's own done, bypassing any override.
    dialog->QDialog::done(nResult);
  } else if (GetWidget() != nullptr) {
    GetWidget()->hide();
  }
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_INITDIALOG) {
    *pResult = OnInitDialog();
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // A failed validation leaves the dialog open.
  if (!UpdateData(TRUE)) {
    return;
  }
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Closing acts as a Cancel command, so any IDCANCEL handler sees it.
void CDialog::OnClose() { OnCmdMsg(IDCANCEL, CN_COMMAND, nullptr); }

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) {
  if (CWnd::OnCmdMsg(nID, nCode, pCmdUI)) {
    return TRUE;
  }
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->OnCmdMsg(nID, nCode, pCmdUI);
}
