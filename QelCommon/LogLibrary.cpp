/*
 * Holds the process-wide table of logging entry points and fills it. LoadLogLibrary builds the
 * library's path from the installation folder and hands it to LoadLogLibraryFile. That function
 * loads the module once, binds each export by name (null when missing) and calls QelLogInit when
 * bound. LogEnter and LogLeave test their pointer on every call.
 */
#include "QelCommon/LogLibrary.h"

#include "QelCommon/QelUtilLean.h"
#include "wince/Modules.h"

namespace qel::detail {

constinit LogEntryPoints boundLogEntryPoints{};

}  // namespace qel::detail

namespace {

// A reference to the table that BoundLogEntryPoints reads, so this file's writes are what the
// inline readers see.
constinit qel::LogEntryPoints& entryPoints = qel::detail::boundLogEntryPoints;

constexpr WCHAR kLogLibraryName[] = u"QelDevLog.dll";

template <typename Proc>
Proc Bind(HMODULE module, LPCWSTR name) {
  return reinterpret_cast<Proc>(GetProcAddressW(module, name));
}

}  // namespace

void LoadLogLibrary(LPCWSTR moduleName, LPCWSTR logFilePath) {
  const CStringLean installFolder = GetInstallPath();
  if (installFolder.IsNull()) {
    return;  // never by the bare name: that would load whatever the search finds first
  }
  const CStringLean libraryPath = installFolder + CStringLean(kLogLibraryName);
  qel::LoadLogLibraryFile(libraryPath.GetBuffer(), moduleName, logFilePath);
}

void LogEnter(const char* method) {
  if (entryPoints.writeEnter) {
    entryPoints.writeEnter(method);
  }
}

void LogLeave(const char* method) {
  if (entryPoints.writeLeave) {
    entryPoints.writeLeave(method);
  }
}

namespace qel {

void LoadLogLibraryFile(LPCWSTR libraryPath, LPCWSTR moduleName, LPCWSTR logFilePath) {
  // A second call returns here even with another path.
  if (entryPoints.module) {
    return;
  }
  const HMODULE module = LoadLibraryW(libraryPath);
  if (!module) {
    return;
  }
  // The handle is stored before binding, so a later call returns even when no export is bound.
  entryPoints.module = module;
  entryPoints.init = Bind<QelLogInitProc>(module, u"QelLogInit");
  entryPoints.exit = Bind<QelLogExitProc>(module, u"QelLogExit");
  entryPoints.write = Bind<QelLogWriteProc>(module, u"QelLogWrite");
  entryPoints.writeEnter = Bind<QelLogWriteEnterProc>(module, u"QelLogWriteEnter");
  entryPoints.writeLeave = Bind<QelLogWriteLeaveProc>(module, u"QelLogWriteLeave");
  entryPoints.setWriteToFile = Bind<QelLogSetWriteToFileProc>(module, u"QelLogSetWriteToFile");
  entryPoints.getWriteToFile = Bind<QelLogGetWriteToFileProc>(module, u"QelLogGetWriteToFile");
  if (entryPoints.init) {
    entryPoints.init(moduleName, logFilePath);
  }
}

// The handle is forgotten as well, so the next LoadLogLibraryFile loads and binds again.
void ResetLogLibraryForTest() { entryPoints = LogEntryPoints{}; }

}  // namespace qel
