/*
 * Serves version queries from a file's ELF version record. RecordOf resolves the device path and
 * reads the record. BlockFor turns it into a VersionBlock that GetFileVersionInfoW copies into the
 * caller's buffer, and VerQueryValueW later recognises that buffer by its leading mark.
 */
#include "wince/FileVersion.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "wince/DevicePath.h"
#include "wince/ElfVersionRecord.h"

namespace {

// All eight bytes, including the terminating zero, are copied into each block and compared by
// VerQueryValueW.
constexpr char kBlockMagic[8] = "QelVers";

// The version block handed to the caller: a mark that VerQueryValueW recognises, then the fixed
// file information.
struct VersionBlock {
  char magic[8];
  VS_FIXEDFILEINFO fixed;
};

// The file's record; none (with the last error set) when the file is missing or has none.
std::optional<qel::VersionRecord> RecordOf(LPCWSTR file) {
  const std::filesystem::path path = qel::ResolveDeviceFile(qel::WideView(file));
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  std::optional<qel::VersionRecord> record = qel::ReadVersionRecord(path);
  if (!record) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  }
  return record;
}

VersionBlock BlockFor(const qel::VersionRecord& record) {
  VersionBlock block{};
  std::memcpy(block.magic, kBlockMagic, sizeof(block.magic));
  VS_FIXEDFILEINFO& fixed = block.fixed;
  fixed.dwSignature = VS_FFI_SIGNATURE;
  fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
  fixed.dwFileVersionMS = static_cast<DWORD>(record.major) << 16 | record.minor;
  fixed.dwFileVersionLS = static_cast<DWORD>(record.patch) << 16 | record.tweak;
  fixed.dwProductVersionMS = fixed.dwFileVersionMS;
  fixed.dwProductVersionLS = fixed.dwFileVersionLS;
  fixed.dwFileFlagsMask = VS_FFI_FILEFLAGSMASK;
  return block;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle) {
  if (handle) {
    *handle = 0;
  }
  return RecordOf(file) ? sizeof(VersionBlock) : 0;
}

BOOL GetFileVersionInfoW(LPCWSTR file, DWORD, DWORD size, LPVOID data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The file is examined before the size, so a missing file or record reports its own error even
  // when the buffer is too small.
  const std::optional<qel::VersionRecord> record = RecordOf(file);
  if (!record) {
    return FALSE;
  }
  if (size < sizeof(VersionBlock)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const VersionBlock block = BlockFor(*record);
  std::memcpy(data, &block, sizeof(block));
  return TRUE;
}

// The pointer handed back points into the caller's block, so it is valid only while that block
// lives.
BOOL VerQueryValueW(LPVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length) {
  if (!block || !buffer || !length ||
      std::memcmp(static_cast<VersionBlock*>(block)->magic, kBlockMagic, sizeof(kBlockMagic)) !=
          0 ||
      qel::WideView(subBlock) != u"\\") {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return FALSE;
  }
  *buffer = &static_cast<VersionBlock*>(block)->fixed;
  *length = sizeof(VS_FIXEDFILEINFO);
  return TRUE;
}
