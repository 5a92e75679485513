#pragma once
// Wide text out of the fuzzer's bytes: UTF-8 read as such, so that seed files can be plain text,
// or the bytes taken two by two as UTF-16 units, so that any unit (lone surrogates, U+FEFF,
// U+FFFE, zero) can occur.

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>

#include <string>

namespace qel::fuzz {

inline std::u16string WideText(const std::string& bytes, bool rawUnits) {
  if (!rawUnits) {
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
  }
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
  }
  return text;
}

// A text of the provider's random length (taken from the front of the input).
inline std::u16string ConsumeWideText(FuzzedDataProvider& input, size_t maxBytes, bool rawUnits) {
  return WideText(input.ConsumeRandomLengthString(maxBytes), rawUnits);
}

// A character: mostly one of those the program's texts treat specially, else any unit.
inline char16_t ConsumeCharacter(FuzzedDataProvider& input) {
  static constexpr char16_t kSpecial[] = {u'\n', u';', u' ', u'#', u'"', u'\\', u'0', u'a', u'\t', u'\r', 0};
  if (input.ConsumeBool()) {
    return input.PickValueInArray(kSpecial);
  }
  return input.ConsumeIntegral<char16_t>();
}

}  // namespace qel::fuzz
