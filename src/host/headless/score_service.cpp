/*
 * Records every query and, when an answer is due to come, queues a copy of the scripted one; the
 * pump's step later passes it to the Lua callback. states_ holds bare pointers and decides who may
 * be called, so a state must be detached before it is destroyed.
 */
#include "host/headless/score_service.hpp"

#include <algorithm>

#include "host/script_state.hpp"

namespace host {

HeadlessScores::HeadlessScores(Pump& pump) : step_(pump.add([this](double ms) { step(ms); })) {}

void HeadlessScores::attach(ScriptState& state) {
  if (std::find(states_.begin(), states_.end(), &state) == states_.end()) states_.push_back(&state);
}

void HeadlessScores::detach(ScriptState& state) {
  std::erase(states_, &state);
  std::erase_if(pending_, [&](const Pending& pending) { return pending.to == &state; });
}

RequestId HeadlessScores::query_read_only(ScriptState& from, std::string_view map_handle, std::int64_t kind,
                                          std::string_view game) {
  queries_.push_back({std::string(map_handle), kind, std::string(game)});
  const RequestId id = ++next_id_;
  // Without an outcome, or from a state not enrolled, the query is still recorded and numbered,
  // but no answer is queued.
  if (outcome_ != Outcome::none && std::find(states_.begin(), states_.end(), &from) != states_.end()) {
    // Asked at 100 ms with a delay of 50, the answer is due at 150: a step reaching 140 keeps it,
    // one reaching 150 hands it over.
    pending_.push_back({&from, id, outcome_, table_, code_, elapsed_ + delay_ms_});
  }
  return id;
}

void HeadlessScores::step(double ms) {
  elapsed_ += ms;
  std::vector<Pending> due;
  std::vector<Pending> later;
  for (auto& pending : pending_) (pending.due <= elapsed_ ? due : later).push_back(std::move(pending));
  // Settled before any callback runs, since a callback may query or detach and so change pending_.
  pending_ = std::move(later);
  for (const auto& pending : due) {
    // An answer may end states: each is checked before its call.
    if (std::find(states_.begin(), states_.end(), pending.to) != states_.end()) hand(pending);
  }
}

void HeadlessScores::hand(const Pending& pending) {
  pending.to->callback_pushing("score_events", "on_read_only_scores", [&](lua_State* L) {
    lua_pushinteger(L, pending.id);
    switch (pending.outcome) {
      case Outcome::ok: {
        lua_pushliteral(L, "ok");
        lua_createtable(L, 0, static_cast<int>(pending.table.size()));
        for (const auto& [name, value] : pending.table) {
          push_value(L, value);
          // The value lies on top of the table, hence -2; the call pops it.
          lua_setfield(L, -2, name.c_str());
        }
        return 3;
      }
      case Outcome::error:
        lua_pushliteral(L, "error");
        lua_pushinteger(L, pending.code);
        return 3;
      case Outcome::timeout:
      case Outcome::none:
        break;
    }
    lua_pushliteral(L, "timeout");
    return 2;
  });
}

}  // namespace host
