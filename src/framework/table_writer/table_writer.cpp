/*
 * Writes a Lua table as the text of a table constructor, one entry to a line and indented by tabs.
 * write() checks the argument and drives a Writer, whose entries() calls itself for nested tables
 * and appends to one shared buffer; key_text() and the append_quoted() overloads give keys and
 * values their written form. Entries are sorted by key, so the result doesn't depend on Lua's
 * traversal order. Unsupported input throws lua::Error.
 */
#include "framework/table_writer/table_writer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <unordered_set>
#include <utility>
#include <vector>

#include "framework/text/restoring_top.hpp"
#include "framework/text/text_forms.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework::table_text {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '_';
}

constexpr std::array<std::string_view, 22> kReserved = {
    "and",   "break", "do",  "else", "elseif", "end",    "false", "for",
    "function", "goto", "if", "in",  "local",  "nil",    "not",   "or",
    "repeat", "return", "then", "true", "until", "while"};

// Keys sort by their written text, by bytes, without the closing bracket of
// a bracketed key: number keys then sort as their digits do ([1], [10], [2])
// and bracketed keys sort by their opening bracket among bare names.
std::string_view sort_text(std::string_view key) {
  if (!key.empty() && key.back() == ']') key.remove_suffix(1);
  return key;
}

class Writer {
 public:
  explicit Writer(lua_State* L) : L_(L) {}

  std::string take() { return std::move(out_); }

  void root(int index) {
    out_.push_back('{');
    // The root's entries are level 1, so {a = {b = 1}} puts one tab before a, two before b, and
    // one before the inner closing brace.
    entries(index, 1);
    out_.append("\n}");
  }

 private:
  struct Entry {
    std::string key;  // as written
    int order = 0;    // the entry's place among the keys pushed on the stack
  };

  void entries(int index, int level) {
    // Addresses stay in seen_ after their record is written, so a table reached twice in one call
    // raises, whether or not it contains itself.
    if (!seen_.insert(lua_topointer(L_, index)).second) throw lua::Error("不能循环引用");
    if (level > text::kMaxNesting) {
      throw lua::Error("table_writer: records nested deeper than " +
                       std::to_string(text::kMaxNesting) + " levels");
    }
    // Keys wait on the stack, one slot each, while their texts are sorted.
    const int first = lua_gettop(L_) + 1;
    std::vector<Entry> list;
    lua_pushnil(L_);
    while (lua_next(L_, index) != 0) {
      lua_pop(L_, 1);
      Entry entry{key_text(-1), static_cast<int>(list.size())};
      list.push_back(std::move(entry));
      if (!lua_checkstack(L_, 4)) throw lua::Error("table_writer: a record too large to write");
      // lua_next() uses up the upper copy of the key and the lower one stays behind, so the key
      // with order 0 sits at `first`, order 1 at first + 1 and so on.
      lua_pushvalue(L_, -1);
    }
    std::sort(list.begin(), list.end(),
              [](const Entry& a, const Entry& b) { return sort_text(a.key) < sort_text(b.key); });
    for (const Entry& entry : list) {
      lua_pushvalue(L_, first + entry.order);
      lua_rawget(L_, index);
      const int value = lua_gettop(L_);
      out_.push_back('\n');
      out_.append(static_cast<std::size_t>(level), '\t');
      out_.append(entry.key);
      out_.append(" = ");
      switch (lua_type(L_, value)) {
        case LUA_TTABLE:
          out_.push_back('{');
          entries(value, level + 1);
          out_.push_back('\n');
          out_.append(static_cast<std::size_t>(level), '\t');
          out_.push_back('}');
          break;
        case LUA_TSTRING:
          append_quoted(out_, lua::to_view(L_, value));
          break;
        case LUA_TNUMBER:
          if (lua_isinteger(L_, value)) {
            append_quoted(out_, lua_tointeger(L_, value));
          } else {
            append_quoted(out_, lua_tonumber(L_, value));
          }
          break;
        case LUA_TBOOLEAN:
          out_.append(lua_toboolean(L_, value) ? "true" : "false");
          break;
        default:
          throw lua::Error(std::string("不支持的值类型[") + luaL_typename(L_, value) + "]");
      }
      out_.push_back(',');
      lua_pop(L_, 1);
    }
    lua_settop(L_, first - 1);
  }

  std::string key_text(int index) {
    std::string key;
    // Tested by type, so a number key isn't converted to a string in place, which would upset the
    // lua_next() loop.
    if (lua_type(L_, index) == LUA_TSTRING) {
      const std::string_view name = lua::to_view(L_, index);
      if (is_bare_key(name)) return std::string(name);
      key.push_back('[');
      append_quoted(key, name);
      key.push_back(']');
      return key;
    }
    // Lua stores a float key such as 2.0 as the integer 2, so it is written as [2], while 1.5 or a
    // boolean key goes on to the throw.
    if (lua_isinteger(L_, index)) {
      key.push_back('[');
      text::append_integer(key, lua_tointeger(L_, index));
      key.push_back(']');
      return key;
    }
    throw lua::Error("必须使用字符串或整数作为键");
  }

  lua_State* L_;
  std::string out_;
  std::unordered_set<const void*> seen_;  // records met in this call
};

}  // namespace

// A bare key must read back as a Lua name: `a1` passes, while `1a`, `a-b`, `end` and the empty
// text need brackets and quotes.
bool is_bare_key(std::string_view key) {
  if (key.empty() || is_digit(key.front())) return false;
  if (!std::all_of(key.begin(), key.end(), is_name_char)) return false;
  return std::find(kReserved.begin(), kReserved.end(), key) == kReserved.end();
}

void append_quoted(std::string& out, std::string_view text) {
  out.push_back('"');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\' || c == '\n') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 32 || c == 127) {
      // Lua reads up to three digits after a backslash, so byte 1 before the character 2 is
      // written \0012; the short form \12 would read as byte 12.
      const bool digit_follows = i + 1 < text.size() && is_digit(text[i + 1]);
      char buffer[8];
      const int n = std::snprintf(buffer, sizeof buffer, digit_follows ? "\\%03d" : "\\%d", c);
      out.append(buffer, static_cast<std::size_t>(n));
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
}

void append_quoted(std::string& out, lua_Integer value) {
  // Its decimal digits are too large for an integer and would read back as a float, while a
  // hexadecimal integer wraps around to the minimum.
  if (value == LUA_MININTEGER) {
    out.append("0x8000000000000000");
    return;
  }
  text::append_integer(out, value);
}

void append_quoted(std::string& out, lua_Number value) {
  // Lua has no literal for NaN or infinity: the division gives the first and 1e9999 overflows to
  // the second.
  if (std::isnan(value)) {
    out.append("(0/0)");
  } else if (std::isinf(value)) {
    out.append(value > 0 ? "1e9999" : "-1e9999");
  } else {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%a", value);
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

std::string write(lua_State* L, int index) {
  index = lua_absindex(L, index);
  if (!lua_istable(L, index)) throw lua::Error("必须是表");
  // entries() leaves keys on the stack when it throws, so the top has to be restored around the
  // whole write.
  return text::restoring_top(L, [&] {
    Writer writer(L);
    writer.root(index);
    return writer.take();
  });
}

}  // namespace framework::table_text
