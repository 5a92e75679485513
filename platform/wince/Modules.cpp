/*
 * Provides the module calls on top of dlopen. Each LoadLibraryW accepts a path only if it resolves
 * to a regular file directly in the installation folder, dlopens it, and stores a QelModule in a
 * process-wide table. The QelModule's own address is the HMODULE. GetProcAddressW,
 * GetModuleFileNameW and FreeLibrary look handles up in that table under its mutex, so a handle
 * that was freed or never issued gives ERROR_INVALID_HANDLE. The table is built on first use and
 * starts with the running program's own module, which FreeLibrary leaves in place.
 */
#include "wince/Modules.h"

#include <dlfcn.h>

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <unordered_map>

#include "wince/DevicePath.h"
#include "wince/WideQString.h"

// A loaded library: owns its dlopen handle and knows its file.
struct QelModule {
  // The deleter lets unique_ptr call dlclose when a module is removed from the table.
  struct Closer {
    void operator()(void* library) const { dlclose(library); }
  };
  std::unique_ptr<void, Closer> library;
  std::filesystem::path file;
};

namespace {

struct LoadedModules {
  LoadedModules() {
    // The running program is a module too; it is never released.
    auto self = std::make_unique<QelModule>();
    // dlopen(nullptr) gives a handle to the program's global symbols, so GetProcAddressW on the
    // program's module searches those.
    self->library.reset(dlopen(nullptr, RTLD_NOW));
    self->file = qel::ProgramFile();
    // The program's handle is the address of its QelModule, the same as for every other module.
    program = self.get();
    modules.emplace(program, std::move(self));
  }
  std::mutex lock;
  std::unordered_map<HMODULE, std::unique_ptr<QelModule>> modules;
  HMODULE program = nullptr;
};

LoadedModules& Table() {
  // A function-local static, built once on the first call even when several threads call at the
  // same time.
  static LoadedModules table;
  return table;
}

// The file name a module name stands for: "QelDevLog.dll" is the file "libQelDevLog.so".
std::filesystem::path ModuleFileName(std::u16string_view name) {
  // Only the part after the last slash or backslash counts, so "a\\b\\QelDevLog.dll" and
  // "QelDevLog.dll" name the same file.
  const size_t separator = name.find_last_of(u"\\/");
  const std::u16string_view base =
      separator == std::u16string_view::npos ? name : name.substr(separator + 1);
  // The name is resolved as if it lay in the installation folder, and only the resulting file name
  // is kept, because GetModuleHandleW compares file names alone.
  return qel::ResolveDeviceFile(qel::InstallFolderDevicePath() + std::u16string(base)).filename();
}

bool IsFullDevicePath(std::u16string_view path) {
  return !path.empty() && (path.front() == u'\\' || path.front() == u'/');
}

// The library file a device path names, checked to lie in the installation folder; empty with
// `error` set otherwise.
std::filesystem::path CheckedLibraryFile(std::u16string_view path, DWORD& error) {
  if (!IsFullDevicePath(path)) {
    error = ERROR_MOD_NOT_FOUND;
    return {};
  }
  std::error_code missing;
  const std::filesystem::path file =
      std::filesystem::canonical(qel::ResolveDeviceFile(path).lexically_normal(), missing);
  if (missing || !std::filesystem::is_regular_file(file, missing)) {
    error = ERROR_MOD_NOT_FOUND;
    return {};
  }
  // The parent folder must match exactly, so a file in a subfolder of the installation folder is
  // refused just like one outside it.
  if (file.parent_path() != qel::InstallFolder()) {
    error = ERROR_ACCESS_DENIED;
    return {};
  }
  return file;
}

// Runs `use` on the loaded module behind `module` under the table's lock; false (with
// ERROR_INVALID_HANDLE) when it is not loaded.
template <typename Use>
bool WithModule(HMODULE module, Use&& use) {
  LoadedModules& table = Table();
  std::lock_guard guard(table.lock);
  auto found = table.modules.find(module);
  if (found == table.modules.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  // use runs while the lock is held, so no other thread can free the module during the call.
  use(*found->second);
  return true;
}

}  // namespace

HMODULE LoadLibraryW(LPCWSTR path) {
  DWORD error = ERROR_SUCCESS;
  const std::filesystem::path file = CheckedLibraryFile(qel::WideView(path), error);
  if (file.empty()) {
    SetLastError(error);
    return nullptr;
  }
  // With RTLD_NOW, a library that has an unresolved symbol fails here rather than at its first
  // call.
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    qWarning("LoadLibraryW: %s", dlerror());
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  auto module = std::make_unique<QelModule>();
  module->library.reset(library);
  module->file = file;
  // Loading one file twice creates two table entries, and each is dlclosed only when its own
  // handle is freed.
  HMODULE handle = module.get();
  LoadedModules& table = Table();
  std::lock_guard guard(table.lock);
  table.modules.emplace(handle, std::move(module));
  return handle;
}

FARPROC GetProcAddressW(HMODULE module, LPCWSTR name) {
  // A "name" below 0x10000 is an ordinal number; libraries here export by name only.
  if (!name || reinterpret_cast<std::uintptr_t>(name) < 0x10000) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  // dlsym takes a narrow name, so the UTF-16 name is converted to UTF-8 and must match the
  // exported symbol byte for byte.
  const QByteArray narrow = qel::WideToQString(name).toUtf8();
  void* symbol = nullptr;
  if (!WithModule(module, [&](QelModule& loaded) {
        symbol = dlsym(loaded.library.get(), narrow.constData());
      })) {
    return nullptr;
  }
  if (!symbol) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

HMODULE GetModuleHandleW(LPCWSTR name) {
  LoadedModules& table = Table();
  std::lock_guard guard(table.lock);
  if (!name) {
    return table.program;
  }
  const std::filesystem::path file = ModuleFileName(name);
  // A linear search by file name that skips the program's module, so a name equal to the program's
  // own file does not find it.
  for (const auto& [handle, module] : table.modules) {
    if (handle != table.program && module->file.filename() == file) {
      return handle;
    }
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  // Declared before the guard so that it is destroyed after the guard: the module moved into it is
  // dlclosed only once the table's lock is released.
  std::unique_ptr<QelModule> freeing;
  LoadedModules& table = Table();
  std::lock_guard guard(table.lock);
  auto found = table.modules.find(module);
  if (found == table.modules.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The program's module stays in the table, so GetModuleHandleW(nullptr) keeps returning it.
  if (module == table.program) {
    return TRUE;
  }
  freeing = std::move(found->second);
  table.modules.erase(found);
  return TRUE;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  std::filesystem::path file;
  // GetModuleHandleW takes the table's lock itself; being an argument, it runs and releases the
  // lock before WithModule takes it again.
  if (!WithModule(module ? module : GetModuleHandleW(nullptr),
                  [&](QelModule& loaded) { file = loaded.file; })) {
    return 0;
  }
  // A module without a recorded file, such as the program's own when qel::ProgramFile() gave an
  // empty path, has no name to copy.
  if (file.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const std::u16string device = qel::ToDevicePath(file);
  // Example: a 12-character path with size 8 copies 7 characters, puts the terminator at buffer[7]
  // and returns 8 with ERROR_INSUFFICIENT_BUFFER; with size 13 all 12 characters fit and 12 is
  // returned.
  const size_t copied = std::min<size_t>(device.size(), size - 1);
  std::copy_n(device.begin(), copied, buffer);
  buffer[copied] = 0;
  if (copied < device.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  return static_cast<DWORD>(copied);
}
