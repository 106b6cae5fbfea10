#include "host/headless/map_server_stand_in.hpp"

namespace host {

std::vector<Outcome> MapServerStandIn::deliver(ScriptState& state) {
  std::vector<Outcome> outcomes;
  std::vector<std::string> answers;
  answers.swap(answers_);
  for (const auto& bytes : answers) {
    outcomes.push_back(state.callback("game_events", "on_ui_message", std::string_view(bytes)));
  }
  return outcomes;
}

}  // namespace host
