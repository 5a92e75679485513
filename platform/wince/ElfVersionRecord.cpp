/*
 * Finds one named section in an ELF file and parses the version text inside it. ReadVersionRecord
 * builds an ElfFile, whose SectionContents runs ReadHeader to learn the class layout, byte order,
 * section table and section-name table. It then reads entries from index 1 with ReadSection and
 * compares their names with SectionNameIs. Every file read goes through CheckedReader, which fails
 * any range that is not wholly inside the file. ParseVersionRecord then requires the exact text
 * form.
 */
#include "wince/ElfVersionRecord.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

namespace qel {

namespace {

constexpr unsigned char kElfMagic[] = {0x7F, 'E', 'L', 'F'};
constexpr std::string_view kSectionName = ".qelversion";
constexpr std::string_view kRecordPrefix = "QelVersion ";
// The longest valid record, with the prefix, four five-digit numbers, three dots and the zero, is
// 35 bytes.
constexpr std::uint64_t kMaxRecordSize = 256;
constexpr std::uint64_t kMaxSections = 1u << 20;
constexpr std::uint32_t kNoBitsSection = 8;  // SHT_NOBITS: the section has no bytes in the file
constexpr std::uint16_t kExtendedIndex = 0xFFFF;  // SHN_XINDEX

// The places of the fields we need in the two ELF classes.
struct ElfLayout {
  size_t headerSize;
  size_t sectionTableOffsetAt, sectionTableOffsetWidth;
  size_t sectionEntrySizeAt, sectionCountAt, nameTableIndexAt;
  size_t sectionEntrySize;  // the smallest entry size of the class
  size_t nameAt, typeAt, offsetAt, sizeAt, linkAt, wordWidth;
};

// Field places from the ELF header and section entry: ELF32 keeps the table offset in 4 bytes at
// 0x20 with entries of at least 40 bytes, and ELF64 keeps it in 8 bytes at 0x28 with entries of at
// least 64 bytes.
constexpr ElfLayout kElf32{52, 0x20, 4, 0x2E, 0x30, 0x32, 40, 0, 4, 16, 20, 24, 4};
constexpr ElfLayout kElf64{64, 0x28, 8, 0x3A, 0x3C, 0x3E, 64, 0, 4, 24, 32, 40, 8};

// Reads ranges of a file, each checked to lie wholly inside it.
class CheckedReader {
 public:
  // If the size cannot be learned the stream is closed, so every later Read fails.
  explicit CheckedReader(const std::filesystem::path& file) : in_(file, std::ios::binary) {
    std::error_code error;
    size_ = std::filesystem::file_size(file, error);
    if (error) {
      in_.close();
    }
  }

  // The test never forms offset + length: in a 100-byte file, offset 90 and length 20 fail because
  // 20 > 100 - 90.
  bool Read(std::uint64_t offset, std::uint64_t length, void* out) {
    if (!in_.is_open() || offset > size_ || length > size_ - offset) {
      return false;
    }
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(static_cast<char*>(out), static_cast<std::streamsize>(length));
    return static_cast<std::uint64_t>(in_.gcount()) == length;
  }

  std::uint64_t Size() const { return size_; }

 private:
  std::ifstream in_;
  std::uint64_t size_ = 0;
};

class ElfFile {
 public:
  explicit ElfFile(const std::filesystem::path& file) : reader_(file) {}

  std::optional<std::string> SectionContents(std::string_view wanted);

 private:
  bool ReadHeader();
  std::uint64_t Field(const unsigned char* bytes, size_t at, size_t width) const;
  bool ReadSection(std::uint64_t index, std::array<unsigned char, 64>& entry);
  bool SectionNameIs(std::uint64_t nameOffset, std::string_view wanted);

