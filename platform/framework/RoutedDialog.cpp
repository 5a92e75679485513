/*
 * Turns accept and reject into the IDOK and IDCANCEL commands that a clicked button would send to
 * the wrapper. A dialog without a wrapper just closes with that id as its result.
 */
#include "framework/RoutedDialog.h"

#include "framework/WindowFunctions.h"
#include "framework/Wnd.h"

void qel::RoutedDialog::accept() { Route(IDOK); }

void qel::RoutedDialog::reject() { Route(IDCANCEL); }

void qel::RoutedDialog::Route(int nID) {
  if (CWnd* wnd = CWnd::FromWidget(this)) {
    wnd->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), BN_CLICKED),
                     reinterpret_cast<LPARAM>(ToHandle(this)));
  } else {
    QDialog::done(nID);
  }
}
