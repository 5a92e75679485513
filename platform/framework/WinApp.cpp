/*
 * Carries the application object through its life. The constructor records the single global
 * object, names it and installs the message box. AfxWinMain readies Qt and the device's screen,
 * checks for a single instance, runs InitInstance and enters Run. Run calls OnIdle from the event
 * dispatcher and publishes the main window. After the loop ends, it closes the documents and
 * returns ExitInstance's code.
 */
#include "framework/WinApp.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileInfo>

#include "framework/CloseRequests.h"
#include "framework/DeviceScreen.h"
#include "framework/FrenchWidgets.h"
#include "framework/Exception.h"
#include "framework/FontDatabaseWarmUp.h"
#include "framework/SingleInstance.h"
#include "framework/WidgetMessageBox.h"
#include "framework/Wnd.h"
#include "framework/core/MessageBox.h"

namespace {

// A function-local static is set on first use, so the pointer is ready even when the application
// object is a global constructed early.
CWinApp*& TheApp() {
  static CWinApp* app = nullptr;
  return app;
}

// The program's file name, the name of an application constructed without one.
CString ProgramName() {
  // Resolves the link to the running executable and keeps only its last path segment.
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', -1);
}

// InitInstance; an exception of the framework that leaves it abandons the start-up.
BOOL StartInstance(CWinApp& app) {
  try {
    return app.InitInstance();
  } catch (const CException&) {
    return FALSE;
  }
}

}  // namespace

CWinApp::CWinApp(LPCWSTR lpszAppName) : m_strAppName(lpszAppName) {
  if (m_strAppName.IsEmpty()) {
    m_strAppName = ProgramName();
  }
  m_pszAppName = m_strAppName;
  TheApp() = this;
  qel::SetAfxMessageBoxCaption(m_strAppName);
  qel::WidgetMessageBox::Install();
  OnCommand(ID_APP_EXIT, &CWinApp::OnAppExit);
}

CWinApp::~CWinApp() {
  CloseAllDocuments(TRUE);
  m_templates.clear();
  // The global is cleared only if it still names this object, so a newer application object stays
  // registered.
  if (TheApp() == this) {
    TheApp() = nullptr;
  }
}

CWinApp* AfxGetApp() { return TheApp(); }

CWnd* AfxGetMainWnd() {
  CWinApp* app = AfxGetApp();
  return app != nullptr ? app->m_pMainWnd : nullptr;
}

BOOL CWinApp::InitApplication() { return TRUE; }

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

BOOL CWinApp::OnIdle(LONG /*lCount*/) { return FALSE; }

void CWinApp::AddDocTemplate(std::unique_ptr<CSingleDocTemplate> pTemplate) {
  if (pTemplate != nullptr) {
    m_templates.push_back(std::move(pTemplate));
  }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) { rCmdInfo.m_nShellCommand = CCommandLineInfo::FileNew; }

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
  if (rCmdInfo.m_nShellCommand != CCommandLineInfo::FileNew) {
    return TRUE;
  }
  if (m_templates.empty()) {
    return FALSE;
  }
  return m_templates.front()->OpenDocumentFile(nullptr) != nullptr;
}

void CWinApp::OnFileNew() {
  if (!m_templates.empty()) {
    m_templates.front()->OpenDocumentFile(nullptr);
  }
}

void CWinApp::OnAppExit() {
  if (m_pMainWnd != nullptr) {
    m_pMainWnd->SendMessage(WM_CLOSE);
  }
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
  for (const auto& docTemplate : m_templates) {
    docTemplate->CloseAllDocuments(bEndSession);
  }
  // Cleared so AfxGetMainWnd gives null afterwards.
  m_pMainWnd = nullptr;
}

void CWinApp::EndMessageLoop(int nExitCode) { QCoreApplication::exit(nExitCode); }

int CWinApp::Run() {
  // The connections are tied to this local object and end when Run returns.
  QObject idle;
  LONG idleCount = 0;
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &idle,
                     [this, &idleCount] { OnIdle(idleCount++); });
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &idle, [&idleCount] { idleCount = 0; });
  }
  m_running = TRUE;
  qel::SingleInstance::PublishMainWindow(m_pMainWnd);
  qel::CloseRequests::OnMessageLoopStart();
  QApplication::exec();
  m_running = FALSE;
  CloseAllDocuments(FALSE);
  return ExitInstance();
}

int AfxWinMain(int argc, char** argv) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) {
    return -1;
  }
  app->BeforeWindowSystem();
  std::unique_ptr<QApplication> qtApp;
  // A QApplication made elsewhere is reused; only one made here is owned and destroyed on return.
  if (QApplication::instance() == nullptr) {
    qtApp = std::make_unique<QApplication>(argc, argv);
  }
  qel::CloseRequests::Install();
  qel::DeviceScreen::Apply();
  qel::FrenchWidgets::Install();  // before the first box the start-up checks may show
  if (!app->InitApplication()) {
    return app->ExitInstance();
  }
  // The instance check runs only after InitApplication has accepted.
  if (!qel::SingleInstance::Claim()) {
    return -1;  // the running instance was brought to the front
  }
  // While the instance starts, once the checks that may end the start are done (it would slow them
  // down); over before the application object goes.
  const qel::FontDatabaseWarmUp fontDatabase;
  // On a failed start the main window is destroyed before the documents close, and ExitInstance
  // still gives the exit code.
  if (!StartInstance(*app)) {
    if (app->m_pMainWnd != nullptr) {
      app->m_pMainWnd->DestroyWindow();
    }
    app->CloseAllDocuments(FALSE);
    return app->ExitInstance();
  }
  return app->Run();
}
