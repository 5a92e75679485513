#pragma once
// Data exchange between a window's controls and its members (DoDataExchange): the DDX_
// functions move a value into its control (loading) or out of it (saving); a check that
// fails while saving calls Fail, which ends the exchange and makes UpdateData answer FALSE.

#include <stdexcept>

#include "framework/core/String.h"
#include "wince/WinCETypes.h"

class CWnd;
class QWidget;

namespace qel {

struct DataExchangeFailure : std::runtime_error {
  DataExchangeFailure() : std::runtime_error("data exchange failed") {}
};

}  // namespace qel

class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

  // The control nID of the window; a missing control fails the exchange.
  QWidget* PrepareCtrl(int nIDC);
  [[noreturn]] void Fail();

  BOOL m_bSaveAndValidate;  // TRUE: controls -> members
  CWnd* m_pDlgWnd;
};

// Binds rControl to the control nIDC once (SubclassDlgItem).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// The text of an edit, label, button or combo box.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// A check box: 0, 1, or 2 for indeterminate.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
