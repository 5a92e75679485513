/*
 * Writes logging levels as DWORD values into a module's logging key and then bumps the shared
 * change counter; the three public writers differ only in the value names they pass.
 */
#include "app/dialogs/LogRegistry.h"

#include <initializer_list>

#include "QelCommon/RegistryKey.h"

namespace {

void WriteLogValues(LPCWSTR module, std::initializer_list<LPCWSTR> names, DWORD value) {
  CRegistryKey key(HKEY_CURRENT_USER, GetLogModuleKeyPath(module).GetBuffer(), true, false);
  // An unopened key ends the call before any write and before the counter bump.
  if (!key.IsOpen()) {
    return;
  }
  // Write results are not checked, so a failed write does not stop the later names or the bump.
  for (LPCWSTR name : names) {
    key.WriteDword(name, value);
  }
  BumpLogChangeCounter();
}

}  // namespace

CStringLean GetLogModuleKeyPath(LPCWSTR module) {
  return CStringLean(u"SOFTWARE\\Quellorax\\") + CStringLean(module) + CStringLean(u"\\Logging");
}

void WriteLogProtocol(LPCWSTR module, DWORD value) { WriteLogValues(module, {u"LevelProtocol"}, value); }

void WriteLogErrorsAndWarnings(LPCWSTR module, DWORD value) {
  WriteLogValues(module, {u"LevelErrors", u"LevelWarnings"}, value);
}

void WriteLogDetails(LPCWSTR module, DWORD value) {
  WriteLogValues(module, {u"LevelEnterLeave", u"LevelInfo", u"LevelVerbose"}, value);
}

void BumpLogChangeCounter() {
  CRegistryKey key(HKEY_CURRENT_USER, u"SOFTWARE\\Quellorax", true, false);
  if (key.IsOpen()) {
    key.WriteDword(u"LogChangeCounter", key.ReadDword(u"LogChangeCounter", 0) + 1);
  }
}
