#pragma once
// The dialog: its controls come from the registered dialog template; DoModal runs it and
// answers how it ended (IDOK, IDCANCEL, or what EndDialog was given; -1 when it could not
// be created). OnInitDialog runs before it is shown (it may already end the dialog); the
// OK and Cancel buttons, Enter, Escape and closing the window reach OnOK and OnCancel.

#include "framework/Wnd.h"

class QDialog;

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT nIDTemplate = 0, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  virtual INT_PTR DoModal();
  // Modeless: created and shown; it stays until DestroyWindow.
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  void EndDialog(int nResult);

  // The default loads the members into the controls (UpdateData(FALSE)) and answers TRUE.
  virtual BOOL OnInitDialog();
  // Saves the controls into the members and ends with IDOK; stays open when that fails.
  virtual void OnOK();
  virtual void OnCancel();  // ends with IDCANCEL

  UINT GetTemplateID() const { return m_nIDTemplate; }
  QDialog* GetDialog() const;

  // The dialog's own handlers, then the application's.
  BOOL OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) override;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void OnClose() override;  // as Cancel
  // The window with the template's controls in a content area (command bars go below it).
  virtual QWidget* BuildWindow(QWidget* parent);
  QWidget* BuildContent(QWidget* window);

  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;
  int m_nModalResult = -1;
  bool m_bEnded = false;
};
