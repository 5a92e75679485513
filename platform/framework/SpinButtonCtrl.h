#pragma once
// The up-down control (spin button): the window wrapper of a qel::UpDownControl placed by a
// dialog template and bound with DDX_Control. The control tells its parent window of every
// press of an arrow with WM_NOTIFY UDN_DELTAPOS (an NMUPDOWN); the parent answers 0 to let
// the position change.

#include "framework/CommonControls.h"
#include "framework/Wnd.h"

#define UDN_FIRST (0U - 721U)
#define UDN_DELTAPOS (UDN_FIRST - 1)

struct NMUPDOWN {
  NMHDR hdr;
  int iPos = 0;    // the position before the change
  int iDelta = 0;  // the proposed change: negative for the up arrow in the default range
};
using LPNMUPDOWN = NMUPDOWN*;

namespace qel {
class UpDownControl;
}

class CSpinButtonCtrl : public CWnd {
 public:
  CSpinButtonCtrl();
  ~CSpinButtonCtrl() override;

  // Null when no up-down widget is bound.
  qel::UpDownControl* GetUpDownControl() const;

  // The range runs from nLower (the down arrow's end) to nUpper (the up arrow's end); the
  // default is 100 to 0.
  void SetRange32(int nLower, int nUpper);
  void GetRange32(int& nLower, int& nUpper) const;
  // The previous position.
  int SetPos32(int nPos);
  int GetPos32() const;
};
