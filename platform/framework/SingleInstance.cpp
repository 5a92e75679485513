/*
 * Decides at start-up whether another instance already runs, through a mutex named after the
 * module path. When that mutex already exists, it polls for a window that the running instance
 * published under the same name. PublishMainWindow is the running instance's half of that
 * exchange.
 */
#include "framework/SingleInstance.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "framework/PublishedWindow.h"
#include "framework/RemoteWindow.h"
#include "framework/WindowClass.h"
#include "framework/Wnd.h"
#include "wince/KernelObject.h"
#include "wince/Modules.h"
#include "wince/Synchronization.h"

namespace qel {

namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};

// Held until the process ends: its presence is the test.
std::unique_ptr<void, HandleCloser>& InstanceMutex() {
  static std::unique_ptr<void, HandleCloser> mutex;
  return mutex;
}

}  // namespace

std::u16string SingleInstance::InstanceName() {
  WCHAR path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
  // On truncation GetModuleFileNameW may report the whole buffer size, so the name is capped at
  // MAX_PATH characters.
  std::u16string name(path, std::min<DWORD>(length, MAX_PATH));
  std::replace(name.begin(), name.end(), u'\\', u'/');
  return name;
}

bool SingleInstance::Claim() {
  const std::u16string name = InstanceName();
  InstanceMutex().reset();  // a handle of an earlier start in this process is no other instance
  InstanceMutex().reset(CreateMutexW(nullptr, FALSE, name.c_str()));
  // GetLastError must be read directly after CreateMutexW. A failed create, like a newly made
  // mutex, lets the start go on.
  if (InstanceMutex() == nullptr || GetLastError() != ERROR_ALREADY_EXISTS) {
    return true;
  }
  // Pauses alone add up to 40 × 250 ms = 10 s, on top of each Find's connect timeout.
  for (int attempt = 0; attempt < kLookups; ++attempt) {
    if (HWND running = RemoteWindow::Find(name)) {
      SetForegroundWindow(running);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kLookupPauseMs));
  }
  // No published window answered, so this start goes on even though the mutex already existed.
  return true;
}

void SingleInstance::PublishMainWindow(CWnd* mainWindow) {
  // Nothing is published without a widget, and the result of Publish is not checked.
  if (mainWindow != nullptr && mainWindow->GetWidget() != nullptr) {
    PublishedWindow::Publish(mainWindow->GetWidget(), InstanceName());
  }
}

}  // namespace qel
