/*
 * Sends each refused write either to the innermost WriteFailureCapture on the reporting thread or
 * to the one process-wide listener; other error codes are dropped. A capture keeps only the first
 * failure. Captures chain through outer_, so each must be destroyed on its own thread, in reverse
 * order of construction, to restore the previous innermost one.
 */
#include "wince/WriteFailures.h"

#include <mutex>
#include <utility>

namespace qel {

namespace {

struct Listener {
  std::mutex lock;
  WriteFailureListener listener;
};

Listener& TheListener() {
  static Listener listener;
  return listener;
}

thread_local WriteFailureCapture* innermostCapture = nullptr;

bool IsRefusedByStorage(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_ACCESS_DENIED:
    case ERROR_CANTOPEN:
    case ERROR_CANTWRITE:
    case ERROR_TIMEOUT:
    case ERROR_BADDB:
      return true;
    default:
      return false;
  }
}

}  // namespace

void SetWriteFailureListener(WriteFailureListener listener) {
  std::lock_guard guard(TheListener().lock);
  TheListener().listener = std::move(listener);
}

void ReportWriteFailure(const std::filesystem::path& file, DWORD error) {
  if (!IsRefusedByStorage(error)) {
    return;
  }
  if (WriteFailureCapture* capture = innermostCapture) {
    if (!capture->Failed()) {
      capture->file_ = file;
      capture->error_ = error;
    }
    return;
  }
  // The listener is copied under the lock and called after the lock is released, so a concurrent
  // SetWriteFailureListener neither waits on the call nor races with it.
  WriteFailureListener listener;
  {
    std::lock_guard guard(TheListener().lock);
    listener = TheListener().listener;
  }
  if (listener) {
    listener(file, error);
  }
}

WriteFailureCapture::WriteFailureCapture() : outer_(innermostCapture) { innermostCapture = this; }

WriteFailureCapture::~WriteFailureCapture() { innermostCapture = outer_; }

}  // namespace qel
