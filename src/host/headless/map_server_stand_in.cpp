/*
 * Moves msgpack bytes both ways through two independent queues. `answer` packs a Lua value into a
 * waiting string and `deliver` drains those strings into the state's callback. `records` unpacks
 * what `send` stored and renders it through `describe`, leaving the stored bytes as they were.
 */
#include "host/headless/map_server_stand_in.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <msgpack.hpp>
#include <utility>

#include "host/json_string.hpp"
#include "host/msgpack_codec.hpp"

namespace host {

namespace {

// The text of one unpacked value. The depth is bounded by the codec's,
// which refused to pack deeper records.
std::string describe(const msgpack::object& value) {
  switch (value.type) {
    case msgpack::type::NIL: return "nil";
    case msgpack::type::BOOLEAN: return value.via.boolean ? "true" : "false";
    case msgpack::type::POSITIVE_INTEGER: return std::to_string(value.via.u64);
    case msgpack::type::NEGATIVE_INTEGER: return std::to_string(value.via.i64);
    case msgpack::type::FLOAT32:
    // The msgpack library widens a 32-bit float into `f64` when it unpacks, so both float types
    // are read from the same member.
    case msgpack::type::FLOAT64: {
      const double real = value.via.f64;
      char text[40];
      // Whole reals keep one decimal, so 3.0 gives "3.0" and stays distinct from the integer 3.
      // From 1e15 up, and for infinities and NaN, "%.14g" keeps the text short: 1e15 gives
      // "1e+15".
      if (std::isfinite(real) && real == std::floor(real) && std::fabs(real) < 1e15) {
        std::snprintf(text, sizeof text, "%.1f", real);
      } else {
        std::snprintf(text, sizeof text, "%.14g", real);
      }
      return text;
    }
    case msgpack::type::STR:
      return json_string(std::string_view(value.via.str.ptr, value.via.str.size));
    case msgpack::type::ARRAY: {
      std::string text = "[";
      for (uint32_t i = 0; i < value.via.array.size; ++i) {
        if (i > 0) text += ',';
        text += describe(value.via.array.ptr[i]);
      }
      return text + "]";
    }
    case msgpack::type::MAP: {
      std::vector<std::pair<std::string, std::string>> entries;
      for (uint32_t i = 0; i < value.via.map.size; ++i) {
        const auto& entry = value.via.map.ptr[i];
        // A key that is not text goes in brackets, so the integer key 1 reads `[1]=` and the text
        // key "1" reads `1=`.
        std::string key = entry.key.type == msgpack::type::STR
                              ? std::string(entry.key.via.str.ptr, entry.key.via.str.size)
                              : "[" + describe(entry.key) + "]";
        entries.emplace_back(std::move(key), describe(entry.val));
      }
      // Lua walks a table in no fixed order, so sorting makes equal records give equal text.
      std::sort(entries.begin(), entries.end());
      std::string text = "{";
      for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) text += ',';
        text += entries[i].first + "=" + entries[i].second;
      }
      return text + "}";
    }
    default: return "?";
  }
}

}  // namespace

std::vector<std::string> MapServerStandIn::records() const {
  std::vector<std::string> texts;
  for (const auto& bytes : sent_) {
    try {
      const auto handle = msgpack::unpack(bytes.data(), bytes.size());
      texts.push_back(describe(handle.get()));
    } catch (const std::exception&) {
      // One text is added even on failure, so entry i here still belongs to entry i of `sent`.
      texts.emplace_back("undecodable");
    }
  }
  return texts;
}

void MapServerStandIn::answer(lua_State* L, std::string_view type, int args) {
  // Made absolute before anything is pushed: a relative -1 would otherwise name the new table
  // instead of the caller's value.
  args = lua_absindex(L, args);
  lua_createtable(L, 0, 2);
  lua_pushlstring(L, type.data(), type.size());
  lua_setfield(L, -2, "type");
  lua_pushvalue(L, args);
  lua_setfield(L, -2, "args");
  std::string bytes;
  try {
    bytes = msgpack_codec::pack(L, -1);
  } catch (...) {
    // Drops the record table on failure too, so the caller's stack height is unchanged and nothing
    // is queued.
    lua_pop(L, 1);
    throw;
  }
  lua_pop(L, 1);
  answers_.push_back(std::move(bytes));
}

std::vector<Outcome> MapServerStandIn::deliver(ScriptState& state) {
  std::vector<Outcome> outcomes;
  std::vector<std::string> answers;
  // Emptying the queue first means an answer queued during a callback waits for the next `deliver`
  // and cannot disturb this loop.
  answers.swap(answers_);
  for (const auto& bytes : answers) {
    outcomes.push_back(state.callback("game_events", "on_ui_message", std::string_view(bytes)));
  }
  return outcomes;
}

}  // namespace host
