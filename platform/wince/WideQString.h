#pragma once
// Wide text to QString, unit for unit. QString::fromUtf16 takes a first U+FEFF or U+FFFE for a
// byte-order mark: it drops it and, for U+FFFE, swaps the bytes of every later unit. The
// program's texts (typed, stored, or written by other processes) never carry a byte-order mark,
// so every conversion to QString goes through these, which keep each unit as it stands.

#include <QString>
#include <QStringView>

#include <string_view>

namespace qel {

inline QString WideToQString(const char16_t* text, qsizetype length) {
  return QStringView(text, length).toString();
}

// Up to the terminating zero; a null pointer gives a null QString.
inline QString WideToQString(const char16_t* text) {
  return text == nullptr ? QString() : QStringView(text).toString();
}

inline QString WideToQString(std::u16string_view text) {
  return WideToQString(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace qel
