#pragma once
// A small in-process archive: values written one after the other into a byte block and read
// back in the same order. Numbers are little-endian; a string is its length in UTF-16 units as a
// DWORD (kNullStringLength for a null string) followed by its characters, so null, empty and
// any other text come back as they were written.
//
// Reading never runs past the block: a read that does not fit marks the archive failed and
// answers 0 or a null string, and every later read does the same.

#include <cstddef>
#include <utility>
#include <vector>

#include "QelCommon/StringLean.h"
#include "wince/WinCETypes.h"

class CArchiveLean {
 public:
  static constexpr DWORD kNullStringLength = 0xFFFFFFFFu;

  // An empty archive for storing.
  CArchiveLean() = default;
  // An archive for loading the block.
  explicit CArchiveLean(std::vector<BYTE> block) : block_(std::move(block)) {}

  void WriteDword(DWORD value);
  void WriteByte(BYTE value);
  void WriteString(const CStringLean& text);

  DWORD ReadDword();
  BYTE ReadByte();
  CStringLean ReadString();

  // True once a read did not fit into the block.
  bool IsFailed() const { return failed_; }
  // True when every byte of the block was read.
  bool IsAtEnd() const { return position_ == block_.size(); }
  const std::vector<BYTE>& GetBlock() const { return block_; }

 private:
  // True (and the read position moved on) when `size` more bytes are there to read.
  bool Take(std::size_t size);

  std::vector<BYTE> block_;
  std::size_t position_ = 0;
  bool failed_ = false;
};
