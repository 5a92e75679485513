/*
 * Checks how file versions are read. GetFileVersionInfoSizeW, GetFileVersionInfoW and
 * VerQueryValueW answer from a "QelVersion a.b.c.d" record. ParseVersionRecord reads that record
 * from text, and ReadVersionRecord finds it in a ".qelversion" ELF section. ElfBuilder writes
 * small ELF files of both classes and byte orders and keeps the offsets of chosen fields, so each
 * damage case overwrites one field and expects no record. Missing files and folders fail with a
 * different error from files without a record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/TempDataFolder.h"
#include "wince/DevicePath.h"
#include "wince/ElfVersionRecord.h"
#include "wince/FileVersion.h"

namespace {

struct FileVersion {
  DWORD ms;
  DWORD ls;
};

// The way the program reads a file version: size, block, root sub-block.
std::optional<FileVersion> ReadFileVersion(const std::u16string& file) {
  // Starts at 1 so the expectation proves the size call sets it to 0.
  DWORD handle = 1;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
  EXPECT_EQ(handle, 0u);
  if (size == 0) {
    return std::nullopt;
  }
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(file.c_str(), handle, size, block.data())) {
    return std::nullopt;
  }
  LPVOID fixed = nullptr;
  UINT length = 0;
  // 52 bytes is VS_FIXEDFILEINFO, thirteen DWORDs, under the root sub-block "\\".
  if (!VerQueryValueW(block.data(), u"\\", &fixed, &length) || length != 52) {
    return std::nullopt;
  }
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
  EXPECT_EQ(info->dwSignature, VS_FFI_SIGNATURE);
  return FileVersion{info->dwFileVersionMS, info->dwFileVersionLS};
}

TEST(FileVersion, ReadFromTheRecordOfTheFile) {
  qel::test::TempDataFolder folder;
  // This text file holds valid record text. It must still not count, because a record is looked
  // for only inside a library.
  std::ofstream(folder.Path() / "notes.txt") << "QelVersion 9.9.9.9";
  struct Case {
    const char* name;
    std::u16string file;
    bool found;
    DWORD ms;
    DWORD ls;
    DWORD error;
  };
  const std::u16string install = qel::InstallFolderDevicePath();
  const std::vector<Case> cases = {
      {"library with a record", install + u"QelTestModule.dll", true, 0x00010002u, 0x00000159u, 0},
      {"library without", install + u"QelTestModuleBare.dll", false, 0, 0,
       ERROR_RESOURCE_DATA_NOT_FOUND},
      {"text file", qel::ToDevicePath(folder.Path() / "notes.txt"), false, 0, 0,
       ERROR_RESOURCE_DATA_NOT_FOUND},
      {"missing file", install + u"QelNoSuchModule.dll", false, 0, 0, ERROR_FILE_NOT_FOUND},
      {"a folder", qel::ToDevicePath(folder.Path()), false, 0, 0, ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared first so that a successful case cannot pass on an error left over from an earlier
    // one.
    SetLastError(0);
    const std::optional<FileVersion> version = ReadFileVersion(c.file);
    ASSERT_EQ(version.has_value(), c.found);
    if (version) {
      EXPECT_EQ(version->ms, c.ms);  // 1.2
      EXPECT_EQ(version->ls, c.ls);  // 0.345
    } else {
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
}

TEST(FileVersion, BlockIsCheckedAndOnlyTheRootAnswers) {
  const std::u16string file = qel::InstallFolderDevicePath() + u"QelTestModule.dll";
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size);
  SetLastError(0);
  // A buffer one byte shorter than the size call answered is refused with
  // ERROR_INSUFFICIENT_BUFFER before anything is read.
  EXPECT_FALSE(GetFileVersionInfoW(file.c_str(), 0, size - 1, block.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, size, block.data()));
  LPVOID value = nullptr;
  UINT length = 0;
  // Only the root sub-block answers. A zeroed buffer of the right size is also refused, so
  // VerQueryValueW looks at the block's content and not only at the path.
  EXPECT_FALSE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
  std::vector<BYTE> notABlock(size, 0);
  EXPECT_FALSE(VerQueryValueW(notABlock.data(), u"\\", &value, &length));
}

TEST(FileVersion, RecordText) {
  struct Case {
    std::string text;
    std::optional<qel::VersionRecord> record;
  };
  // A record must be the exact prefix "QelVersion " and four decimal fields of 0 to 65535, with no
  // sign, empty field or trailing text. The 26-byte case shows that text after an embedded NUL is
  // ignored: 18 characters are read, then the NUL stops parsing.
  const std::vector<Case> cases = {
      {"QelVersion 1.2.0.345", qel::VersionRecord{1, 2, 0, 345}},
      {std::string("QelVersion 1.0.0.1\0garbage", 26), qel::VersionRecord{1, 0, 0, 1}},
      {"QelVersion 65535.0.0.65535", qel::VersionRecord{65535, 0, 0, 65535}},
      {"QelVersion 1.2.0", std::nullopt},
      {"QelVersion 1.2.0.65536", std::nullopt},
      {"QelVersion 1.2.0.-1", std::nullopt},
      {"QelVersion 1.2.0.+1", std::nullopt},
      {"QelVersion 1.2.0.3x", std::nullopt},
      {"QelVersion 1..0.3", std::nullopt},
      {"QelVersion 1.2.0.3.", std::nullopt},
      {"qelversion 1.2.0.3", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(qel::ParseVersionRecord(c.text), c.record);
  }
}

// A small ELF file with a name table and a ".qelversion" section, of either class and byte
// order; the offsets of the fields that the damage cases change are kept.
class ElfBuilder {
 public:
  ElfBuilder(bool is64, bool bigEndian) : is64_(is64), bigEndian_(bigEndian) {}

  // Lays out the ELF header, then the name table, the record, and a three-entry section table
  // whose entry 0 stays null. For ELF32 with a 19-byte record: names at 52, record at 76, table at
  // 95, file 95 + 3 * 40 = 215 bytes. For ELF64: 64, 88, 107 and 299.
  std::string Build(const std::string& record) {
    // 24 bytes include the literal's own final NUL, which puts ".shstrtab" at offset 1 and
    // ".qelversion" at offset 11, the name offsets given to Section.
    const std::string names = std::string("\0.shstrtab\0.qelversion\0", 24);
    const size_t headerSize = is64_ ? 64 : 52;
    const size_t entrySize = is64_ ? 64 : 40;
    const size_t namesAt = headerSize;
    const size_t recordAt = namesAt + names.size();
    tableAt_ = recordAt + record.size();
    bytes_.assign(tableAt_ + 3 * entrySize, '\0');
    const char magic[] = {0x7F, 'E', 'L', 'F'};
    bytes_.replace(0, sizeof(magic), magic, sizeof(magic));
    // The e_ident bytes: class (1 = 32-bit, 2 = 64-bit), data order (1 = LSB, 2 = MSB) and version
    // 1.
    bytes_[4] = is64_ ? 2 : 1;
    bytes_[5] = bigEndian_ ? 2 : 1;
    bytes_[6] = 1;
    // The ELF header fields e_shoff, e_shentsize, e_shnum and e_shstrndx sit at different offsets
    // in the two classes.
    shoffAt_ = is64_ ? 0x28 : 0x20;
    Put(shoffAt_, tableAt_, is64_ ? 8 : 4);
    Put(is64_ ? 0x3A : 0x2E, entrySize, 2);
    shnumAt_ = is64_ ? 0x3C : 0x30;
    Put(shnumAt_, 3, 2);
    shstrndxAt_ = is64_ ? 0x3E : 0x32;
    Put(shstrndxAt_, 1, 2);
    bytes_.replace(namesAt, names.size(), names);
    bytes_.replace(recordAt, record.size(), record);
    Section(1, 1, 3, namesAt, names.size());     // ".shstrtab", SHT_STRTAB
    Section(2, 11, 1, recordAt, record.size());  // ".qelversion", SHT_PROGBITS
    return bytes_;
  }

  // Field positions for the damage cases.
  size_t shoffAt() const { return shoffAt_; }
  size_t shnumAt() const { return shnumAt_; }
  size_t shstrndxAt() const { return shstrndxAt_; }
  size_t RecordNameAt() const { return SectionAt(2); }
  size_t RecordTypeAt() const { return SectionAt(2) + 4; }
  // Within a section entry, sh_offset lies at 16 (ELF32) or 24 (ELF64) and sh_size at 20 or 32.
  size_t RecordOffsetAt() const { return SectionAt(2) + (is64_ ? 24 : 16); }
  size_t RecordSizeAt() const { return SectionAt(2) + (is64_ ? 32 : 20); }
  size_t NamesSizeAt() const { return SectionAt(1) + (is64_ ? 32 : 20); }
  size_t Word() const { return is64_ ? 8 : 4; }

  // Writes the low width bytes of value in the file's byte order. Put(at, 0x0102, 2) writes 02 01
  // for LSB and 01 02 for MSB.
  void Put(size_t at, std::uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) {
      const size_t shift = 8 * (bigEndian_ ? width - 1 - i : i);
      bytes_[at + i] = static_cast<char>((value >> shift) & 0xFF);
    }
  }
  std::string& Bytes() { return bytes_; }

 private:
  size_t SectionAt(size_t index) const { return tableAt_ + index * (is64_ ? 64 : 40); }
  void Section(size_t index, std::uint64_t name, std::uint64_t type, std::uint64_t offset,
               std::uint64_t size) {
    Put(SectionAt(index), name, 4);
    Put(SectionAt(index) + 4, type, 4);
    // Reuses the record's field offsets relative to entry 2 to find the same fields in entry
    // index.
    Put(RecordOffsetAt() - SectionAt(2) + SectionAt(index), offset, Word());
    Put(RecordSizeAt() - SectionAt(2) + SectionAt(index), size, Word());
  }

  bool is64_;
  bool bigEndian_;
  size_t tableAt_ = 0, shoffAt_ = 0, shnumAt_ = 0, shstrndxAt_ = 0;
  std::string bytes_;
};

TEST(FileVersion, ElfOfEitherClassAndByteOrderAndDamagedOnes) {
  qel::test::TempDataFolder folder;
  const std::filesystem::path file = folder.Path() / "crafted.so";
  const std::string record("QelVersion 3.4.5.6\0", 19);
  struct Damage {
    const char* name;
    void (*apply)(ElfBuilder&);
  };
  // Each case breaks one thing. "At the very end" leaves no room for any entry. Size 20 ends the
  // name table inside ".qelversion", which spans offsets 11 to 22. Type 8 (NOBITS) has no bytes in
  // the file. 70 bytes keep either header but lose the table. 20 bytes cut inside both headers.
  const std::vector<Damage> damages = {
      {"none", [](ElfBuilder&) {}},
      {"section table past the end", [](ElfBuilder& b) { b.Put(b.shoffAt(), 1u << 30, b.Word()); }},
      {"section table at the very end",
       [](ElfBuilder& b) { b.Put(b.shoffAt(), b.Bytes().size(), b.Word()); }},
      {"more sections than the file holds", [](ElfBuilder& b) { b.Put(b.shnumAt(), 0xFFFE, 2); }},
      {"name table index out of range", [](ElfBuilder& b) { b.Put(b.shstrndxAt(), 7, 2); }},
      {"name past the name table", [](ElfBuilder& b) { b.Put(b.RecordNameAt(), 1000, 4); }},
      {"name table cut inside the name",
       [](ElfBuilder& b) { b.Put(b.NamesSizeAt(), 20, b.Word()); }},
      {"record past the end",
       [](ElfBuilder& b) { b.Put(b.RecordOffsetAt(), b.Bytes().size() - 4, b.Word()); }},
      {"huge record", [](ElfBuilder& b) { b.Put(b.RecordSizeAt(), 0xFFFFFFF0u, b.Word()); }},
      {"record without bytes (NOBITS)", [](ElfBuilder& b) { b.Put(b.RecordTypeAt(), 8, 4); }},
      {"cut after the header", [](ElfBuilder& b) { b.Bytes().resize(70); }},
      {"cut inside the header", [](ElfBuilder& b) { b.Bytes().resize(20); }},
      {"not ELF", [](ElfBuilder& b) { b.Bytes()[1] = 'X'; }},
  };
  for (bool is64 : {false, true}) {
    for (bool bigEndian : {false, true}) {
      for (const Damage& damage : damages) {
        SCOPED_TRACE(std::string(is64 ? "ELF64 " : "ELF32 ") + (bigEndian ? "MSB " : "LSB ") +
                     damage.name);
        ElfBuilder builder(is64, bigEndian);
        builder.Build(record);
        damage.apply(builder);
        // Binary and truncating, so each case fully replaces the previous file's bytes.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << builder.Bytes();
        const std::optional<qel::VersionRecord> found = qel::ReadVersionRecord(file);
        if (std::string(damage.name) == "none") {
          EXPECT_EQ(found, (qel::VersionRecord{3, 4, 5, 6}));
        } else {
          EXPECT_EQ(found, std::nullopt);
        }
      }
    }
  }
}

}  // namespace
