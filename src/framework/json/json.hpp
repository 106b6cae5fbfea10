// The framework's JSON reader and writer, for native code: they work on the
// Lua stack directly (no intermediate tree) and are what `base.json`'s
// decode and encode call.
//
//   json::decode(L, text);          // pushes the value read
//   json::decode(L, text, true);    // objects become ordered maps
//   std::string t = json::encode(L, index);
//   json::push_encoded(L, index, room);  // the text, pushed
//
// Both throw a lua::Error (turned into a Lua error by the boundary of the
// native function that called them) with the stack top as it was on entry.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "lua/api.hpp"
#include "lua/boundary.hpp"

namespace framework::json {

// Text the reader cannot read: "没匹配完[<position>]" and a line feed, then
// at most 101 bytes of the text from that position on; or nesting deeper
// than text::kMaxNesting.
class ReadError : public lua::Error {
 public:
  using lua::Error::Error;
};

// A record that contains itself, keys that cannot be ordered or written,
// nesting deeper than text::kMaxNesting, an array too sparse to write.
class WriteError : public lua::Error {
 public:
  using lua::Error::Error;
};

// Pushes the value of `text`. With `keep_order`, every object becomes an
// ordered map that keeps the order of its members in the text.
void decode(lua_State* L, std::string_view text, bool keep_order = false);

// The text of the value at `index` (the text "nil" for absent).
std::string encode(lua_State* L, int index);

// What the writer keeps from one text to the next (the text buffer and the
// key lists, with their capacity), so that writing often does not allocate
// anew each time. One text at a time: a text written while another is being
// written with the same room (from a `__pairs` metamethod) gets a room of
// its own.
class EncodeRoom {
 public:
  EncodeRoom();
  ~EncodeRoom();
  EncodeRoom(const EncodeRoom&) = delete;
  EncodeRoom& operator=(const EncodeRoom&) = delete;

  struct Parts;

 private:
  friend void push_encoded(lua_State* L, int index, EncodeRoom& room);
  std::unique_ptr<Parts> parts_;
  bool busy_ = false;
};

// Pushes the text of the value at `index` as a Lua string.
void push_encoded(lua_State* L, int index, EncodeRoom& room);

}  // namespace framework::json
