#pragma once
// A page of a property sheet. Its window is created (OnInitDialog) the first time the page
// is shown; OnSetActive and OnKillActive run as the user moves between pages; when the
// sheet is closed with OK, every page that was created is applied in page order, and a page
// whose OnApply answers FALSE keeps the sheet open.

#include "framework/Dialog.h"
#include "framework/core/String.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
 public:
  // The caption (the tab's text) is the string nIDCaption, else the template's title.
  explicit CPropertyPage(UINT nIDTemplate = 0, UINT nIDCaption = 0);
  CPropertyPage(UINT nIDTemplate, LPCWSTR lpszCaption);
  ~CPropertyPage() override;

  // Every later activation loads the members into the controls again; TRUE.
  virtual BOOL OnSetActive();
  // Saves the controls into the members; FALSE keeps the page shown.
  virtual BOOL OnKillActive();
  // OnOK, then TRUE. FALSE keeps the sheet open on this page.
  virtual BOOL OnApply();
  // The sheet was cancelled: OnCancel.
  virtual void OnReset();
  // May the sheet be cancelled? TRUE.
  virtual BOOL OnQueryCancel();
  void OnOK() override {}
  void OnCancel() override {}

  void SetModified(BOOL bChanged = TRUE);
  BOOL IsModified() const { return m_bModified; }
  const CString& GetCaption() const { return m_strCaption; }
  CPropertySheet* GetSheet() const { return m_pSheet; }

  // A page runs inside its sheet only.
  INT_PTR DoModal() override { return -1; }

 protected:
  QWidget* BuildWindow(QWidget* parent) override;

 private:
  friend class CPropertySheet;
  BOOL CreatePage(QWidget* slot);

  CPropertySheet* m_pSheet = nullptr;
  CString m_strCaption;
  BOOL m_bFirstSetActive = TRUE;
  BOOL m_bModified = FALSE;
};
