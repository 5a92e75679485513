#pragma once
// The fuzzer's bytes read from the front, one value after the other, for harnesses whose input
// is a list of operations: easy to write seeds for by hand. Past the end every read gives zeros.

#include <cstdint>
#include <cstring>
#include <string>

namespace qel::fuzz {

class FuzzReader {
 public:
  FuzzReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool Empty() const { return position_ >= size_; }

  uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }

  // Little-endian.
  uint32_t Number32() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(Byte()) << (8 * i);
    return value;
  }
  uint64_t Number64() { return Number32() | static_cast<uint64_t>(Number32()) << 32; }

  // A length byte, then that many bytes (fewer at the end of the input).
  std::string Bytes() {
    const size_t length = std::min<size_t>(Byte(), size_ - std::min(position_, size_));
    std::string bytes(reinterpret_cast<const char*>(data_ + std::min(position_, size_)), length);
    position_ += length;
    return bytes;
  }

  // Bytes() taken two by two as UTF-16 units.
  std::u16string Units() {
    const std::string bytes = Bytes();
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
    }
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

}  // namespace qel::fuzz
