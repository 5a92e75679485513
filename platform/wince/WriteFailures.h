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

}  // namespace qel
