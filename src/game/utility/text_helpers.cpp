/*
 * Cuts UTF-8 text by characters and builds image paths, without touching Lua. `utf8_sub` relies on
 * `code_points` to check the text and find where each character starts.
 */
#include "game/utility/text_helpers.hpp"

#include <vector>

namespace game::utility {

namespace {

// The byte offset of each code point of `s`; nothing for invalid UTF-8
// (overlong forms, surrogates, code points past U+10FFFF included).
std::optional<std::vector<std::size_t>> code_points(std::string_view s) {
  std::vector<std::size_t> starts;
  std::size_t pos = 0;
  while (pos < s.size()) {
    const auto lead = static_cast<unsigned char>(s[pos]);
    std::size_t size = 0;
    std::uint32_t cp = 0;
    // The smallest value that needs this length; the bytes C0 80 decode to 0, below 0x80, and are
    // refused as overlong.
    std::uint32_t min = 0;
    if (lead < 0x80) {
      size = 1;
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      size = 2;
      cp = lead & 0x1F;
      min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      size = 3;
      cp = lead & 0x0F;
      min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      size = 4;
      cp = lead & 0x07;
      min = 0x10000;
    } else {
      // A continuation byte in lead position, or one from F8 up, ends here.
      return std::nullopt;
    }
    if (pos + size > s.size()) return std::nullopt;
    for (std::size_t k = 1; k < size; ++k) {
      const auto c = static_cast<unsigned char>(s[pos + k]);
      if ((c & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    starts.push_back(pos);
    pos += size;
  }
  return starts;
}

}  // namespace

std::optional<std::string> utf8_sub(std::string_view s, std::int64_t i, std::int64_t j) {
  const auto starts = code_points(s);
  if (!starts) return std::nullopt;
  const auto n = static_cast<std::int64_t>(starts->size());
  // With five characters, -2 becomes 4 and -1 becomes 5.
  if (i < 0) i = n + 1 + i;
  if (i < 1) i = 1;
  if (j < 0) j = n + 1 + j;
  if (j > n) j = n;
  // Also catches empty text and an `i` past the end, so the lookups below stay in range.
  if (i > j) return std::string();
  const std::size_t from = (*starts)[static_cast<std::size_t>(i - 1)];
  // The end is where character j + 1 starts; the last character has no successor and ends with the
  // text.
  const std::size_t to = j == n ? s.size() : (*starts)[static_cast<std::size_t>(j)];
  return std::string(s.substr(from, to - from));
}

std::string image_path(std::string_view path) {
  // Starts one before the last byte, so "a.b.c" splits into "a.b" and "c". Texts under two bytes
  // skip the loop.
  for (std::size_t dot = path.size() >= 2 ? path.size() - 2 : 0; dot >= 1; --dot) {
    if (path[dot] != '.') continue;
    const std::string_view folder = path.substr(0, dot);
    const std::string_view name = path.substr(dot + 1);
    if (folder == "SpellIcon") return "image/SpellIcon/" + std::string(path) + ".png";
    return "image/" + std::string(folder) + "/" + std::string(name) + ".png";
  }
  return "image/" + std::string(path) + ".png";
}

}  // namespace game::utility
