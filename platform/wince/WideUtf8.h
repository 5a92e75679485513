#pragma once
// Wide text to UTF-8 and back, unit for unit, for the texts the registry keeps as SQL text.
// SQLite's own UTF-16 conversions are not exact: they read a first U+FEFF or U+FFFE as a
// byte-order mark, and turn lone surrogates and U+FFFE/U+FFFF into other characters. Here a
// surrogate pair becomes its 4-byte sequence, every other unit (a lone surrogate included) its
// 3-byte or shorter one, so that decoding gives back exactly the units encoded and two different
// texts never share an encoding.

#include <string>
#include <string_view>

namespace qel {

std::string EncodeWideAsUtf8(std::u16string_view text);

// The inverse of EncodeWideAsUtf8. Bytes that are no such sequence (a damaged file) each read
// as U+FFFD.
std::u16string DecodeUtf8AsWide(std::string_view bytes);

}  // namespace qel
