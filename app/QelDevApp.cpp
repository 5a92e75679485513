#include "app/QelDevApp.h"

#include <cstddef>
#include <cstdio>
#include <exception>
#include <system_error>

#include "QelCommon/LogLibrary.h"
#include "QelCommon/LogSite.h"
#include "QelCommon/QelUtilLean.h"
#include "app/DatabaseNames.h"
#include "app/MethodTrace.h"
#include "app/QelDevDoc.h"
#include "app/QelDevMainWnd.h"
#include "app/QelDevSettings.h"
#include "app/QelDevView.h"
#include "app/ResourceDefinitions.h"
#include "app/ResourceText.h"
#include "app/StartupDataCheck.h"
#include "app/WriteFailureNotice.h"
#include "app/dialogs/DlgAbout.h"
#include "app/dialogs/DlgUpgradeProgress.h"
#include "framework/IconResources.h"
#include "framework/ResourceException.h"
#include "framework/SingleInstance.h"
#include "framework/WindowClass.h"
#include "framework/WindowDirectory.h"
#include "framework/core/MessageBox.h"
#include "wince/DataFolder.h"
#include "wince/DataFolderCheck.h"
#include "wince/DevicePath.h"
#include "wince/HugePageHeap.h"
#include "wince/LocalMemory.h"
#include "wince/Synchronization.h"
#include "wince/SystemMessages.h"

namespace {

// What the heap grows by: room for the reference data of 100,000 items and the windows.
constexpr std::size_t kHeapReserve = std::size_t{64} << 20;
constexpr char kApplicationIcon[] = ":/qel/icons/qel-application.svg";
constexpr UINT kIdsLockUnusable = 208;             // "... le verrou « %s » dans son dossier de données « %s »..."
constexpr UINT kIdsWindowDirectoryUnusable = 209;  // "... le dossier « %s », par lequel d'autres programmes..."
constexpr UINT kIdsAlreadyRunning = 210;           // "Quellorax est déjà en cours d'exécution."
constexpr UINT kIdsReferenceDataNotRead = 249;     // "Les données de référence (...) n'ont pas pu être lues en entier..."

}  // namespace

CQelDevApp::CQelDevApp() : CWinApp(nullptr) {
  // Before anything is read: the reference data and the windows fill megabytes of fresh memory.
  qel::ReserveHeapInHugePages(kHeapReserve);
  OnCommand(kIdAppAbout, &CQelDevApp::OnAppAbout);
}

CQelDevApp::~CQelDevApp() = default;

void CQelDevApp::Refuse(const CString& text) {
  std::fprintf(stderr, "Quellorax: %s\n", qUtf8Printable(text.ToQString()));
  MessageBoxW(nullptr, text, StartupDataCheck::Caption(), MB_OK | MB_ICONERROR);
  m_exitCode = kExitDataFolderUnusable;
}

void CQelDevApp::BeforeWindowSystem() {
  // The folder's trial write waits for the disk, and the window system's start for its server.
  m_folderCheckedAhead = qel::DataFolderLocation();
  try {
    m_folderCheckAhead = std::async(std::launch::async, [folder = m_folderCheckedAhead] {
      return StartupDataCheck::ProblemWithoutReadingThePages(folder);
    });
  } catch (const std::system_error&) {
    // No thread to be had: InitApplication checks the folder itself.
  }
}

StartupDataCheck::Answer CQelDevApp::TakeFolderCheckAhead() {
  if (!m_folderCheckAhead.valid()) {
    return {};
  }
  try {
    StartupDataCheck::Answer answer = m_folderCheckAhead.get();
    return qel::DataFolderLocation() == m_folderCheckedAhead ? answer : StartupDataCheck::Answer{};
  } catch (const std::exception&) {
    // Checked again here, where whatever stopped it is met as before.
    return {};
  }
}

bool CQelDevApp::RefuseUnusableDataFolder() {
  StartupDataCheck::Answer answer = TakeFolderCheckAhead();
  if (!answer.decided) {
    // Reading every page of a large store on a cold disk takes a while: its progress is shown.
    CDlgUpgradeProgress progress(std::chrono::seconds(1), CDlgUpgradeProgress::Task::kCheck);
    answer.problem = StartupDataCheck::Problem(qel::DataFolderLocation(), progress.Callback());
  }
  if (answer.problem) {
    Refuse(*answer.problem);
  }
  return answer.problem.has_value();
}

bool CQelDevApp::RefuseUnusableLocks() {
  // Every named mutex the program and its framework take, made once now: a lock that cannot be
  // made or used would otherwise show an empty day later, with no word why.
  const std::u16string instance = qel::SingleInstance::InstanceName();
  for (LPCWSTR name :
       {instance.c_str(), kDocumentMutexName, kJobDatabaseName, kFavoritesDatabaseName, kTypeDatabaseName}) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    if (mutex == nullptr) {
      CString text;
      text.Format(qel::LoadText(kIdsLockUnusable), name, qel::WidePathText(qel::DataFolderLocation()).c_str());
      Refuse(text);
      return true;
    }
    CloseHandle(mutex);
  }
  return false;
}

bool CQelDevApp::RefuseUnusableWindowDirectory() {
  if (!qel::WindowDirectory::Folder(true).empty()) {
    return false;
  }
  CString text;
  text.Format(qel::LoadText(kIdsWindowDirectoryUnusable),
              qel::WidePathText(qel::WindowDirectory::RuntimeFolder()).c_str());
  Refuse(text);
  return true;
}

