// The JSON writer: one pass over the Lua values into one text buffer.
// Records are tab-indented; objects come in their own iteration order (a
// `__pairs` metamethod, as ordered maps have) or else sorted by key.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/json/json.hpp"
#include "framework/text/record_path.hpp"
#include "framework/text/restoring_top.hpp"
#include "framework/text/text_forms.hpp"
#include "lua/stack.hpp"

namespace framework::json {

namespace {

// A list may have holes, written as null, but not so many that the text
// would be mostly nulls: beyond this many positions, the highest position
// may be at most kSparseRatio times the number of elements.
constexpr lua_Integer kDenseLength = 1024;
constexpr lua_Integer kSparseRatio = 4;

// A key of a record without its own order, as it is sorted.
struct Key {
  bool is_text = false;
  std::string_view text;   // the key itself, anchored by its record
  bool is_integer = false;
  lua_Integer integer = 0;
  lua_Number real = 0;
  int slot = 0;            // the key's stack index; its value is just above
  std::uint64_t head = 0;  // a text's first 8 bytes, big-endian, zero-padded
};

std::uint64_t head_of(std::string_view text) {
  std::uint64_t head = 0;
  const std::size_t n = std::min<std::size_t>(text.size(), 8);
  for (std::size_t i = 0; i < 8; ++i) {
    head = (head << 8) | (i < n ? static_cast<unsigned char>(text[i]) : 0U);
  }
  return head;
}

// Texts by bytes; the heads settle most comparisons.
bool text_less(const Key& a, const Key& b) {
  if (a.head != b.head) return a.head < b.head;
  return a.text < b.text;
}

bool number_less(const Key& a, const Key& b) {
  if (a.is_integer && b.is_integer) return a.integer < b.integer;
  if (!a.is_integer && !b.is_integer) return a.real < b.real;
  // One of each: compare as Lua does, exactly.
  const lua_Number x = a.is_integer ? static_cast<lua_Number>(a.integer) : a.real;
  const lua_Number y = b.is_integer ? static_cast<lua_Number>(b.integer) : b.real;
  if (x != y) return x < y;
  // Equal as reals: the integer's conversion was rounded; compare the real
  // against the integer exactly.
  if (a.is_integer) return static_cast<long double>(a.integer) < static_cast<long double>(b.real);
  return static_cast<long double>(a.real) < static_cast<long double>(b.integer);
}

bool writable(int type) {
  switch (type) {
    case LUA_TNIL:
    case LUA_TBOOLEAN:
    case LUA_TNUMBER:
    case LUA_TSTRING:
    case LUA_TTABLE:
      return true;
    default:
      return false;
  }
}

// The key of the member being written: its stack index (-1 for none) and,
// when it is a text already read, that text.
struct Name {
  int index = -1;
  std::string_view text{};
};

class Writer {
 public:
  explicit Writer(lua_State* L) : L_(L) {}

  std::string take() { return std::move(out_); }

  // Writes the value at absolute stack index `index` at `depth`, as a member
  // under `key` when there is one. Only values for which
  // writable() holds are passed here.
  void value(int index, int depth, Name key) { value(index, lua_type(L_, index), depth, key); }

  void value(int index, int type, int depth, Name key) {
    switch (type) {
      case LUA_TNIL:
        prefix(depth, key);
        out_.append("null");
        break;
      case LUA_TBOOLEAN:
        prefix(depth, key);
        out_.append(lua_toboolean(L_, index) ? "true" : "false");
        break;
      case LUA_TNUMBER:
        prefix(depth, key);
        number(index, true);
        break;
      case LUA_TSTRING:
        prefix(depth, key);
        quoted(lua::to_view(L_, index));
        break;
      case LUA_TTABLE:
        record(index, depth, key);
        break;
      default:
        break;
    }
  }

 private:
  void indent(int depth) { out_.append(static_cast<std::size_t>(depth), '\t'); }

