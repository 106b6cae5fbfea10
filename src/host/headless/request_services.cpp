/*
 * Logs requests, builds their answers from scripted values and hands them out on later runs of the
 * pump. `request` and `push` fill one queue, and `deliver` takes from it what is due by the clock.
 * States are addressed by the number `attach` gives them, so a state must be attached before its
 * requests can be answered.
 */
#include "host/headless/request_services.hpp"

#include <algorithm>

#include "host/script_state.hpp"

namespace host {

namespace {

std::string key_of(std::string_view service, std::string_view operation) {
  std::string key(service);
  key += '.';
  key += operation;
  return key;
}

// Serves both as the starting answers and as the list of operations on offer.
const std::map<std::string, Values, std::less<>>& default_answers() {
  static const std::map<std::string, Values, std::less<>> answers = {
      {"updater.http_address", {std::int64_t{0}, std::string("127.0.0.1"), std::int64_t{80}}},
      {"login.send_verification_code", {std::int64_t{0}}},
      {"login.register_account", {std::int64_t{0}}},
  };
  return answers;
}

}  // namespace

HeadlessRequests::HeadlessRequests(Pump& pump)
    : answers_(default_answers()), step_(pump.add([this](double) { deliver(); })) {}

// Attaching twice changes nothing. Numbers start at 1, since 0 means every state, and are not
// reused: a state attached again does not get answers meant for its earlier number.
void HeadlessRequests::attach(ScriptState& state) {
  for (const auto& entry : states_) {
    if (entry.second == &state) return;
  }
  clock_ = &state.services().clock;
  states_.emplace_back(++next_state_, &state);
}

void HeadlessRequests::detach(ScriptState& state) {
  std::erase_if(states_, [&](const auto& entry) { return entry.second == &state; });
}

bool HeadlessRequests::offers(std::string_view service, std::string_view operation) const {
  // Checks the defaults and not `answers_`, so scripting a new operation does not make it offered.
  return default_answers().contains(key_of(service, operation));
}

void HeadlessRequests::request(ScriptState& from, std::string_view service,
                               std::string_view operation, std::string_view id,
                               const Values& args) {
  Call call{std::string(service), std::string(operation), std::string(id), {}};
  for (const auto& value : args) call.args.push_back(text_of(value));
  calls_.push_back(std::move(call));
  StateNumber to = 0;
  for (const auto& [number, state] : states_) {
    if (state == &from) to = number;
  }
  if (to == 0) return;  // not enrolled: nobody to answer
  // Taken only for an enrolled sender, so a request from another state uses up no fate.
  Fate fate;
  if (!fates_.empty()) {
    fate = fates_.front();
    fates_.pop_front();
  }
  Values values{std::string(id)};
  if (const auto it = answers_.find(key_of(service, operation)); it != answers_.end()) {
    values.insert(values.end(), it->second.begin(), it->second.end());
  }
  // With the clock at 100 and a delay of 50 the answer is due at 150; two copies queue it twice.
  for (int i = 0; i < fate.copies; ++i) queue_.push_back({to, values, now() + fate.delay_ms});
}

void HeadlessRequests::answer(std::string_view service, std::string_view operation,
                              Values values) {
  answers_.insert_or_assign(key_of(service, operation), std::move(values));
}

void HeadlessRequests::push(std::string_view event, Values values) {
  Values all{std::string("!"), std::string(event)};
  all.insert(all.end(), values.begin(), values.end());
  queue_.push_back({0, std::move(all), now()});
}

void HeadlessRequests::deliver() {
  const double at = now();
  std::deque<Pending> due;
  std::deque<Pending> later;
  for (auto& pending : queue_) (pending.due <= at ? due : later).push_back(std::move(pending));
  // Put back before any callback runs, so a request made by a callback joins this queue and waits
  // for the next run.
  queue_ = std::move(later);
  for (const auto& pending : due) {
    // A copy: an answer may make or end states.
    const auto states = states_;
    for (const auto& entry : states) {
      const StateNumber number = entry.first;
      ScriptState* state = entry.second;
      if (pending.to != 0 && pending.to != number) continue;
      const bool enrolled = std::any_of(states_.begin(), states_.end(),
                                        [&](const auto& held) { return held.first == number; });
      if (!enrolled) continue;  // ended meanwhile
      // What escapes is logged and counted by the state.
      state->callback_pushing(nullptr, "dispatch_request_event", [&](lua_State* L) {
        // Scripted answers can be longer than the stack space Lua guarantees.
        luaL_checkstack(L, static_cast<int>(pending.values.size()), "request answer values");
        for (const auto& value : pending.values) push_value(L, value);
        return static_cast<int>(pending.values.size());
      });
    }
  }
}

}  // namespace host
