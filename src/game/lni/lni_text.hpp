// The LNI text parser: the sections and entries of one LNI file (syntax in
// docs/lni.md). Plain C++; the binding turns the result into records.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace game::lni {

struct Item;

struct Value {
  enum class Kind { nil, boolean, integer, real, text, name, table };
  Kind kind = Kind::nil;
  bool boolean = false;
  std::int64_t integer = 0;
  double real = 0;
  std::string text;         // a text, or the name of an enumeration entry
  std::vector<Item> items;  // a table's entries in order
  int line = 0;
};

// An entry: `key = value`, or a table's positional value (no key).
struct Item {
  bool keyed = false;
  Value key;  // nil, boolean, integer, real or text
  Value value;
};

struct Section {
  std::string name;
  int line = 0;
  std::vector<Item> entries;
};

// A malformed file: the message holds the file key and the line.
class ParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Tables nested deeper than this are refused.
inline constexpr int kMaxDepth = 200;

// The sections of `text` in order; `file` names the file in messages
// ("<file>:<line>: <what>"). Throws ParseError.
std::vector<Section> parse(std::string_view text, std::string_view file);

}  // namespace game::lni