  void prefix(int depth, Name key) {
    indent(depth);
    if (key.index < 0) return;
    out_.push_back('"');
    if (key.text.data() != nullptr) {
      text::append_escaped(out_, key.text, '"');
    } else if (lua_type(L_, key.index) == LUA_TNUMBER) {
      number(key.index, false);
    } else {
      text::append_escaped(out_, lua::to_view(L_, key.index), '"');
    }
    out_.append("\" : ");
  }

  void quoted(std::string_view s) {
    out_.push_back('"');
    text::append_escaped(out_, s, '"');
    out_.push_back('"');
  }

  // Values: infinities and not-a-number as 0. Keys: the plain number text.
  void number(int index, bool as_value) {
    if (lua_isinteger(L_, index)) {
      text::append_integer(out_, lua_tointeger(L_, index));
      return;
    }
    char buffer[text::kNumberTextSize];
    const double real = lua_tonumber(L_, index);
    out_.append(as_value ? text::json_real_text(real, buffer) : text::real_text(real, buffer));
  }

  // Separates the members (or elements) of one record: every one written
  // but the last is followed by a comma.
  struct Separator {
    bool any = false;
    void next(std::string& out) {
      if (any) out.append(",\n");
      any = true;
    }
  };

  void enter(int index) {
    switch (path_.enter(lua_topointer(L_, index))) {
      case text::RecordPath::Entry::entered: break;
      case text::RecordPath::Entry::contains_itself:
        throw WriteError("json: a record contains itself");
      case text::RecordPath::Entry::too_deep:
        throw WriteError("json: records nested deeper than " +
                         std::to_string(text::kMaxNesting) + " levels");
    }
    if (!lua_checkstack(L_, 8)) throw WriteError("json: records nested too deeply");
  }

  void record(int index, int depth, Name key) {
    enter(index);
    const bool list = lua_rawgeti(L_, index, 1) != LUA_TNIL;
    lua_pop(L_, 1);
    if (list) {
      array(index, depth, key);
    } else if (luaL_getmetafield(L_, index, "__pairs") != LUA_TNIL) {
      own_order_object(index, depth, key);  // pops the metamethod
    } else {
      lua_pushnil(L_);
      if (lua_next(L_, index) == 0) {
        array(index, depth, key);  // the empty record
      } else {
        lua_pop(L_, 2);
        sorted_object(index, depth, key);
      }
    }
    path_.leave();
  }

  void open(int depth, Name key, char bracket) {
    prefix(depth, key);
    out_.push_back(bracket);
    out_.push_back('\n');
  }

  void close(int depth, const Separator& separator, char bracket) {
    if (separator.any) out_.push_back('\n');
    indent(depth);
    out_.push_back(bracket);
  }

  void element(int value_index, int depth, Separator& separator) {
    const int type = lua_type(L_, value_index);
    if (!writable(type)) return;
    separator.next(out_);
    value(value_index, type, depth + 1, Name{});
  }

  // Positions 1 to the highest positive integer key, holes as null, then
  // the values of the other entries without their names.
  void array(int index, int depth, Name key) {
    lua_Integer highest = 0;
    lua_Integer positions = 0;
    bool named = false;
    lua_pushnil(L_);
    while (lua_next(L_, index) != 0) {
      lua_pop(L_, 1);
      if (lua_isinteger(L_, -1) && lua_tointeger(L_, -1) > 0) {
        highest = std::max(highest, lua_tointeger(L_, -1));
        ++positions;
      } else {
        named = true;
      }
    }
    if (highest > kDenseLength && highest / kSparseRatio > positions) {
      throw WriteError("json: a list too sparse to write (highest position " +
                       std::to_string(highest) + ", " + std::to_string(positions) +
                       " elements)");
    }
    open(depth, key, '[');
    Separator separator;
    for (lua_Integer position = 1; position <= highest; ++position) {
      lua_rawgeti(L_, index, position);
      element(lua_gettop(L_), depth, separator);
      lua_pop(L_, 1);
    }
    if (named) {
      lua_pushnil(L_);
      while (lua_next(L_, index) != 0) {
        const bool positional = lua_isinteger(L_, -2) && lua_tointeger(L_, -2) > 0;
        if (!positional) element(lua_gettop(L_), depth, separator);
        lua_pop(L_, 1);
      }
    }
    close(depth, separator, ']');
  }

