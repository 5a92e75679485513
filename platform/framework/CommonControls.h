#pragma once
// The vocabulary of the device's list-view and tree-view controls as the framework's list and
// tree controls speak it: styles, item states, rectangles, hit-test results, the mouse and
// keyboard messages they pass to their wrappers, owner drawing and the notifications
// (WM_NOTIFY) they send to their parent window.

#include "framework/core/WinUser.h"

class QPainter;

// Messages of the controls.
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_KEYDOWN 0x0100
#define WM_CHAR 0x0102
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205

// Keys and buttons held during a mouse message (its wParam).
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008

constexpr short GET_X_LPARAM(LPARAM lParam) { return static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam))); }
constexpr short GET_Y_LPARAM(LPARAM lParam) { return static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam))); }

// The header of every notification.
struct NMHDR {
  HWND hwndFrom = nullptr;
  UINT_PTR idFrom = 0;
  UINT code = 0;
};
using LPNMHDR = NMHDR*;

#define NM_FIRST 0U
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)

// ---- List view ----

// Styles (the low word of the window style).
#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_OWNERDRAWFIXED 0x0400
#define LVS_ALIGNLEFT 0x0800
#define LVS_NOCOLUMNHEADER 0x4000

// Extended styles.
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_SUBITEMIMAGES 0x00000002
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_FULLROWSELECT 0x00000020

// Item states.
#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_CUT 0x0004
#define LVIS_DROPHILITED 0x0008
#define LVIS_OVERLAYMASK 0x0F00
#define LVIS_STATEIMAGEMASK 0xF000
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT index) { return index << 12; }
constexpr UINT STATEIMAGEINDEX(UINT state) { return (state & LVIS_STATEIMAGEMASK) >> 12; }

// What a notification's item carries.
#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008

// GetNextItem.
#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002

// Columns.
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVCFMT_JUSTIFYMASK 0x0003

#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008

struct LVCOLUMN {
  UINT mask = 0;
  int fmt = LVCFMT_LEFT;
  int cx = 0;
  LPWSTR pszText = nullptr;  // filled up to cchTextMax characters, terminated
  int cchTextMax = 0;
  int iSubItem = 0;
};

// Item rectangles.
#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

// Image lists.
#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

// Hit tests.
#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
#define LVHT_ONITEMSTATEICON 0x0008
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
#define LVHT_ABOVE 0x0008
#define LVHT_BELOW 0x0010

struct LVHITTESTINFO {
  POINT pt{0, 0};  // client coordinates of the control
  UINT flags = 0;
  int iItem = -1;
  int iSubItem = -1;
};

// Notifications of the list.
#define LVN_FIRST (0U - 100U)
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)

// A cell's text that the list asks its parent for (LVN_GETDISPINFOW) each time it needs it, in
// place of a text it keeps: given as the text of InsertItem or SetItemText. A list of thousands
// of rows then spells the texts of the rows it shows.
#define LPSTR_TEXTCALLBACKW (reinterpret_cast<LPWSTR>(static_cast<INT_PTR>(-1)))
#define LVN_GETDISPINFOW (LVN_FIRST - 77)

struct LVITEMW {
  UINT mask = 0;  // LVIF_*
  int iItem = -1;
  int iSubItem = 0;
  UINT state = 0;
  UINT stateMask = 0;
  LPWSTR pszText = nullptr;
  int cchTextMax = 0;
  int iImage = -1;
  LPARAM lParam = 0;  // the item's data
};

// The cell whose text the list asks for: the parent copies the text into pszText (at most
// cchTextMax characters, the terminator included), or points pszText at a text of its own that
// stays until its next answer.
struct NMLVDISPINFOW {
  NMHDR hdr;
  LVITEMW item;
};

struct NMLISTVIEW {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  UINT uChanged = 0;  // LVIF_*
  POINT ptAction{0, 0};
  LPARAM lParam = 0;  // the item's data
};
using LPNMLISTVIEW = NMLISTVIEW*;

// Owner drawing. The device context of a drawn item is the painter of the paint in progress.
#define ODT_LISTVIEW 102
#define ODA_DRAWENTIRE 0x0001
#define ODS_SELECTED 0x0001
#define ODS_FOCUS 0x0010

struct DRAWITEMSTRUCT {
  UINT CtlType = ODT_LISTVIEW;
  UINT CtlID = 0;
  UINT itemID = 0;  // the row
  UINT itemAction = ODA_DRAWENTIRE;
  UINT itemState = 0;  // ODS_*
  HWND hwndItem = nullptr;
  QPainter* pDC = nullptr;
  RECT rcItem{0, 0, 0, 0};  // the row's bounds in client coordinates
  DWORD_PTR itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

struct MEASUREITEMSTRUCT {
  UINT CtlType = ODT_LISTVIEW;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemWidth = 0;
  UINT itemHeight = 0;  // proposed on entry, the answer on return
  DWORD_PTR itemData = 0;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

// Finding a row.
#define LVFI_PARAM 0x0001

struct LVFINDINFO {
  UINT flags = LVFI_PARAM;
  LPARAM lParam = 0;  // the item data looked for
};

// Sorting: negative when the first item goes before the second.
using PFNLVCOMPARE = int (*)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

// ---- Tree view ----

struct _TREEITEM;
using HTREEITEM = _TREEITEM*;

#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<INT_PTR>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<INT_PTR>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<INT_PTR>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<INT_PTR>(-0x0FFFD)))

// InsertItem masks: the item's text, its datum.
#define TVIF_TEXT 0x0001
#define TVIF_PARAM 0x0004

// Styles.
#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_SHOWSELALWAYS 0x0020

// GetNextItem / Select.
#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_CARET 0x0009

// Expand.
#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
#define TVE_TOGGLE 0x0003

// Hit tests.
#define TVHT_NOWHERE 0x0001
#define TVHT_ONITEMICON 0x0002
#define TVHT_ONITEMLABEL 0x0004
#define TVHT_ONITEMINDENT 0x0008
#define TVHT_ONITEMBUTTON 0x0010
#define TVHT_ONITEMRIGHT 0x0020
#define TVHT_ONITEMSTATEICON 0x0040
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)

struct TVHITTESTINFO {
  POINT pt{0, 0};  // client coordinates of the control
  UINT flags = 0;
  HTREEITEM hItem = nullptr;
};

// Notifications of the tree.
#define TVN_FIRST (0U - 400U)
#define TVN_SELCHANGED (TVN_FIRST - 2)
#define TVN_ITEMEXPANDED (TVN_FIRST - 6)

#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002

struct NMTREEVIEW {
  NMHDR hdr;
  UINT action = TVC_UNKNOWN;
  HTREEITEM itemOld = nullptr;
  HTREEITEM itemNew = nullptr;
  POINT ptDrag{0, 0};
};
using LPNMTREEVIEW = NMTREEVIEW*;
