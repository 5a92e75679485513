#pragma once
// The application object: one per program, constructed before AfxWinMain runs. AfxWinMain
// makes the QApplication, calls InitInstance, runs the message loop (Run) and ends with
// ExitInstance. Commands that reach the end of the route land here.

#include <memory>
#include <vector>

#include "framework/CommandLineInfo.h"
#include "framework/SingleDocTemplate.h"
#include "framework/core/CmdTarget.h"
#include "framework/core/String.h"
#include "framework/core/WinUser.h"

class CWnd;

class CWinApp : public CCmdTarget {
 public:
  // Without a name the application is named after the program's file.
  explicit CWinApp(LPCWSTR lpszAppName = nullptr);
  ~CWinApp() override;

  // Called by AfxWinMain before it makes the QApplication: work that needs no window may begin
  // here, on a thread of its own, while the window system starts.
  virtual void BeforeWindowSystem() {}
  // Runs first, before anything of the framework's own start-up that could write (its
  // single-instance test takes a named mutex): FALSE ends the start-up at once, ExitInstance
  // runs and the program ends with its answer.
  virtual BOOL InitApplication();
  // FALSE ends the start-up: ExitInstance runs and the program ends.
  virtual BOOL InitInstance();
  // The exit code of the program.
  virtual int ExitInstance();
  // The message loop; when it ends, the documents and their windows are closed, then
  // ExitInstance runs and its answer is returned.
  virtual int Run();
  // Called when the message loop is about to wait; lCount counts the calls since the last event.
  virtual BOOL OnIdle(LONG lCount);

  void AddDocTemplate(std::unique_ptr<CSingleDocTemplate> pTemplate);
  const std::vector<std::unique_ptr<CSingleDocTemplate>>& GetDocTemplates() const { return m_templates; }
  void ParseCommandLine(CCommandLineInfo& rCmdInfo);
  // FileNew: a new document from the first template. FALSE when that failed.
  BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
  void CloseAllDocuments(BOOL bEndSession);

  BOOL IsRunning() const { return m_running; }
  // Ends the message loop with the exit code (the main window's close does this).
  void EndMessageLoop(int nExitCode);

  CWnd* m_pMainWnd = nullptr;
  LPCWSTR m_pszAppName;
  HINSTANCE m_hInstance = nullptr;

 protected:
  void OnFileNew();
  void OnAppExit();  // ID_APP_EXIT: closes the main window

 private:
  CString m_strAppName;
  std::vector<std::unique_ptr<CSingleDocTemplate>> m_templates;
  BOOL m_running = FALSE;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// The program's entry: runs the application object with the command line.
int AfxWinMain(int argc, char** argv);
