#pragma once
// What the column and toolbar choosers share: their one-column list of check boxes and the
// layout of their controls when the dialog is sized.

#include "wince/WinCETypes.h"

class CListCtrl;
class CQelDevDlgBase;
class CWnd;

namespace qel {

// A report list of single selection with the extended styles and one column, captioned by
// string captionId, as wide as the list's client area without a vertical scroll bar.
void PrepareChooserList(CListCtrl& list, DWORD extendedStyles, UINT captionId);
// Fits the list's column to its rows: check box, image and the widest text.
void FitChooserColumn(CListCtrl& list);
// Lays the chooser out for a client area of cx by cy: OK and Cancel in the bottom right
// corner, the list from its place down to one margin above them, and the spin button (when
// there is one) at the right edge with the list ending one margin before it. The margin is
// the list's left offset.
void LayoutChooser(CQelDevDlgBase& dialog, CListCtrl& list, CWnd* spin, int cx, int cy);

}  // namespace qel
