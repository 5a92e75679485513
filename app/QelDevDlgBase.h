#pragma once
// The base of the program's dialogs: the handheld look they share. A header line at the top
// (the dialog's title in bold, in the active caption's colour, a rule under it across the
// whole width) drawn where the dialog's header static marks it; a command bar at the bottom
// with the dialog's menu bar and, optionally, a toolbar of the program's images; the enabled
// and checked states of every menu item and toolbar button asked of the dialog itself
// (GetCommandState); and a hook to lay the controls out when the dialog changes size
// (ResizeControls).
//
// A derived dialog's constructor sets the menu bar, the toolbar images and the header title;
// its initialisation sets the header static. The header static keeps its place in the
// template's layout while hidden (QSizePolicy::setRetainSizeWhenHidden) and is as wide as the
// title needs (SetHeaderStatic sees to both).

#include <QFont>

#include <memory>
#include <optional>

#include "app/QelDevDlgDelegate.h"
#include "framework/Dialog.h"
#include "framework/core/String.h"

class CCommandBar;
class CMenu;
class CQelDevSettings;
class QPainter;

namespace qel {
class ContentResizeWatcher;
}

class CQelDevDlgBase : public CDialog, public CQelDevDlgDelegate {
 public:
  // The mask colour of the light toolbar images; the dark ones use 0.
  static constexpr COLORREF kDefaultMaskColor = 0xC0C0C0;

  CQelDevDlgBase(UINT nIDTemplate, CQelDevDlgDelegate* pDelegate, CQelDevSettings* pSettings, CWnd* pParentWnd);
  ~CQelDevDlgBase() override;

  // The framework's initialisation; then the command bar (when there is a menu bar or a
  // toolbar), taller by the large-icon growth when the settings ask for large icons; then
  // UpdateCommandStates. TRUE.
  BOOL OnInitDialog() override;

  // Called with the size of the area of the template's controls whenever it changes (the
  // command bar lies outside it, also when it grew for large icons). Nothing in the base.
  virtual void ResizeControls(int cx, int cy);
  // May change a command's state as the dialog sees it; the states come in as they are. The
  // base leaves them.
  virtual void GetCommandState(UINT nID, BOOL& bEnabled, BOOL& bChecked);

  // Asks GetCommandState for every item of the menu bar (nested popups too) and for every
  // toolbar button, and applies the answers. Derived dialogs call it whenever their
  // selection or data change.
  void UpdateCommandStates();
  // The same for one menu and its popups.
  void UpdateMenuStates(CMenu* pMenu);

  // The control's rectangle in the parent's client coordinates; rect stays as it is when
  // either is missing.
  static void GetControlRect(RECT& rect, const CWnd* pParent, const CWnd* pControl);
  // Readies a header static of a dialog or page: it keeps its place in the layout while hidden,
  // and it is wide enough for the title drawn in bold from its left offset, so the layout
  // makes the window wide enough for the whole title.
  static void PrepareHeaderStatic(const CWnd* pHeaderStatic, const CString& title);
  // A copy of the painter's font, bold (weight 700) or regular (400), italic as asked.
  static QFont CreateHeaderFont(const QPainter* pDC, BOOL bBold, BOOL bItalic);
  // Draws the text in the header font (bold), transparently, in the active caption's colour,
  // on one line, vertically centred. Nothing before the dialog's window exists.
  void DrawHeaderText(QPainter* pDC, const RECT& rect, const CString& text);
  // Chooses the toolbar images of a toolbar whose twelve bitmaps follow firstBitmapId: 16, 32
  // and 48 pixels (a normal screen; a high-resolution one; one with large icons), each light,
  // light disabled, dark and dark disabled.
  void ChooseToolbarImages(UINT toolbarId, UINT firstBitmapId, BOOL highDpi, BOOL largeIcons, BOOL dark);
  // The command bar's height for its images: the image size plus 8, plus 16 on a
  // high-resolution screen.
  static int CommandBarHeightFor(int nImageSize, BOOL bHighDpi);

  // CQelDevDlgDelegate: passes the arguments on to the delegate; 0 without one.
  LRESULT OnForward(WPARAM wParam, LPARAM lParam) override;

  CCommandBar* GetCommandBar() const { return m_pCommandBar.get(); }
  // How many pixels the command bar grew for large icons (0 otherwise).
  int GetCommandBarGrowth() const { return m_nCommandBarGrowth; }
  CQelDevSettings* GetSettings() const { return m_pSettings; }
  // The header line's text and the static that marks its place (null before it is set).
  const CString& GetHeaderTitle() const { return m_strHeaderTitle; }
  CWnd* GetHeaderStatic() const { return m_pHeaderStatic; }

 protected:
  // Marks the header's place (PrepareHeaderStatic).
  void SetHeaderStatic(CWnd* pHeaderStatic);
  // A list dialog's commands on its rows, as in the day list: Del runs deleteId and a double
  // click on a row of its list or tree runs propertiesId, each only when GetCommandState
  // reports it enabled (0: no such key or click). Set before the dialog is shown.
  void SetRowCommands(UINT deleteId, UINT propertiesId);
  // A double click on a row becomes the properties command; then the handlers registered
  // for the message.
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  // The command registrations stay visible beside the WM_COMMAND handler.
  using CDialog::OnCommand;
  // A command from the menu bar, a toolbar button or a shortcut that GetCommandState reports
  // disabled does not run, even when its menu item still shows an older state.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The rule and the header text, when there is a header static.
  void OnPaint() override;
  // Drops the header font and the command bar's window.
  void OnDestroy() override;

  CQelDevSettings* m_pSettings;
  UINT m_nMenuBarId = 0;                 // menu resource of the menu bar; 0 for none
  UINT m_nToolbarId = 0;                 // toolbar resource; 0: the same id as the toolbar bitmap
  UINT m_nToolbarBitmapId = 0;           // images of the toolbar; 0 for no toolbar
  UINT m_nToolbarDisabledBitmapId = 0;   // images of its disabled buttons; 0 for none
  COLORREF m_crMask = kDefaultMaskColor; // the images carry their transparency; kept for the choice of strips
  int m_nImageSize = 16;                 // 16, 32 or 48
  CString m_strHeaderTitle;
  CWnd* m_pHeaderStatic = nullptr;

 private:
  void CreateCommandBar();

  std::unique_ptr<CCommandBar> m_pCommandBar;
  int m_nCommandBarGrowth = 0;
  std::optional<QFont> m_headerFont;
  CQelDevDlgDelegate* m_pDelegate;
  UINT m_nDeleteCommandId = 0;
  UINT m_nPropertiesCommandId = 0;
  std::unique_ptr<qel::ContentResizeWatcher> m_resizeWatcher;
};
