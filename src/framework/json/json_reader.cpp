// The JSON reader: a parsing expression grammar matched straight onto the
// Lua stack. Alternatives are tried in order and the first match is taken;
// repetitions never give back. Elements and members wait on the stack until
// their record is made at its final size (or a chunk of them is reached), so
// tables are not grown one entry at a time.
#include <string>

#include "framework/json/json.hpp"
#include "framework/json/json_scan.hpp"
#include "framework/text/text_forms.hpp"
#include "framework/json/ordered_map.hpp"
#include "lua/stack.hpp"

namespace framework::json {

namespace {

// Elements (or members) that wait on the stack before they go into their
// record; beyond this the record is made and filled chunk by chunk.
constexpr int kChunk = 256;

// What the grammar reads as whitespace.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

class Reader {
 public:
  Reader(lua_State* L, std::string_view text, bool keep_order)
      : L_(L), s_(text), keep_order_(keep_order) {}

  // The document rule: pushes the value (nil for absent) and returns true,
  // or pushes nothing and returns false.
  bool document() {
    room();
    return value(0);
  }

  // The position after the value read, counted from 0.
  std::size_t position() const { return pos_; }

 private:
  enum class Member { none, absent, present };

  // A record being filled: its stack index once made, the values pushed.
  struct Pending {
    int table = 0;
    int count = 0;           // values waiting on the stack
    lua_Integer filled = 0;  // array positions already taken
  };

  bool at(char c) const { return pos_ < s_.size() && s_[pos_] == c; }

  void skip_space() {
    while (pos_ < s_.size() && is_space(s_[pos_])) ++pos_;
  }

  bool word(std::string_view w) {
    if (s_.compare(pos_, w.size(), w) != 0) return false;
    pos_ += w.size();
    return true;
  }

  void enter(int depth) const {
    if (depth > text::kMaxNesting) {
      // pos_ is just past the opening bracket: its position counted from 1.
      throw ReadError("json: nesting deeper than " + std::to_string(text::kMaxNesting) +
                      " levels at position " + std::to_string(pos_));
    }
  }

  // Room on the stack for one more member and what storing it needs.
  void room() {
    if (!lua_checkstack(L_, 8)) throw ReadError("json text too large to read");
  }

  bool value(int depth) {
    const std::size_t start = pos_;
    skip_space();
    if (at('{')) {
      ++pos_;
      object(depth + 1);
      return true;
    }
    if (at('[')) {
      ++pos_;
      array(depth + 1);
      return true;
    }
    pos_ = start;
    if (pos_ >= s_.size()) return false;
    switch (s_[pos_]) {
      case 't':
        if (!word("true")) return false;
        lua_pushboolean(L_, 1);
        return true;
      case 'f':
        if (!word("false")) return false;
        lua_pushboolean(L_, 0);
        return true;
      case 'n':
        if (!word("null")) return false;
        lua_pushnil(L_);
        return true;
      case '"':
        return string();
      default:
        return number();
    }
  }

  bool string() {
    const auto scanned = json_scan::scan_string(s_, pos_, scratch_);
    if (!scanned.ok) return false;
    lua::push(L_, scanned.value);
    pos_ = scanned.end;
    return true;
  }

  bool number() {
    using Kind = json_scan::Number::Kind;
    const auto scanned = json_scan::scan_number(s_, pos_);
    switch (scanned.kind) {
      case Kind::none: return false;
      case Kind::integer: lua_pushinteger(L_, scanned.integer); break;
      case Kind::out_of_range: lua_pushnil(L_); break;
      case Kind::real: lua_pushnumber(L_, scanned.real); break;
    }
    pos_ = scanned.end;
    return true;
  }

  // Makes the record below the waiting values when it does not exist yet.
  void make_record(Pending& p, int slots_per_value, int size_hint, bool object) {
    if (p.table != 0) return;
    if (!object) {
      lua_createtable(L_, size_hint, 0);
    } else if (keep_order_) {
      ordered_map::push_new(L_);
    } else {
      lua_createtable(L_, 0, size_hint);
    }
    lua_insert(L_, -(p.count * slots_per_value + 1));
    p.table = lua_gettop(L_) - p.count * slots_per_value;
  }

