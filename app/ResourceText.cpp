/*
 * Loads string-table texts and shows warning boxes captioned with the program's warning text.
 */
#include "app/ResourceText.h"

#include "framework/core/MessageBox.h"
#include "wince/Resources.h"

namespace qel {

CString LoadText(UINT id) { return CString(LoadStringResource(id)); }

int WarningBox(HWND owner, const CString& text, UINT type) {
  return MessageBoxW(owner, text, LoadText(kIdsWarningCaption), type);
}

}  // namespace qel
