#pragma once
// Writes of the program's data that the file system refused while the program runs: a full
// disk, an I/O error, a file or folder made read-only, a store held too long by another process.
// The registry and the object store report each such failure here; the program tells the user.
// Refused arguments and other mistakes of the caller are not reported.

#include <filesystem>
#include <functional>

#include "wince/WinCETypes.h"

namespace qel {

using WriteFailureListener = std::function<void(const std::filesystem::path& file, DWORD error)>;

// The one listener of the process; an empty function removes it. It may be called on any thread
// that writes, while the store or the registry is held: it must not call back into them.
void SetWriteFailureListener(WriteFailureListener listener);

// Passes the failure on when the device's error code says that the file system refused the write.
void ReportWriteFailure(const std::filesystem::path& file, DWORD error);

// While one lives, the failures reported on its thread are kept in it (the first one) instead of
// reaching the listener: its owner tells the user of them once, for the whole of one change.
// Captures nest; the innermost one keeps the failure.
class WriteFailureCapture {
 public:
  WriteFailureCapture();
  ~WriteFailureCapture();
  WriteFailureCapture(const WriteFailureCapture&) = delete;
  WriteFailureCapture& operator=(const WriteFailureCapture&) = delete;

  bool Failed() const { return error_ != ERROR_SUCCESS; }
  const std::filesystem::path& File() const { return file_; }
  DWORD Error() const { return error_; }

 private:
  friend void ReportWriteFailure(const std::filesystem::path& file, DWORD error);

  WriteFailureCapture* outer_;
  std::filesystem::path file_;
  DWORD error_ = ERROR_SUCCESS;
};

}  // namespace qel
