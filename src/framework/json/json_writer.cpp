// The JSON writer: one pass over the Lua values into one text buffer.
// Records are tab-indented; objects come in their own iteration order (a
// `__pairs` metamethod, as ordered maps have) or else sorted by key.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/json/json.hpp"
#include "framework/text/record_path.hpp"
#include "framework/text/restoring_top.hpp"
#include "framework/text/text_buffer.hpp"
#include "framework/text/text_forms.hpp"
#include "lua/stack.hpp"

namespace framework::json {

namespace {

// A list may have holes, written as null, but not so many that the text
// would be mostly nulls: beyond this many positions, the highest position
// may be at most kSparseRatio times the number of elements.
constexpr lua_Integer kDenseLength = 1024;
constexpr lua_Integer kSparseRatio = 4;

// A room keeps a text buffer up to this size for the next text; a larger
// one is given back once its text is pushed.
constexpr std::size_t kKeptTextSize = std::size_t{8} << 20;

// The entries of a record wait on the stack while their keys are sorted;
// stack room is asked for this many entries at a time.
constexpr int kEntryBatch = 64;

// A text key of a record without its own order, as it is sorted.
struct TextKey {
  std::uint64_t head;  // the first 8 bytes, big-endian, zero-padded
  const char* data;    // the key itself, anchored on the stack
  std::size_t size;
  int slot;            // the key's stack index; its value is just above
};

// A number key of a record without its own order.
struct NumberKey {
  bool is_integer = false;
  lua_Integer integer = 0;
  lua_Number real = 0;
  int slot = 0;
};

std::uint64_t head_of(const char* text, std::size_t size) {
  std::uint64_t head = 0;
  if (size >= 8) {
    std::memcpy(&head, text, sizeof head);
    if constexpr (std::endian::native == std::endian::little) head = __builtin_bswap64(head);
    return head;
  }
  // Byte by byte in a register: a short copy into memory read back whole
  // would stall.
  for (std::size_t i = 0; i < size; ++i) head = (head << 8) | static_cast<unsigned char>(text[i]);
  return size == 0 ? 0 : head << (8 * (8 - size));
}

// Texts by bytes. Equal heads mean equal first bytes, up to the shorter
// text's end when it has fewer than 8 (the head's zero padding then matches
// the longer text's bytes, which makes the shorter text its prefix).
bool text_less(const TextKey& a, const TextKey& b) {
  if (a.head != b.head) return a.head < b.head;
  const std::size_t common = std::min(a.size, b.size);
  if (common > 8) {
    const int order = std::memcmp(a.data + 8, b.data + 8, common - 8);
    if (order != 0) return order < 0;
  }
  return a.size < b.size;
}

bool number_less(const NumberKey& a, const NumberKey& b) {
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

}  // namespace

// The buffer and the lists one text is written with.
struct EncodeRoom::Parts {
  text::TextBuffer out;
  text::RecordPath path;
  std::vector<TextKey> texts;  // the text keys of the objects being written, by depth
  std::vector<NumberKey> numbers;    // their number keys

  void clear() {
    out.clear();
    path.clear();
    texts.clear();
    numbers.clear();
  }
};

EncodeRoom::EncodeRoom() : parts_(std::make_unique<Parts>()) {}
EncodeRoom::~EncodeRoom() = default;

namespace {

class Writer {
 public:
  Writer(lua_State* L, EncodeRoom::Parts& parts)
      : L_(L), out_(parts.out), path_(parts.path), texts_(parts.texts), numbers_(parts.numbers) {}

  // Writes the value at absolute stack index `index`, of the given type,
  // for which writable() holds; a record's lines are indented one step
  // deeper than `depth`, its closing bracket at `depth`. Whatever comes
  // before the value on its line (indent, name) is written already.
  void value(int index, int type, int depth) {
    switch (type) {
      case LUA_TNIL:
        out_.append("null");
        break;
      case LUA_TBOOLEAN:
        out_.append(lua_toboolean(L_, index) ? "true" : "false");
        break;
      case LUA_TNUMBER:
        number(index, true);
        break;
      case LUA_TSTRING:
        quoted(lua::to_view(L_, index));
        break;
      case LUA_TTABLE:
        record(index, depth);
        break;
      default:
        break;
    }
  }

 private:
  static char* tabs(char* at, int depth) {
    std::memset(at, '\t', static_cast<std::size_t>(depth));
    return at + depth;
  }

  // Separates the members (or elements) of one record: every one written
  // but the last is followed by a comma.
  struct Separator {
    bool any = false;
    char* next(char* at) {
      if (any) {
        at[0] = ',';
        at[1] = '\n';
        at += 2;
      }
      any = true;
      return at;
    }
  };

