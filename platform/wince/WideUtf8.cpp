/*
 * Converts between UTF-16 units and UTF-8 bytes so that any unit sequence round-trips, lone
 * surrogates included. EncodeWideAsUtf8 joins only well-formed surrogate pairs into one code point
 * and hands each value to AppendUtf8. DecodeUtf8AsWide reads each lead byte through
 * SequenceLength, gathers the continuation bytes, and splits values above U+FFFF back into a pair.
 */
#include "wince/WideUtf8.h"

namespace qel {

namespace {

// Written once for each byte that starts no acceptable sequence.
constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The length of the sequence a lead byte begins, its payload bits and the least code point a
// sequence of that length may carry (a smaller one is an overlong form); 0 for no lead byte.
int SequenceLength(unsigned char lead, char32_t& bits, char32_t& least) {
  if ((lead & 0xE0) == 0xC0) {
    bits = lead & 0x1F;
    least = 0x80;
    return 2;
  }
  if ((lead & 0xF0) == 0xE0) {
    bits = lead & 0x0F;
    least = 0x800;
    return 3;
  }
  if ((lead & 0xF8) == 0xF0) {
    bits = lead & 0x07;
    least = 0x10000;
    return 4;
  }
  return 0;
}

}  // namespace

std::string EncodeWideAsUtf8(std::u16string_view text) {
  std::string out;
  // Three bytes is the most any single unit needs; a pair needs four bytes for two units.
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // Example: U+D83D U+DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high surrogate
      // not followed by a low one is written alone.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string DecodeUtf8AsWide(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    char32_t c = 0;
    char32_t least = 0;
    const int length = SequenceLength(lead, c, least);
    // A sequence cut off by the end of the bytes counts as damaged.
    bool whole = length > 0 && i + static_cast<size_t>(length) <= bytes.size();
    for (int k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
      whole = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms and values past U+10FFFF are rejected too. Advancing a single byte lets the
    // next byte start a fresh sequence, so each stray continuation byte gives its own U+FFFD.
    if (!whole || c < least || c > 0x10FFFF) {
      out += kReplacement;
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      // Example: 0x1F600 - 0x10000 = 0xF600, which gives 0xD800 + 0x3D and 0xDC00 + 0x200.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += static_cast<size_t>(length);
  }
  return out;
}

}  // namespace qel
