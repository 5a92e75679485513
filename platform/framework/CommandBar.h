#pragma once
// A command bar: a bar of buttons (and, optionally, a menu bar's popups) that sends its
// commands to its owner window. On a frame it sits in the bottom toolbar area and the frame
// updates its buttons through the command route when the event loop is idle; in a dialog it
// sits under the dialog's content. Buttons are kept with the device's toolbar states.

#include <QIcon>

#include <memory>
#include <vector>

#include "framework/Menu.h"
#include "framework/Wnd.h"
#include "framework/core/MenuItem.h"

class QAction;
class QObject;
class QToolBar;

#define AFX_IDW_TOOLBAR 0xE800

#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08
#define TBSTATE_INDETERMINATE 0x10

#define TBSTYLE_BUTTON 0x00
#define TBSTYLE_SEP 0x01
#define TBSTYLE_CHECK 0x02
#define TBSTYLE_GROUP 0x04
#define TBSTYLE_CHECKGROUP (TBSTYLE_GROUP | TBSTYLE_CHECK)

struct TBBUTTON {
  int iBitmap = 0;    // index in the image list
  int idCommand = 0;  // 0 for a separator
  BYTE fsState = TBSTATE_ENABLED;
  BYTE fsStyle = TBSTYLE_BUTTON;
  DWORD_PTR dwData = 0;
  INT_PTR iString = 0;
};

class CCommandBar : public CWnd {
 public:
  CCommandBar();
  ~CCommandBar() override;

  // WS_VISIBLE in dwStyle shows the bar at once.
  BOOL Create(CWnd* pParentWnd, UINT nID = AFX_IDW_TOOLBAR, DWORD dwStyle = WS_CHILD | WS_VISIBLE);
  QToolBar* GetToolBar() const;

  // The menu's popups as buttons with drop-down menus, before the buttons; their commands
  // and WM_INITMENUPOPUP go to the bar's owner.
  BOOL InsertMenuBar(UINT nMenuID);
  BOOL InsertMenuBar(const qel::MenuDefinition& menu);
  CMenu* GetMenu() { return m_menu.get(); }

  // The registered toolbar resource's buttons (replacing any).
  BOOL LoadToolBar(UINT nIDResource);
  // Buttons for the command ids in order, 0 for a separator.
  BOOL SetButtons(const std::vector<UINT>& commands);
  // Image i of the list is what a button with iBitmap i shows; the disabled list (optional)
  // gives the images of disabled buttons.
  void SetImageList(const std::vector<QIcon>& images);
  void SetDisabledImageList(const std::vector<QIcon>& images);
  // The tool tips of the buttons that are not separators, in order.
  void SetToolTips(const std::vector<CString>& labels);

  int GetButtonCount() const;
  BOOL GetButton(int nIndex, TBBUTTON* pButton) const;
  BOOL AddButton(const TBBUTTON& button);
  BOOL InsertButton(int nIndex, const TBBUTTON& button);
  BOOL DeleteButton(int nIndex);
  int CommandToIndex(UINT nID) const;  // -1 when no button has that command

  // By command id, like the device's toolbar messages; -1 / FALSE for an unknown command.
  int GetState(UINT nID) const;
  BOOL SetState(UINT nID, UINT nState);
  BOOL EnableButton(UINT nID, BOOL bEnable = TRUE);
  BOOL CheckButton(UINT nID, BOOL bCheck = TRUE);
  BOOL HideButton(UINT nID, BOOL bHide = TRUE);
  BOOL IsButtonEnabled(UINT nID) const;
  BOOL IsButtonChecked(UINT nID) const;
  BOOL IsButtonHidden(UINT nID) const;

  // Asks the route from pTarget for every button's enabled and checked state.
  void OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

 private:
  struct Button {
    TBBUTTON tb;
    QAction* action;  // owned by the tool bar widget
  };
  QAction* MakeAction(const TBBUTTON& button);
  void Apply(Button& button);
  QIcon IconFor(int iBitmap) const;
  void RefreshIcons();
  const Button* Find(UINT nID) const;
  Button* Find(UINT nID);
  // Sets or clears one TBSTATE_* flag of the button through SetState; FALSE without the button.
  BOOL SetStateFlag(UINT nID, BYTE flag, bool on);
  void OnClicked(QAction* action);
  void RemoveMenuBar();
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  std::vector<Button> m_buttons;
  std::vector<QIcon> m_images;
  std::vector<QIcon> m_disabledImages;
  std::vector<CString> m_toolTips;
  std::unique_ptr<CMenu> m_menu;
  std::unique_ptr<QObject> m_connections;  // dropped with the bar, so no click reaches a dead bar
};