  // The separator and indent of an element of a list at `depth`.
  void element_start(int depth, Separator& separator) {
    char* at = separator.next(out_.room(static_cast<std::size_t>(depth) + 2));
    out_.commit(tabs(at, depth));
  }

  // The separator, indent and name of a member of an object at `depth`.
  void member_start(int depth, Separator& separator, const char* key, std::size_t size) {
    char* at = separator.next(out_.room(static_cast<std::size_t>(depth) + text::escaped_room(size, '"') + 7));
    at = tabs(at, depth);
    *at++ = '"';
    at = text::write_escaped(at, std::string_view(key, size), '"');
    std::memcpy(at, "\" : ", 4);
    out_.commit(at + 4);
  }

  // As member_start, with the key at stack index `key`: a number is named
  // by its plain number text.
  void member_start(int depth, Separator& separator, int key) {
    if (lua_type(L_, key) != LUA_TNUMBER) {
      const std::string_view text = lua::to_view(L_, key);
      member_start(depth, separator, text.data(), text.size());
      return;
    }
    element_start(depth, separator);
    out_.push_back('"');
    number(key, false);
    out_.append("\" : ");
  }

  void quoted(std::string_view s) {
    char* at = out_.room(text::escaped_room(s.size(), '"') + 2);
    *at++ = '"';
    at = text::write_escaped(at, s, '"');
    *at++ = '"';
    out_.commit(at);
  }

  // Values: infinities and not-a-number as 0. Keys: the plain number text.
  void number(int index, bool as_value) {
    if (lua_isinteger(L_, index)) {
      out_.commit(text::write_integer(out_.room(text::kNumberTextSize), lua_tointeger(L_, index)));
      return;
    }
    char buffer[text::kNumberTextSize];
    const double real = lua_tonumber(L_, index);
    out_.append(as_value ? text::json_real_text(real, buffer) : text::real_text(real, buffer));
  }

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

  void record(int index, int depth) {
    enter(index);
    const bool list = lua_rawgeti(L_, index, 1) != LUA_TNIL;
    lua_pop(L_, 1);
    if (list) {
      array(index, depth);
    } else if (luaL_getmetafield(L_, index, "__pairs") != LUA_TNIL) {
      own_order_object(index, depth);  // pops the metamethod
    } else {
      lua_pushnil(L_);
      if (lua_next(L_, index) == 0) {
        array(index, depth);  // the empty record
      } else {
        sorted_object(index, depth);  // from the first entry, on top
      }
    }
    path_.leave();
  }

  void open(char bracket) {
    char* at = out_.room(2);
    at[0] = bracket;
    at[1] = '\n';
    out_.commit(at + 2);
  }

  void close(int depth, const Separator& separator, char bracket) {
    char* at = out_.room(static_cast<std::size_t>(depth) + 2);
    if (separator.any) *at++ = '\n';
    at = tabs(at, depth);
    *at++ = bracket;
    out_.commit(at);
  }

  void element(int value_index, int type, int depth, Separator& separator) {
    if (!writable(type)) return;
    element_start(depth + 1, separator);
    value(value_index, type, depth + 1);
  }

  // Positions 1 to the highest positive integer key, holes as null, then
  // the values of the other entries without their names.
  void array(int index, int depth) {
    lua_Integer highest = 0;
    lua_Integer positions = 0;
    bool named = false;
    lua_pushnil(L_);
    while (lua_next(L_, index) != 0) {
      lua_pop(L_, 1);
      if (lua_isinteger(L_, -1)) {
        const lua_Integer position = lua_tointeger(L_, -1);
        if (position > 0) {
          highest = std::max(highest, position);
          ++positions;
          continue;
        }
      }
      named = true;
    }
    if (highest > kDenseLength && highest / kSparseRatio > positions) {
      throw WriteError("json: a list too sparse to write (highest position " +
                       std::to_string(highest) + ", " + std::to_string(positions) +
                       " elements)");
    }
    open('[');
    Separator separator;
    const int slot = lua_gettop(L_) + 1;
    for (lua_Integer position = 1; position <= highest; ++position) {
      element(slot, lua_rawgeti(L_, index, position), depth, separator);
      lua_pop(L_, 1);
    }
    if (named) {
      lua_pushnil(L_);
      while (lua_next(L_, index) != 0) {
        const bool positional = lua_isinteger(L_, -2) && lua_tointeger(L_, -2) > 0;
        if (!positional) element(slot + 1, lua_type(L_, slot + 1), depth, separator);
        lua_pop(L_, 1);
      }
    }
    close(depth, separator, ']');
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
  void own_order_object(int index, int depth) {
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
        open('{');
        opened = true;
      }
      const int type = lua_type(L_, k + 1);
      if (writable(type)) {
        member_start(depth + 1, separator, k);
        value(k + 1, type, depth + 1);
      }
      lua_pop(L_, 1);
      lua_replace(L_, iterator + 2);
    }
    lua_settop(L_, iterator - 1);
    if (opened) {
      close(depth, separator, '}');
    } else {
      open('[');
      close(depth, separator, ']');
    }
  }

