#pragma once
// The program's texts from its string table, as window code takes them, and the warning box
// that the dialogs put up with the program's warning caption.

#include "framework/core/String.h"
#include "framework/core/WinUser.h"

namespace qel {

// "Quellorax - Avertissement"
inline constexpr UINT kIdsWarningCaption = 65051;

// String `id` of the table; empty when there is none.
CString LoadText(UINT id);

// A message box with the text, captioned "Quellorax - Avertissement", owned by the window (may
// be null); type: its buttons and icon. The button chosen.
int WarningBox(HWND owner, const CString& text, UINT type);

}  // namespace qel
