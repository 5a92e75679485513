#pragma once
// The main window of the single-document template: the menu bar (menu 128) on top, the
// customisable toolbar with its button model at the bottom (in the bottom-bar stack), and the
// day view between them. It relays the three change messages other processes send
// (WM_USER+101 favourites, +102 activities, +103 reference data) and the system's setting
// changes, and carries the format, help and toolbar-chooser commands. Its caption is always
// the product name.

#include <memory>

#include "QelCommon/StringLean.h"
#include "app/toolbar/BottomBarStack.h"
#include "framework/FrameWnd.h"
#include "framework/Menu.h"

class CCommandBar;
class CProjectsIndexAhead;
class CQelDevDoc;
class CQelDevSettings;
class CToolbarButtonArray;

class CQelDevMainWnd : public CFrameWnd {
 public:
  // Messages from other processes (parameters ignored).
  static constexpr UINT kMsgFavoritesChanged = WM_USER + 101;
  static constexpr UINT kMsgActivitiesChanged = WM_USER + 102;
  static constexpr UINT kMsgTypesChanged = WM_USER + 103;

  // Commands of the frame.
  static constexpr UINT kIdDateFormat = 32811;
  static constexpr UINT kIdTimeFormat = 32813;
  static constexpr UINT kIdDurationFormat = 32814;
  static constexpr UINT kIdHelpTopics = 57670;
  static constexpr UINT kIdCustomizeToolbar = 32882;
  // The hour-adjustment buttons for modes 0, 1 and 2.
  static constexpr UINT kIdAdjustPrevious = 1095;
  static constexpr UINT kIdAdjustNext = 1096;
  static constexpr UINT kIdAdjustNone = 1097;

  static constexpr UINT kIdMenu = 128;
  static constexpr UINT kIdToolbar = 2060;
  static constexpr WCHAR kCaption[] = u"Quellorax";
  // Below HKEY_CURRENT_USER; the buttons' visibility lies in its "Visibility" subkey.
  static constexpr WCHAR kToolbarKey[] = u"SOFTWARE\\Quellorax\\QelDev\\DayViewToolbar";
  // Below HKEY_CURRENT_USER: where the window was when it last closed ("left,top,width,height").
  static constexpr WCHAR kPlacementKey[] = u"SOFTWARE\\Quellorax\\QelDev";
  static constexpr WCHAR kPlacementValue[] = u"MainWindowPlacement";
  // The size the window opens at, like the device's screen.
  static constexpr int kInitialWidth = 480;
  static constexpr int kInitialHeight = 640;

  // The toolbar's bitmaps for a screen and an icon choice.
  struct ToolbarBitmaps {
    UINT toolbarId;
    UINT normalBitmap;
    UINT disabledBitmap;
    COLORREF maskColor;
    int imageSize;
  };
  static ToolbarBitmaps ChooseToolbarBitmaps(bool highDpi, bool largeIcons, bool dark);

  // The settings must outlive the frame. A window class name that is not empty is the class
  // the frame's window is created with (the application's).
  explicit CQelDevMainWnd(CQelDevSettings* settings, const CString& windowClassName = CString());
  ~CQelDevMainWnd() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The caption stays the product name, whatever the document's title.
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;

  // Builds the toolbar again from the button model (the old one goes); with refresh, the
  // About box runs once in its close-at-once mode afterwards.
  void RebuildToolbar(BOOL refresh);
  // Sets or clears the checked state of the toolbar's button for the command.
  void CheckToolbarButton(UINT commandId, BOOL checked);

  CCommandBar* GetToolbar() const { return m_toolbar.get(); }
  CToolbarButtonArray* GetButtonModel() const { return m_buttons.get(); }
  CBottomBarStack& GetBottomBarStack() { return m_bottomBars; }
  const ToolbarBitmaps& GetToolbarBitmaps() const { return m_bitmaps; }

  // Command handlers.
  void OnDateFormat();
  void OnTimeFormat();
  void OnDurationFormat();
  void OnHelpTopics();
  void OnCustomizeToolbar();

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  // Keeps the window's place for the next run.
  void OnDestroy() override;

 private:
  void FillButtonModel();
  void OnFavoritesChanged(WPARAM wParam, LPARAM lParam);
  void NotifyView(UINT message);
  CQelDevDoc* GetQelDevDocument();

  CMenu m_menuBar;
  CStringLean m_toolbarKey;
  std::unique_ptr<CToolbarButtonArray> m_buttons;
  CQelDevSettings* m_settings;
  CBottomBarStack m_bottomBars;
  std::unique_ptr<CCommandBar> m_toolbar;
  ToolbarBitmaps m_bitmaps{};
  CString m_className;  // the class the window is created with; empty for the default
  std::unique_ptr<CProjectsIndexAhead> m_projectsIndexAhead;
};
