#include "host/headless/headless_app.hpp"

#include <algorithm>

namespace host {

void HeadlessApp::attach(ScriptState& state) { states_.push_back(&state); }

void HeadlessApp::detach(ScriptState& state) { std::erase(states_, &state); }

void HeadlessApp::broadcast(std::string_view text) {
  broadcasts_.emplace_back(text);
  pending_.emplace_back(text);
}

std::vector<std::string> HeadlessApp::deliver() {
  std::vector<std::string> errors;
  std::vector<std::string> texts;
  texts.swap(pending_);
  for (const auto& text : texts) {
    // A copy: a callback may make or end states.
    const std::vector<ScriptState*> states = states_;
    for (ScriptState* state : states) {
      if (std::find(states_.begin(), states_.end(), state) == states_.end()) continue;
      auto outcome = state->callback("game_events", "on_broadcast", std::string_view(text));
      if (!outcome.ok) errors.push_back(std::move(outcome.error));
    }
  }
  return errors;
}

bool HeadlessApp::switch_orientation(bool landscape) {
  calls_.push_back(landscape ? "switch_orientation landscape" : "switch_orientation portrait");
  if (turn) return turn(landscape);
  return orientation_answer.value_or(false);
}

void HeadlessApp::exclude_vertex_features(std::string_view features) {
  calls_.push_back("exclude_vertex_features " + std::string(features));
}

void HeadlessApp::set_particle_level(int level) {
  calls_.push_back("set_particle_level " + std::to_string(level));
}

}  // namespace host
