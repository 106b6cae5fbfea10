// The map server's end of the pipe: keeps every packed message a state
// sent, and hands packed answers to the state's "on_ui_message".
#pragma once

#include <string>
#include <vector>

#include "host/map_server.hpp"
#include "host/script_state.hpp"

namespace host {

class MapServerStandIn final : public MapServerPipe {
 public:
  void send(std::string_view bytes) override { sent_.emplace_back(bytes); }

  // The packed messages sent so far, oldest first.
  const std::vector<std::string>& sent() const { return sent_; }
  // The same, each decoded as text: maps as {key=value,...} with their
  // keys in sorted order, arrays as [a,b], texts quoted, reals with a
  // decimal point ("3.0"), nil as nil; bytes that do not unpack as
  // "undecodable".
  std::vector<std::string> records() const;
  void clear() { sent_.clear(); }

  // Queues packed bytes for the state; `deliver` hands them over in order.
  void answer(std::string bytes) { answers_.push_back(std::move(bytes)); }
  // Queues the record {type, args = the value at `args` of L}, packed with
  // the host's codec (which raises CodecError for what it cannot carry).
  void answer(lua_State* L, std::string_view type, int args);
  // Calls "on_ui_message" of `game_events` with each queued answer.
  std::vector<Outcome> deliver(ScriptState& state);

 private:
  std::vector<std::string> sent_;
  std::vector<std::string> answers_;
};

}  // namespace host