  // The entries wait on the stack, key and value side by side, while their
  // keys are sorted; the key lists are shared by all depths. The first
  // entry, from lua_next, is on top of the stack.
  void sorted_object(int index, int depth) {
    const std::size_t first_text = texts_.size();
    const std::size_t first_number = numbers_.size();
    const int top = lua_gettop(L_) - 2;
    int slot = top + 1;  // of the entry's key
    int spare = 0;       // entries the stack has room for
    do {
      switch (lua_type(L_, slot)) {
        case LUA_TSTRING: {
          std::size_t size = 0;
          const char* text = lua_tolstring(L_, slot, &size);
          texts_.push_back(TextKey{head_of(text, size), text, size, slot});
          break;
        }
        case LUA_TNUMBER: {
          NumberKey k;
          k.slot = slot;
          k.is_integer = lua_isinteger(L_, slot);
          if (k.is_integer) {
            k.integer = lua_tointeger(L_, slot);
          } else {
            k.real = lua_tonumber(L_, slot);
          }
          numbers_.push_back(k);
          break;
        }
        default:
          check_key(L_, slot);  // raises
          break;
      }
      if (spare == 0) {
        if (lua_checkstack(L_, 2 * kEntryBatch + 4)) {
          spare = kEntryBatch;
        } else if (lua_checkstack(L_, 4)) {
          spare = 1;
        } else {
          throw WriteError("json: a record too large to write");
        }
      }
      --spare;
      lua_pushvalue(L_, slot);
      slot += 2;
    } while (lua_next(L_, index) != 0);
    const bool texts = texts_.size() != first_text;
    const bool numbers = numbers_.size() != first_number;
    if (texts && numbers) {
      throw WriteError("json: the keys of a record mix texts and numbers and cannot be ordered");
    }
    open('{');
    Separator separator;
    if (texts) {
      const auto begin = texts_.begin() + static_cast<std::ptrdiff_t>(first_text);
      std::sort(begin, texts_.end(), text_less);
      const std::size_t last = texts_.size();
      for (std::size_t i = first_text; i < last; ++i) {
        const TextKey& k = texts_[i];
        const int type = lua_type(L_, k.slot + 1);
        if (!writable(type)) continue;
        member_start(depth + 1, separator, k.data, k.size);
        value(k.slot + 1, type, depth + 1);
      }
      texts_.resize(first_text);
    } else {
      const auto begin = numbers_.begin() + static_cast<std::ptrdiff_t>(first_number);
      std::sort(begin, numbers_.end(), number_less);
      const std::size_t last = numbers_.size();
      for (std::size_t i = first_number; i < last; ++i) {
        const int key = numbers_[i].slot;
        const int type = lua_type(L_, key + 1);
        if (!writable(type)) continue;
        member_start(depth + 1, separator, key);
        value(key + 1, type, depth + 1);
      }
      numbers_.resize(first_number);
    }
    lua_settop(L_, top);
    close(depth, separator, '}');
  }

  lua_State* L_;
  text::TextBuffer& out_;
  text::RecordPath& path_;
  std::vector<TextKey>& texts_;
  std::vector<NumberKey>& numbers_;
};

// The text of the value at absolute `index`, in the room's buffer.
std::string_view written(lua_State* L, int index, EncodeRoom::Parts& parts) {
  parts.clear();
  if (lua_isnil(L, index) || lua_isnone(L, index)) return "nil";
  return text::restoring_top(L, [&] {
    Writer writer(L, parts);
    const int type = lua_type(L, index);
    if (writable(type)) writer.value(index, type, 0);
    return parts.out.view();
  });
}

}  // namespace

std::string encode(lua_State* L, int index) {
  EncodeRoom::Parts parts;
  return std::string(written(L, lua_absindex(L, index), parts));
}

void push_encoded(lua_State* L, int index, EncodeRoom& room) {
  if (room.busy_) {
    EncodeRoom own;
    push_encoded(L, index, own);
    return;
  }
  index = lua_absindex(L, index);
  struct Busy {
    explicit Busy(EncodeRoom& r) : room(r) { room.busy_ = true; }
    ~Busy() {
      room.busy_ = false;
      room.parts_->out.clear(kKeptTextSize);
    }
    EncodeRoom& room;
  } busy(room);
  lua::push(L, written(L, index, *room.parts_));
}

}  // namespace framework::json