  CheckedReader reader_;
  const ElfLayout* layout_ = nullptr;
  bool bigEndian_ = false;
  std::uint64_t tableOffset_ = 0, entrySize_ = 0, count_ = 0, nameTableIndex_ = 0;
  std::uint64_t namesOffset_ = 0, namesSize_ = 0;
};

// Builds the value most significant byte first, so little-endian files are walked backwards: bytes
// 0x34 0x12 give 0x1234 little-endian and 0x3412 big-endian.
std::uint64_t ElfFile::Field(const unsigned char* bytes, size_t at, size_t width) const {
  std::uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) {
    const unsigned char byte = bytes[at + (bigEndian_ ? i : width - 1 - i)];
    value = (value << 8) | byte;
  }
  return value;
}

// Must run before the other members read the fields it sets. The 16 identification bytes are read
// first because the class byte decides how large the header is.
bool ElfFile::ReadHeader() {
  std::array<unsigned char, 64> header{};
  if (!reader_.Read(0, 16, header.data()) ||
      std::memcmp(header.data(), kElfMagic, sizeof(kElfMagic)) != 0) {
    return false;
  }
  layout_ = header[4] == 1 ? &kElf32 : header[4] == 2 ? &kElf64 : nullptr;
  if (!layout_ || (header[5] != 1 && header[5] != 2)) {
    return false;
  }
  bigEndian_ = header[5] == 2;
  if (!reader_.Read(0, layout_->headerSize, header.data())) {
    return false;
  }
  tableOffset_ =
      Field(header.data(), layout_->sectionTableOffsetAt, layout_->sectionTableOffsetWidth);
  entrySize_ = Field(header.data(), layout_->sectionEntrySizeAt, 2);
  count_ = Field(header.data(), layout_->sectionCountAt, 2);
  nameTableIndex_ = Field(header.data(), layout_->nameTableIndexAt, 2);
  // An entry size below the class minimum would leave needed fields outside the entry, and it also
  // keeps the division below off zero.
  if (tableOffset_ == 0 || entrySize_ < layout_->sectionEntrySize) {
    return false;
  }
  // Many sections: the real count and name-table index stand in the first section entry.
  std::array<unsigned char, 64> first{};
  if ((count_ == 0 || nameTableIndex_ == kExtendedIndex) && !ReadSection(0, first)) {
    return false;
  }
  if (count_ == 0) {
    count_ = Field(first.data(), layout_->sizeAt, layout_->wordWidth);
  }
  if (nameTableIndex_ == kExtendedIndex) {
    nameTableIndex_ = Field(first.data(), layout_->linkAt, 4);
  }
  // The whole table must fit in the file: 4096 bytes with the table at 4000 and 40-byte entries
  // allow 96 / 40 = 2 entries.
  if (count_ == 0 || count_ > kMaxSections || nameTableIndex_ >= count_ ||
      tableOffset_ > reader_.Size() || count_ > (reader_.Size() - tableOffset_) / entrySize_) {
    return false;
  }
  std::array<unsigned char, 64> names{};
  if (!ReadSection(nameTableIndex_, names)) {
    return false;
  }
  namesOffset_ = Field(names.data(), layout_->offsetAt, layout_->wordWidth);
  namesSize_ = Field(names.data(), layout_->sizeAt, layout_->wordWidth);
  return namesOffset_ <= reader_.Size() && namesSize_ <= reader_.Size() - namesOffset_;
}

bool ElfFile::ReadSection(std::uint64_t index, std::array<unsigned char, 64>& entry) {
  // The entry is read at its own size, at most 64 bytes: the fields we need lie within those.
  const std::uint64_t offset = tableOffset_ + index * entrySize_;
  return offset >= tableOffset_ &&
         reader_.Read(offset, std::min<std::uint64_t>(entrySize_, entry.size()), entry.data());
}

// The byte after the name must be zero, so ".qelversionX" does not match.
bool ElfFile::SectionNameIs(std::uint64_t nameOffset, std::string_view wanted) {
  // The name and its terminating zero must lie inside the name table.
  if (nameOffset >= namesSize_ || wanted.size() + 1 > namesSize_ - nameOffset) {
    return false;
  }
  std::string name(wanted.size() + 1, '\xFF');
  return reader_.Read(namesOffset_ + nameOffset, name.size(), name.data()) && name.back() == '\0' &&
         std::string_view(name.data(), wanted.size()) == wanted;
}

// Section 0 is the reserved null entry. The first entry with the wanted name decides the result:
// if its bytes cannot be taken, later sections are not tried.
std::optional<std::string> ElfFile::SectionContents(std::string_view wanted) {
  if (!ReadHeader()) {
    return std::nullopt;
  }
  std::array<unsigned char, 64> entry{};
  for (std::uint64_t index = 1; index < count_; ++index) {
    if (!ReadSection(index, entry) ||
        !SectionNameIs(Field(entry.data(), layout_->nameAt, 4), wanted)) {
      continue;
    }
    const std::uint64_t offset = Field(entry.data(), layout_->offsetAt, layout_->wordWidth);
    const std::uint64_t size = Field(entry.data(), layout_->sizeAt, layout_->wordWidth);
    // The buffer has zero length unless the size is within the limit, so a huge declared size
    // allocates nothing before the test below rejects it.
    std::string contents(size <= kMaxRecordSize ? size : 0, '\0');
    if (Field(entry.data(), layout_->typeAt, 4) == kNoBitsSection || size > kMaxRecordSize ||
        !reader_.Read(offset, size, contents.data())) {
      return std::nullopt;
    }
    return contents;
  }
  return std::nullopt;
}

}  // namespace

std::optional<VersionRecord> ParseVersionRecord(std::string_view contents) {
  contents = contents.substr(0, contents.find('\0'));
  if (contents.substr(0, kRecordPrefix.size()) != kRecordPrefix) {
    return std::nullopt;
  }
  contents.remove_prefix(kRecordPrefix.size());
  std::array<std::uint16_t, 4> parts{};
  const char* at = contents.data();
  const char* end = contents.data() + contents.size();
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0 && (at == end || *at++ != '.')) {
      return std::nullopt;
    }
    // Digits only: from_chars would also take a sign, and the record has none.
    if (at == end || *at < '0' || *at > '9') {
      return std::nullopt;
    }
    // Parsing into uint16_t reports out of range for values above 65535, so such a part fails.
    const auto [next, error] = std::from_chars(at, end, parts[i]);
    if (error != std::errc()) {
      return std::nullopt;
    }
    at = next;
  }
  if (at != end) {
    return std::nullopt;
  }
  return VersionRecord{parts[0], parts[1], parts[2], parts[3]};
}

std::optional<VersionRecord> ReadVersionRecord(const std::filesystem::path& file) {
  ElfFile elf(file);
  const std::optional<std::string> contents = elf.SectionContents(kSectionName);
  return contents ? ParseVersionRecord(*contents) : std::nullopt;
}

}  // namespace qel
