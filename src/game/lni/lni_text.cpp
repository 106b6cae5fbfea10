/*
 * Parses LNI text in one forward pass by recursive descent. The main loop reads section headers
 * and one entry per line; entries read a key and a value, and values recurse into tables that may
 * span lines. The position and the line number are shared by all the reading methods, and each
 * method starts where the one before stopped. Bare names are kept as names and not resolved here.
 * The first error throws a ParseError with the file and line, so no partial result is returned.
 */
#include "game/lni/lni_text.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace game::lni {

namespace {

bool is_name_start(unsigned char c) {
  // Bytes from 0x80 up count as letters, so UTF-8 names need no quotes. The parameter is unsigned
  // because a plain char may be negative there.
  return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}
bool is_name_char(unsigned char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

class Parser {
 public:
  Parser(std::string_view text, std::string_view file) : s_(text), file_(file) {}

  std::vector<Section> run() {
    std::vector<Section> sections;
    for (;;) {
      skip_blank_lines();
      if (at_end()) break;
      if (peek() == '[') {
        // A section name that occurs twice gives two sections, in file order; they are not merged.
        sections.push_back(section_header());
      } else {
        if (sections.empty()) fail("an entry before the first section");
        sections.back().entries.push_back(entry(0));
        end_of_line();
      }
    }
    return sections;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const { fail_at(line_, what); }
  [[noreturn]] void fail_at(int line, const std::string& what) const {
    throw ParseError(std::string(file_) + ":" + std::to_string(line) + ": " + what);
  }

  bool at_end() const { return pos_ >= s_.size(); }
  // Gives a zero character at the end of the text, so callers can compare without a bounds check
  // first.
  char peek() const { return at_end() ? '\0' : s_[pos_]; }

  // Spaces and tabs; a comment ("--" to the end of the line).
  void skip_space() {
    while (!at_end()) {
      const char c = s_[pos_];
      // '\r' counts as space, so CRLF files work. A comment is skipped up to its '\n' but not past
      // it, which leaves the line count to the callers.
      if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
      } else if (c == '-' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '-') {
        while (!at_end() && s_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  // Inside a table, line breaks are space too.
  void skip_space_and_lines() {
    for (;;) {
      skip_space();
      if (peek() != '\n') return;
      ++pos_;
      ++line_;
    }
  }

  void skip_blank_lines() { skip_space_and_lines(); }

  void end_of_line() {
    skip_space();
    if (at_end()) return;
    if (peek() != '\n') fail("unexpected text after the entry");
    ++pos_;
    ++line_;
  }

  Section section_header() {
    Section section;
    section.line = line_;
    ++pos_;  // '['
    const std::size_t close = s_.find(']', pos_);
    const std::size_t eol = s_.find('\n', pos_);
    // The bracket must close on the same line; otherwise a forgotten ']' would swallow lines up to
    // the next one.
    if (close == std::string_view::npos || (eol != std::string_view::npos && eol < close)) {
      fail("a section name without ']'");
    }
    std::string_view name = s_.substr(pos_, close - pos_);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    if (name.empty()) fail("an empty section name");
    section.name = std::string(name);
    pos_ = close + 1;
    end_of_line();
    return section;
  }

  Item entry(int depth) {
    Item item;
    item.keyed = true;
    item.key = key();
    skip_space();
    if (peek() != '=') fail("'=' expected after the key");
    ++pos_;
    // Only spaces are skipped, so the value has to begin on the line of its '=', inside tables
    // too.
    skip_space();
    item.value = value(depth);
    return item;
  }

  Value key() {
    // Quoted and bare keys both end as text, while numbers and booleans keep their type: `1` and
    // `"1"` are different keys.
    Value k = scalar();
    if (k.kind == Value::Kind::name) {
      k.kind = Value::Kind::text;  // a bare key is its own text
    } else if (k.kind == Value::Kind::nil) {
      // Lua tables accept neither nil nor NaN as a key, so both are refused here, where the line
      // is still known.
      fail("nil is no key");
    } else if (k.kind == Value::Kind::real && std::isnan(k.real)) {
      fail("nan is no key");
    }
    return k;
  }

  Value value(int depth) {
    if (peek() == '{') return table(depth + 1);
    return scalar();
  }

  Value table(int depth) {
    // Bounds the recursion. A table directly in an entry has depth 1, and each table inside
    // another adds one, whether it is keyed or positional.
    if (depth > kMaxDepth) fail("tables nested deeper than " + std::to_string(kMaxDepth));
    Value t;
    t.kind = Value::Kind::table;
    t.line = line_;
    ++pos_;  // '{'
    for (;;) {
      skip_space_and_lines();
      // Reports the line of the opening brace, since the end of the text says little about which
      // table was left open.
      if (at_end()) fail_at(t.line, "a table without '}'");
      if (peek() == '}') {
        ++pos_;
        return t;
      }
      t.items.push_back(table_item(depth));
      skip_space_and_lines();
      if (at_end()) fail_at(t.line, "a table without '}'");
      // After a comma the loop may meet '}' at once, so {1, 2,} is valid and holds two items. Line
      // breaks do not replace the comma.
      if (peek() == ',') {
        ++pos_;
      } else if (peek() != '}') {
        fail("',' or '}' expected in the table");
      }
    }
  }

  // `key = value` or a positional value.
  Item table_item(int depth) {
    if (peek() == '{') {
      Item item;
      item.value = table(depth + 1);
      return item;
    }
    // Whether a scalar is a key shows only at the '=' behind it. It is read once as a value, and
    // if '=' follows, the parser goes back and reads it again under the rules for keys.
    const std::size_t start = pos_;
    const int start_line = line_;
    Value first = scalar();
    skip_space();
    if (peek() == '=') {
      pos_ = start;
      line_ = start_line;
      return entry(depth);
    }
    Item item;
    item.value = std::move(first);
    return item;
  }

  Value scalar() {
    Value v;
    v.line = line_;
    if (at_end() || peek() == '\n') fail("a value expected");
    const char c = peek();
    if (c == '\'' || c == '"') {
      v.kind = Value::Kind::text;
      v.text = quoted(c);
      return v;
    }
    // A leading sign or dot also means a number, so -inf is read by number() while a bare inf is
    // handled below.
    if (c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9')) return number();
    if (is_name_start(static_cast<unsigned char>(c))) {
      const std::size_t start = pos_;
      while (!at_end() && is_name_char(static_cast<unsigned char>(s_[pos_]))) ++pos_;
      // The whole word is taken before it is compared, so `nilly` is a name and not nil with text
      // behind it.
      const std::string_view word = s_.substr(start, pos_ - start);
      if (word == "true" || word == "false") {
        v.kind = Value::Kind::boolean;
        v.boolean = word == "true";
      } else if (word == "nil") {
        v.kind = Value::Kind::nil;
      } else if (word == "inf" || word == "nan") {
        v.kind = Value::Kind::real;
        v.real = word == "inf" ? std::numeric_limits<double>::infinity()
                               : std::numeric_limits<double>::quiet_NaN();
      } else {
        v.kind = Value::Kind::name;
        v.text = std::string(word);
      }
      return v;
    }
    fail(std::string("unexpected character '") + c + "'");
  }

  Value number() {
    Value v;
    v.line = line_;
    const std::size_t start = pos_;
    while (!at_end()) {
      const char c = s_[pos_];
      // A sign is part of the number at its start or right after an exponent letter: 1e-5 is one
      // word, while 5--note stops at 5 and leaves the comment.
      const bool sign_after_e = (c == '-' || c == '+') && pos_ > start &&
                                (s_[pos_ - 1] == 'e' || s_[pos_ - 1] == 'E');
      if ((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == 'x' ||
          c == 'X' || sign_after_e || (pos_ == start && (c == '-' || c == '+')) ||
          (pos_ > start && is_name_char(static_cast<unsigned char>(c)))) {
        ++pos_;
      } else {
        break;
      }
    }
    std::string_view word = s_.substr(start, pos_ - start);
    bool negative = false;
    if (!word.empty() && (word.front() == '-' || word.front() == '+')) {
      negative = word.front() == '-';
      // The sign is handled separately because std::from_chars accepts no '+', and no '-' for an
      // unsigned type.
      word.remove_prefix(1);
    }
    if (word == "inf" || word == "nan") {
      v.kind = Value::Kind::real;
      v.real = word == "inf" ? std::numeric_limits<double>::infinity()
                             : std::numeric_limits<double>::quiet_NaN();
      if (negative) v.real = -v.real;
      return v;
    }
    if (word.empty()) fail("a number expected");
    const char* first = word.data();
    const char* last = word.data() + word.size();
    if (word.find_first_of(".eE") == std::string_view::npos) {
      // The magnitude is read unsigned so that 2^63 fits, which the smallest 64-bit integer needs.
      std::uint64_t magnitude = 0;
      auto [end, ec] = std::from_chars(first, last, magnitude);
      if (ec == std::errc() && end == last) {
        constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (magnitude <= kMax) {
          v.kind = Value::Kind::integer;
          v.integer = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
          return v;
        }
        // -9223372036854775808 stays an integer through this case, since negating a positive int64
        // could not produce it. The same digits without the minus go on to be read as a real.
        if (negative && magnitude == kMax + 1) {
          v.kind = Value::Kind::integer;
          v.integer = std::numeric_limits<std::int64_t>::min();
          return v;
        }
      } else if (ec != std::errc::result_out_of_range) {
        fail("not a number: " + std::string(s_.substr(start, pos_ - start)));
      }
    }
    double real = 0;
    auto [end, ec] = std::from_chars(first, last, real);
    if (end != last || (ec != std::errc() && ec != std::errc::result_out_of_range)) {
      fail("not a number: " + std::string(s_.substr(start, pos_ - start)));
    }
    v.kind = Value::Kind::real;
    v.real = negative ? -real : real;
    return v;
  }

  std::string quoted(char quote) {
    std::string out;
    ++pos_;
    for (;;) {
      // A raw line break is refused, so the line count needs no care here; a text of several lines
      // uses \n.
      if (at_end() || s_[pos_] == '\n') fail("a text without its closing quote");
      const char c = s_[pos_++];
      // Only the quote that opened the text closes it, so "it's" needs no escape.
      if (c == quote) return out;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (at_end()) fail("a text without its closing quote");
      const char e = s_[pos_++];
      switch (e) {
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case '\\': out.push_back('\\'); break;
        case '\'': out.push_back('\''); break;
        case '"': out.push_back('"'); break;
        default: fail(std::string("unknown escape '\\") + e + "'");
      }
    }
  }

  // Both views point into the caller's data, which has to outlive the parser.
  std::string_view s_;
  std::string_view file_;
  std::size_t pos_ = 0;
  // Goes up wherever a '\n' is consumed, between items or at the end of a line, which keeps error
  // lines right.
  int line_ = 1;
};

}  // namespace

std::vector<Section> parse(std::string_view text, std::string_view file) {
  return Parser(text, file).run();
}

}  // namespace game::lni
