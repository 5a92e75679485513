/*
 * Writes values into one byte block and reads them back in the same order. The writers append
 * little-endian bytes. Every reader claims its bytes through Take, which checks them against what
 * is left and sets a failed flag that stays set, so after one short read each later read answers 0
 * or a null string.
 */
#include "QelCommon/ArchiveLean.h"

void CArchiveLean::WriteDword(DWORD value) {
  // Lowest byte first, so 0x12345678 is pushed as 78 56 34 12.
  for (int shift = 0; shift < 32; shift += 8) {
    block_.push_back(static_cast<BYTE>(value >> shift));
  }
}

void CArchiveLean::WriteByte(BYTE value) { block_.push_back(value); }

void CArchiveLean::WriteString(const CStringLean& text) {
  if (text.IsNull()) {
    WriteDword(kNullStringLength);
    return;
  }
  const int length = text.GetLength();
  WriteDword(static_cast<DWORD>(length));
  LPCWSTR characters = text.GetBuffer();
  for (int i = 0; i < length; ++i) {
    // Each UTF-16 unit is stored low byte first, two bytes per unit, matching the length written
    // above.
    block_.push_back(static_cast<BYTE>(characters[i] & 0xFF));
    block_.push_back(static_cast<BYTE>(characters[i] >> 8));
  }
}

bool CArchiveLean::Take(std::size_t size) {
  // Checked against the count still left rather than position_ + size, so a huge size cannot wrap
  // around. position_ never passes the block's size, because it only moves on success.
  if (failed_ || block_.size() - position_ < size) {
    failed_ = true;
    return false;
  }
  position_ += size;
  return true;
}

DWORD CArchiveLean::ReadDword() {
  if (!Take(4)) {
    return 0;
  }
  DWORD value = 0;
  // Take has already moved past the four bytes, so they are read back from position_ - 4, highest
  // first, to undo WriteDword's order.
  for (int i = 3; i >= 0; --i) {
    value = (value << 8) | block_[position_ - 4 + static_cast<std::size_t>(i)];
  }
  return value;
}

BYTE CArchiveLean::ReadByte() { return Take(1) ? block_[position_ - 1] : 0; }

CStringLean CArchiveLean::ReadString() {
  const DWORD length = ReadDword();
  if (failed_ || length == kNullStringLength) {
    return CStringLean();
  }
  // The length is checked against what is left before anything is allocated.
  if (length > (block_.size() - position_) / 2) {
    failed_ = true;
    return CStringLean();
  }
  const std::size_t start = position_;
  // This cannot fail after the check above. The characters are then read from `start`.
  Take(static_cast<std::size_t>(length) * 2);
  WCHAR* buffer = CStringLean::AllocBuffer(static_cast<int>(length));
  for (DWORD i = 0; i < length; ++i) {
    const std::size_t at = start + static_cast<std::size_t>(i) * 2;
    buffer[i] = static_cast<WCHAR>(block_[at] | (block_[at + 1] << 8));
  }
  buffer[length] = 0;
  return CStringLean(buffer, true);
}
