#pragma once
// The application object: one static instance (main.cpp), constructed before the framework's
// entry point runs. Its start-up prepares tracing and writes the start line, creates the
// application-wide settings, registers the single-document template (document, main frame,
// day view), makes the program's own single-instance test through its window class, shows
// the main window and runs the About box once in its close-at-once mode. Its exit writes the
// stop line and deletes the settings. Every window and dialog reaches the settings through it.

#include <filesystem>
#include <future>
#include <memory>

#include "app/StartupDataCheck.h"
#include "framework/WinApp.h"
#include "framework/core/String.h"

class CQelDevSettings;
class WriteFailureNotice;

class CQelDevApp : public CWinApp {
 public:
  static constexpr UINT kIdAppAbout = 57664;  // "À propos de Quellorax..."
  static constexpr UINT kIdDocTemplate = 128;
  static constexpr UINT kIdIcon = 128;
  static constexpr WCHAR kWindowClassName[] = u"QelDev";
  static constexpr WCHAR kModuleName[] = u"QelDev";
  static constexpr WCHAR kLogFileName[] = u"QelDev.log.txt";
  static constexpr WCHAR kLogFolderName[] = u"Logging";
  static constexpr WCHAR kProgramFileName[] = u"QelDev.exe";
  // The exit code when the data folder (or a lock in it, or the folder where other processes
  // find the program's windows) cannot be used.
  static constexpr int kExitDataFolderUnusable = 1;
  // The exit code when another copy of the program already runs on this device.
  static constexpr int kExitAlreadyRunning = 2;

  CQelDevApp();
  ~CQelDevApp() override;
  CQelDevApp(const CQelDevApp&) = delete;
  CQelDevApp& operator=(const CQelDevApp&) = delete;

  // Null until InitInstance has created it, and after ExitInstance.
  CQelDevSettings* GetSettings() const { return m_settings.get(); }
  // Empty until InitInstance, "QelDev" from then on.
  void GetWindowClassName(CString& out) const { out = m_windowClassName; }

  // Begins the check of the data folder on a thread of its own, while the window system starts;
  // InitApplication takes its answer.
  void BeforeWindowSystem() override;
  // Runs before the framework's single-instance test takes its mutex in the data folder.
  // Refuses to start (a box, then the exit code kExitDataFolderUnusable) when the data folder,
  // its registry, its store, its locks or the folder where other processes find the program's
  // windows cannot be used; nothing of the data folder is changed then. Otherwise makes the
  // data folder readable by its owner alone.
  BOOL InitApplication() override;
  BOOL InitInstance() override;
  int ExitInstance() override;

  // Runs the About box modally.
  void OnAppAbout();

  // FALSE when a top-level window of the class already exists (here or in another process
  // of this device), which is then left alone. Otherwise registers the class; when that
  // fails, shows the system's error text and abandons the start-up (CResourceException).
  BOOL RegisterWindowClass(LPCWSTR className);
  // The system's text of the last error in an error box owned by the main window.
  void ShowLastErrorBox();

 private:
  // The answer of the check begun by BeforeWindowSystem, once; undecided when none was begun, when
  // it failed, or when the data folder is another one by now.
  StartupDataCheck::Answer TakeFolderCheckAhead();
  // Each: true when that cannot be used; the user has been told why.
  bool RefuseUnusableDataFolder();
  bool RefuseUnusableLocks();
  bool RefuseUnusableWindowDirectory();
  // Shows the start-up's error box, and the text on standard error, and sets the exit code.
  void Refuse(const CString& text);
  // The installation folder's "Logging" folder, the logging library and the start line.
  void StartLogging();
  // The menus, toolbars and icons of the program, registered once before the first window.
  static void RegisterWindowResources();

  std::filesystem::path m_folderCheckedAhead;
  std::future<StartupDataCheck::Answer> m_folderCheckAhead;
  std::unique_ptr<CQelDevSettings> m_settings;
  std::unique_ptr<WriteFailureNotice> m_writeFailureNotice;
  CString m_windowClassName;
  int m_exitCode = 0;
};

// The running program's application object; null when the application is another one.
CQelDevApp* GetQelDevApp();
