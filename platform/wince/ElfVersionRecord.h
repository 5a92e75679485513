#pragma once
// The version record our build writes into the programs and libraries (cmake/QelVersion.cmake):
// the ELF section ".qelversion" holding the text "QelVersion <major>.<minor>.<patch>.<tweak>"
// and a terminating zero, each number in 0..65535.
//
// The file is read from disk and every offset and size in it is checked against the file before
// use: a file that is not ELF, is cut short, or lies about its sections simply has no record.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace qel {

struct VersionRecord {
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  std::uint16_t patch = 0;
  std::uint16_t tweak = 0;

  bool operator==(const VersionRecord&) const = default;
};

// The record of an ELF file (32 or 64 bits, either byte order); none when the file cannot be
// read, is not ELF or has no valid record.
std::optional<VersionRecord> ReadVersionRecord(const std::filesystem::path& file);

// The record in the contents of a ".qelversion" section.
std::optional<VersionRecord> ParseVersionRecord(std::string_view contents);

}  // namespace qel