  void member(Name key, int value_index, int depth, Separator& separator) {
    const int type = lua_type(L_, value_index);
    if (!writable(type)) return;
    separator.next(out_);
    value(value_index, type, depth + 1, key);
  }

  static void check_key(lua_State* L, int key) {
    const int type = lua_type(L, key);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
      throw WriteError(std::string("json: a key of kind ") + lua_typename(L, type) +
                       " cannot be written");
    }
  }

  // Through the record's __pairs (on top of the stack). An empty iteration
  // writes the empty record.
  void own_order_object(int index, int depth, Name key) {
    lua_pushvalue(L_, index);
    lua_call(L_, 1, 3);  // iterator, state, control
    const int iterator = lua_gettop(L_) - 2;
    Separator separator;
    bool opened = false;
    while (true) {
      lua_pushvalue(L_, iterator);
      lua_pushvalue(L_, iterator + 1);
      lua_pushvalue(L_, iterator + 2);
      lua_call(L_, 2, 2);
      if (lua_isnil(L_, -2)) {
        lua_pop(L_, 2);
        break;
      }
      const int k = lua_gettop(L_) - 1;
      check_key(L_, k);
      if (!opened) {
        open(depth, key, '{');
        opened = true;
      }
      member(Name{k}, k + 1, depth, separator);
      lua_pop(L_, 1);
      lua_replace(L_, iterator + 2);
    }
    lua_settop(L_, iterator - 1);
    if (opened) {
      close(depth, separator, '}');
    } else {
      open(depth, key, '[');
      close(depth, separator, ']');
    }
  }

  // The entries wait on the stack, key and value side by side, while their
  // keys are sorted; the sort list is one vector shared by all depths.
  void sorted_object(int index, int depth, Name key) {
    const std::size_t first = keys_.size();
    const int top = lua_gettop(L_);
    bool texts = false;
    bool numbers = false;
    lua_pushnil(L_);
    while (lua_next(L_, index) != 0) {
      Key k;
      k.slot = lua_gettop(L_) - 1;
      switch (lua_type(L_, k.slot)) {
        case LUA_TSTRING:
          k.is_text = true;
          k.text = lua::to_view(L_, k.slot);
          k.head = head_of(k.text);
          texts = true;
          break;
        case LUA_TNUMBER:
          k.is_integer = lua_isinteger(L_, k.slot);
          if (k.is_integer) {
            k.integer = lua_tointeger(L_, k.slot);
          } else {
            k.real = lua_tonumber(L_, k.slot);
          }
          numbers = true;
          break;
        default:
          check_key(L_, k.slot);  // raises
          break;
      }
      keys_.push_back(k);
      if (!lua_checkstack(L_, 4)) throw WriteError("json: a record too large to write");
      lua_pushvalue(L_, k.slot);
    }
    if (texts && numbers) {
      throw WriteError("json: the keys of a record mix texts and numbers and cannot be ordered");
    }
    const auto begin = keys_.begin() + static_cast<std::ptrdiff_t>(first);
    if (texts) {
      std::sort(begin, keys_.end(), text_less);
    } else {
      std::sort(begin, keys_.end(), number_less);
    }
    open(depth, key, '{');
    Separator separator;
    const std::size_t last = keys_.size();
    for (std::size_t i = first; i < last; ++i) {
      const Key& k = keys_[i];
      member(Name{k.slot, k.text}, k.slot + 1, depth, separator);
    }
    keys_.resize(first);
    lua_settop(L_, top);
    close(depth, separator, '}');
  }

  lua_State* L_;
  std::string out_;
  text::RecordPath path_;
  std::vector<Key> keys_;  // the keys of the objects being written, by depth
};

}  // namespace

std::string encode(lua_State* L, int index) {
  index = lua_absindex(L, index);
  if (lua_isnil(L, index) || lua_isnone(L, index)) return "nil";
  return text::restoring_top(L, [&] {
    Writer writer(L);
    if (writable(lua_type(L, index))) writer.value(index, 0, Name{});
    return writer.take();
  });
}

}  // namespace framework::json
