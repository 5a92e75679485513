#pragma once
// The property sheet: pages on tabs with OK and "Annuler" (and "Appliquer" unless
// PSH_NOAPPLYNOW). A page's window is created when the page is first shown. OK asks the
// shown page to let go (OnKillActive), then applies every page that was created, in page
// order; a page that refuses keeps the sheet open and is shown. Pages never shown write
// nothing. The pages belong to the caller.

#include <QSize>

#include <vector>

#include "framework/Wnd.h"
#include "framework/core/String.h"

class CPropertyPage;
class QDialog;
class QPushButton;
class QTabWidget;

#define PSH_DEFAULT 0x00000000
#define PSH_PROPTITLE 0x00000001
#define PSH_NOAPPLYNOW 0x00000080

#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5

#define ID_APPLY_NOW 0x3021

struct PROPSHEETHEADER {
  DWORD dwSize = sizeof(PROPSHEETHEADER);
  DWORD dwFlags = PSH_DEFAULT;
  UINT nStartPage = 0;
};

class CPropertySheet : public CWnd {
 public:
  CPropertySheet();
  explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CPropertySheet(LPCWSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CPropertySheet() override;

  void AddPage(CPropertyPage* pPage);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int nPage) const;
  int GetPageIndex(const CPropertyPage* pPage) const;  // -1 when not a page of this sheet
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const { return m_nActive; }
  // Shows the page (creating it when needed) after the shown page let go; before the sheet
  // runs it chooses the start page.
  BOOL SetActivePage(int nPage);
  BOOL SetActivePage(CPropertyPage* pPage);
  void SetTitle(LPCWSTR lpszText, UINT nStyle = 0);

  // IDOK or IDCANCEL; -1 when the sheet could not be created.
  virtual INT_PTR DoModal();
  // Shows the start page (m_psh.nStartPage; the first page when out of range). Overrides
  // call it first.
  virtual BOOL OnInitDialog();
  void EndDialog(int nEndID);
  BOOL PressButton(int nButton);

  QDialog* GetDialog() const;
  QTabWidget* GetTabControl() const { return m_tabs; }

  // A page's SetModified: "Appliquer" follows whether any page is modified.
  void OnPageModified();

  PROPSHEETHEADER m_psh;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void OnClose() override;  // as Cancel

 private:
  void OnSheetOK();
  void OnSheetCancel();
  void OnSheetApply();
  bool LeaveActivePage();
  bool ApplyPages();
  bool ShowPage(int nPage);  // creates it when needed, then OnSetActive
  void ShowTab(int nPage);   // the tab only, without notifications
  void OnTabChanged(int nPage);
  QWidget* BuildWindow(QWidget* parent);
  void AddSlot(const CPropertyPage& page);
  void ReserveRoomForPages();

  std::vector<CPropertyPage*> m_pages;
  std::vector<QWidget*> m_slots;  // each page's place in the tabs
  QSize m_pageRoom{0, 0};         // what the largest page's template takes
  CWnd* m_pParentWnd = nullptr;
  CString m_strCaption;
  QTabWidget* m_tabs = nullptr;
  QPushButton* m_applyButton = nullptr;
  int m_nActive = -1;
  bool m_switchingTab = false;
  int m_nModalResult = -1;
  bool m_bEnded = false;
};
