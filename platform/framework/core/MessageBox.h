#pragma once
// Message boxes: the device's MessageBoxW and the framework's AfxMessageBox, widget-free.
// A box is answered by the innermost qel::MessageBoxSeam when a test installed one, else by
// the presenter that the window side installs (a real dialog with French buttons), else by
// its default button.

#include <functional>
#include <vector>

#include "framework/core/String.h"
#include "framework/core/WinUser.h"

// Shows text with caption (null: "Erreur") and the buttons and icon of uType (MB_*);
// returns the id of the button chosen (IDOK, IDCANCEL, IDYES, IDNO, IDRETRY, ...).
int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);

// The framework's box: owned by the active window, captioned with the application's name.
int AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The same with a string resource as its text.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = 0);

namespace qel {

struct MessageBoxButton {
  int id;             // IDOK, IDCANCEL, ...
  const char16_t* text;  // "OK", "Annuler", "Oui", "Non", "Réessayer", ...
};

// The buttons of a box, left to right.
std::vector<MessageBoxButton> MessageBoxButtons(UINT uType);
// The button that Enter chooses (MB_DEFBUTTON1..3, clamped to the buttons present).
int MessageBoxDefaultAnswer(UINT uType);
// The answer when the box is closed or Escape is pressed: Cancel where there is one, No in a
// Yes/No box; 0 when the box cannot be dismissed that way (Abort/Retry/Ignore).
int MessageBoxEscapeAnswer(UINT uType);

using MessageBoxPresenter =
    std::function<int(HWND owner, const CString& text, const CString& caption, UINT uType)>;
void SetMessageBoxPresenter(MessageBoxPresenter presenter);

// The caption of AfxMessageBox (the application's name); the application object sets it.
void SetAfxMessageBoxCaption(const CString& caption);
CString GetAfxMessageBoxCaption();

}  // namespace qel
