/*
 * Reads a path text with a cursor that only moves forward, and keeps each result under its text.
 * parse_path wants a name first, then picks each further step by one character: `.` needs a name
 * after it, `[` a number or quoted text and its `]`, and anything else fails the whole path. Keys
 * gathered before a failure are dropped with it.
 */
#include "gui/bind/bind_path.hpp"

#include <charconv>

namespace framework::bind {

namespace {

// Bytes from 0x80 up count as letters, so UTF-8 names pass without being decoded.
bool name_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool name_char(char c) { return name_start(c) || (c >= '0' && c <= '9'); }

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool done() const { return pos_ == text_.size(); }
  char peek() const { return done() ? '\0' : text_[pos_]; }

  bool name(Keys& keys) {
    if (!name_start(peek())) return false;
    const size_t start = pos_;
    while (!done() && name_char(text_[pos_])) ++pos_;
    keys.emplace_back(std::string(text_.substr(start, pos_ - start)));
    return true;
  }

  // "[" (number | quoted text) "]"
  bool index(Keys& keys) {
    ++pos_;  // '['
    const char c = peek();
    if (c == '"' || c == '\'') {
      if (!quoted(keys, c)) return false;
    } else if (!number(keys)) {
      return false;
    }
    if (peek() != ']') return false;
    ++pos_;
    return true;
  }

  void skip() { ++pos_; }

 private:
  bool number(Keys& keys) {
    const size_t start = pos_;
    if (peek() == '-') ++pos_;
    while (!done() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    std::int64_t value = 0;
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    auto [end, ec] = std::from_chars(first, last, value);
    // A lone `-` or a number beyond 64 bits fails here; `[-3]` gives -3.
    if (ec != std::errc() || end != last || first == last) return false;
    keys.emplace_back(value);
    return true;
  }

  bool quoted(Keys& keys, char quote) {
    ++pos_;
    std::string text;
    while (!done() && text_[pos_] != quote) {
      // The character after a backslash is taken as it stands, so an escaped quote does not end
      // the text.
      if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) ++pos_;
      text += text_[pos_++];
    }
    if (done()) return false;
    ++pos_;
    keys.emplace_back(std::move(text));
    return true;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

std::optional<Keys> parse_path(std::string_view text) {
  Reader reader(text);
  Keys keys;
  if (!reader.name(keys)) return std::nullopt;
  while (!reader.done()) {
    if (reader.peek() == '.') {
      reader.skip();
      if (!reader.name(keys)) return std::nullopt;
    } else if (reader.peek() == '[') {
      if (!reader.index(keys)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return keys;
}

const Keys* PathCache::find(std::string_view text) {
  auto it = paths_.find(text);
  // Failures are kept too, so a bad text is parsed once. Growth of the map does not move its
  // entries, so returned pointers stay valid.
  if (it == paths_.end()) it = paths_.emplace(std::string(text), parse_path(text)).first;
  return it->second ? &*it->second : nullptr;
}

}  // namespace framework::bind
