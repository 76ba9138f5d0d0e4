// Strict UTF-8 decoding of one code point: what every boundary that takes
// text from outside (the platform bridge, data files) agrees on as valid.
// Overlong forms, surrogates and values past U+10FFFF are invalid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine::utf8 {

// Decodes the code point starting at text[at] into `point` and returns its
// length in bytes; 0 when the bytes there are not valid UTF-8.
inline size_t DecodeOne(std::string_view text, size_t at, char32_t& point) {
  const auto c = static_cast<unsigned char>(text[at]);
  size_t extra = 0;
  uint32_t value = 0;
  if (c < 0x80) {
    point = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1;
    value = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    value = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    value = c & 0x07;
  } else {
    return 0;
  }
  if (at + extra >= text.size()) return 0;
  for (size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (value < kMin[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  point = value;
  return extra + 1;
}

inline bool IsValid(std::string_view text) {
  char32_t point = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t length = DecodeOne(text, i, point);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace engine::utf8