BOOL CQelDevApp::InitApplication() {
  qel::MethodTrace trace("CQelDevApp::InitApplication");
  // Before anything reads or writes the folder: even the log's place is recorded in it, and the
  // framework's single-instance test takes a mutex in it.
  if (RefuseUnusableDataFolder()) {
    return FALSE;
  }
  // As the folder's owner wants it, whatever made it readable to others.
  qel::MakeDataFolderPrivate(qel::DataFolderLocation());
  return !RefuseUnusableWindowDirectory() && !RefuseUnusableLocks();
}

CQelDevApp* GetQelDevApp() { return dynamic_cast<CQelDevApp*>(AfxGetApp()); }

void CQelDevApp::StartLogging() {
  const CStringLean installFolder = GetInstallPath();
  const CStringLean logFolder = installFolder + kLogFolderName;
  // Without a recorded installation folder the folder would land at the root of the file
  // system: nothing is created then, and tracing stays off.
  if (!installFolder.IsNull() && installFolder.GetLength() > 1) {
    CreateDirectoryPath(logFolder.GetBuffer());
  }
  const CStringLean logFile = logFolder + u"\\" + kLogFileName;
  LoadLogLibrary(kModuleName, logFile.GetBuffer());

  const QelFileVersion version = CQelUtilLean::GetFileVersion(GetModuleFileNameText(m_hInstance).GetBuffer());
  QEL_LOG_SITE("CQelDevApp::InitInstance", kLogStartStop)
      .Write(u"%s version %d.%d build %d started.", kProgramFileName, version.major, version.minor, version.build);
}

void CQelDevApp::RegisterWindowResources() {
  static bool registered = false;
  if (registered) {
    return;
  }
  registered = true;
  qel::ResourceDefinitions::RegisterProgramResources();
  qel::IconResources::Register(kIdIcon, QIcon(QString::fromLatin1(kApplicationIcon)));
}

BOOL CQelDevApp::InitInstance() {
  qel::MethodTrace trace("CQelDevApp::InitInstance");
  m_writeFailureNotice = std::make_unique<WriteFailureNotice>();
  StartLogging();
  // The reference data are read while the windows are built, once the document has done its
  // work on the store (both use the one connection to it).
  m_settings = std::make_unique<CQelDevSettings>(CQelDevSettings::ReadStart::kAlongsideWhenLet);
  RegisterWindowResources();

  // The frame and the view are made after the class name is set: they are created with it.
  CQelDevSettings* settings = m_settings.get();
  const CString& className = m_windowClassName;
  AddDocTemplate(std::make_unique<CSingleDocTemplate>(
      kIdDocTemplate,
      [settings] {
        // A long conversion of older records shows its progress while the document is made.
        CDlgUpgradeProgress progress;
        auto document = std::make_unique<CQelDevDoc>(settings, progress.Callback());
        settings->BeginReadingReferenceData();
        return document;
      },
      [settings, &className] { return std::make_unique<CQelDevMainWnd>(settings, className); },
      [settings, &className] { return std::make_unique<CQelDevView>(settings, className); }));
  CCommandLineInfo commandLine;
  ParseCommandLine(commandLine);

  m_windowClassName = kWindowClassName;
  if (!RegisterWindowClass(m_windowClassName)) {
    AfxMessageBox(qel::LoadText(kIdsAlreadyRunning));
    m_exitCode = kExitAlreadyRunning;
    return FALSE;
  }
  if (!ProcessShellCommand(commandLine)) {
    return FALSE;
  }
  if (auto* document = dynamic_cast<CQelDevDoc*>(GetDocTemplates().front()->GetDocument())) {
    document->SetMainWindow(m_pMainWnd->GetSafeHwnd());
  }
  m_writeFailureNotice->SetOwner(m_pMainWnd->GetSafeHwnd());
  m_pMainWnd->ShowWindow(SW_SHOW);
  m_pMainWnd->UpdateWindow();
  // Once the window shows what could be read.
  WriteFailureNotice::TellUnreadReferenceData(m_pMainWnd->GetSafeHwnd(), kIdsReferenceDataNotRead,
                                              m_settings->GetTypesReadError());

  CDlgAbout about(settings, TRUE);
  about.DoModal();
  return TRUE;
}

int CQelDevApp::ExitInstance() {
  qel::MethodTrace trace("CQelDevApp::ExitInstance");
  QEL_LOG_SITE("CQelDevApp::ExitInstance", kLogStartStop).Write(u"%s stopped.", kProgramFileName);
  m_settings.reset();
  m_writeFailureNotice.reset();
  const int exitCode = CWinApp::ExitInstance();
  return m_exitCode != 0 ? m_exitCode : exitCode;
}

void CQelDevApp::OnAppAbout() {
  CDlgAbout about(m_settings.get(), FALSE);
  about.DoModal();
}

BOOL CQelDevApp::RegisterWindowClass(LPCWSTR className) {
  if (FindWindowW(className, nullptr) != nullptr) {
    return FALSE;
  }
  WNDCLASS windowClass;
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = m_hInstance;
  windowClass.hIcon = LoadIconW(m_hInstance, MAKEINTRESOURCEW(kIdIcon));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = className;
  if (!AfxRegisterClass(&windowClass)) {
    ShowLastErrorBox();
    AfxThrowResourceException();
  }
  return TRUE;
}

void CQelDevApp::ShowLastErrorBox() {
  LPWSTR text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 GetLastError(), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text), 0,
                 nullptr);
  const HWND owner = m_pMainWnd != nullptr ? m_pMainWnd->GetSafeHwnd() : nullptr;
  MessageBoxW(owner, text != nullptr ? text : u"", u"", MB_OK | MB_ICONERROR);
  LocalFree(text);
}