  void flush_elements(Pending& p) {
    make_record(p, 1, p.count, false);
    for (lua_Integer position = p.filled + p.count; position > p.filled; --position) {
      if (lua_isnil(L_, -1)) {
        lua_pop(L_, 1);  // an absent element keeps its position empty
      } else {
        lua_rawseti(L_, p.table, position);
      }
    }
    p.filled += p.count;
    p.count = 0;
  }

  // In the order read, so that a repeated key keeps its last value.
  void flush_members(Pending& p) {
    make_record(p, 2, p.count, true);
    for (int key = p.table + 1; key < p.table + 1 + 2 * p.count; key += 2) {
      if (keep_order_) {
        ordered_map::store(L_, p.table, key, key + 1);
      } else {
        lua_pushvalue(L_, key);
        lua_pushvalue(L_, key + 1);
        lua_rawset(L_, p.table);
      }
    }
    lua_settop(L_, p.table);
    p.count = 0;
  }

  // array: whitespace "[" whitespace [value] ("," whitespace value)*
  //        whitespace ["]"] whitespace; the "[" is read.
  void array(int depth) {
    enter(depth);
    Pending p;
    auto add = [&] {
      if (++p.count == kChunk) flush_elements(p);
      room();
    };
    skip_space();
    room();
    if (value(depth)) add();
    while (at(',')) {
      const std::size_t before = pos_;
      ++pos_;
      skip_space();
      if (!value(depth)) {
        pos_ = before;
        break;
      }
      add();
    }
    skip_space();
    if (at(']')) ++pos_;
    skip_space();
    flush_elements(p);
  }

  // member: whitespace key whitespace value whitespace, where
  // key: string whitespace ":". Pushes the key and value when present.
  Member member(int depth) {
    const std::size_t start = pos_;
    skip_space();
    if (!at('"') || !string()) {
      pos_ = start;
      return Member::none;
    }
    skip_space();
    if (!at(':')) {
      lua_pop(L_, 1);
      pos_ = start;
      return Member::none;
    }
    ++pos_;
    skip_space();
    if (!value(depth)) {
      lua_pop(L_, 1);
      pos_ = start;
      return Member::none;
    }
    skip_space();
    if (lua_isnil(L_, -1)) {
      lua_pop(L_, 2);  // a member whose value is absent is left out
      return Member::absent;
    }
    return Member::present;
  }

  // object: whitespace "{" whitespace [member] ("," member)*
  //         whitespace ["}"] whitespace; the "{" is read.
  void object(int depth) {
    enter(depth);
    Pending p;
    auto add = [&](Member m) {
      if (m == Member::present && ++p.count == kChunk) flush_members(p);
      room();
    };
    skip_space();
    room();
    add(member(depth));
    while (at(',')) {
      const std::size_t before = pos_;
      ++pos_;
      const Member m = member(depth);
      if (m == Member::none) {
        pos_ = before;
        break;
      }
      add(m);
    }
    skip_space();
    if (at('}')) ++pos_;
    skip_space();
    flush_members(p);
  }

  lua_State* L_;
  std::string_view s_;
  std::size_t pos_ = 0;
  bool keep_order_;
  std::string scratch_;
};

std::string not_read(std::string_view text, std::size_t position) {
  return "没匹配完[" + std::to_string(position) + "]\n" +
         std::string(text.substr(position - 1, 101));
}

}  // namespace

void decode(lua_State* L, std::string_view text, bool keep_order) {
  const int top = lua_gettop(L);
  try {
    Reader reader(L, text, keep_order);
    const bool matched = reader.document();
    if (!matched) throw ReadError(not_read(text, 1));
    if (!lua_toboolean(L, -1) || reader.position() < text.size()) {
      throw ReadError(not_read(text, reader.position() + 1));
    }
  } catch (const ReadError&) {
    lua_settop(L, top);
    throw;
  }
}

}  // namespace framework::json
