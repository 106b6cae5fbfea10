// The escapes the writers share, against a byte-at-a-time reading of the
// rule: every placement of the escaped bytes (and of the bytes that look
// alike but go out unchanged) in texts around the sizes read at once (8, 16).
#include "framework/text/text_forms.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string escaped_byte_by_byte(const std::string& text, char quote) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (quote == '"' && static_cast<unsigned char>(c) < 0x20) {
          const char* const hex = "0123456789abcdef";
          out += "\\u00";
          out += hex[static_cast<unsigned char>(c) >> 4];
          out += hex[c & 0xf];
          break;
        }
        if (c == quote) out += '\\';
        out += c;
    }
  }
  return out;
}

TEST(TextForms, EscapesEveryPlacementLikeTheByteRule) {
  // Escaped for either quote, escaped for one quote only, never escaped.
  const std::string bytes = std::string("\"'\\\t\n\r\x01\x1f\x7f\x80\xc3 ", 12) + std::string(1, '\0');
  std::vector<std::string> texts;
  for (std::size_t size = 0; size <= 40; ++size) {
    for (const char b : bytes) {
      texts.push_back(std::string(size, 'a') + b);
      for (std::size_t place = 0; place < size; ++place) {
        std::string text(size, 'a');
        text[place] = b;
        texts.push_back(text);
        if (place + 1 < size) {
          text[place + 1] = '\n';  // two in a row
          texts.push_back(text);
        }
      }
    }
    texts.push_back(std::string(size, '"'));
    texts.push_back(std::string(size, '\\'));
  }
  for (const char quote : {'"', '\''}) {
    for (const std::string& text : texts) {
      std::string out = "prefix";
      framework::text::append_escaped(out, text, quote);
      ASSERT_EQ(out, "prefix" + escaped_byte_by_byte(text, quote))
          << "quote " << quote << ", text of " << text.size() << " bytes";
    }
  }
}

}  // namespace
