/*
 * Plays the application around a set of attached script states: it calls their stored hooks, hands
 * them broadcasts and logs setting calls as text. States are held as bare pointers, so each must
 * be detached before it ends. Loops that run scripts walk a copy and check each state against
 * `states_` before using it.
 */
#include "host/headless/headless_app.hpp"

#include <algorithm>
#include <cstdio>

#include "host/app_hooks.hpp"

namespace host {

void HeadlessApp::attach(ScriptState& state) { states_.push_back(&state); }

void HeadlessApp::detach(ScriptState& state) {
  std::erase(states_, &state);
  // Hooks go with their state, or a later state at the same address would inherit them.
  std::erase_if(hooks_, [&](const auto& hook) { return hook.first == &state; });
}

void HeadlessApp::store_hook(ScriptState& state, std::string_view name) {
  for (const auto& [owner, stored] : hooks_) {
    // Storing a name twice for one state still calls its hook once.
    if (owner == &state && stored == name) return;
  }
  hooks_.emplace_back(&state, std::string(name));
}

bool HeadlessApp::call_hook(std::string_view name, std::vector<std::string>* errors) {
  bool called = false;
  const auto hooks = hooks_;  // a hook may make or end states
  for (const auto& [state, stored] : hooks) {
    if (stored != name || std::find(states_.begin(), states_.end(), state) == states_.end()) continue;
    // Set before the outcome is known, so a hook that fails still counts as called.
    called = true;
    auto outcome = call_app_hook(*state, name);
    if (!outcome.ok && errors) errors->push_back(std::move(outcome.error));
  }
  return called;
}

void HeadlessApp::broadcast(std::string_view text) {
  broadcasts_.emplace_back(text);
  pending_.emplace_back(text);
}

std::vector<std::string> HeadlessApp::deliver() {
  std::vector<std::string> errors;
  std::vector<std::string> texts;
  // Emptied up front: a broadcast made by a callback waits for the next `deliver`, so this loop
  // ends.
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
  // `turn` decides when set; otherwise the preset answer is used, or false without one.
  if (turn) return turn(landscape);
  return orientation_answer.value_or(false);
}

void HeadlessApp::exclude_vertex_features(std::string_view features) {
  calls_.push_back("exclude_vertex_features " + std::string(features));
}

void HeadlessApp::set_particle_level(int level) {
  calls_.push_back("set_particle_level " + std::to_string(level));
}

namespace {

std::string shown(double value) {
  char text[32];
  // "%g" drops trailing zeros, so 0.5 shows as "0.5" and 1.0 as "1", where `std::to_string` would
  // give "0.500000".
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

void HeadlessApp::set_screen_size(int width, int height, bool full) {
  fullscreen = full;
  calls_.push_back("set_screen_size " + std::to_string(width) + " " + std::to_string(height) +
                   (full ? " fullscreen" : " window"));
}

void HeadlessApp::set_vsync(bool on) {
  vsync_on = on;
  calls_.push_back(on ? "set_vsync on" : "set_vsync off");
}

void HeadlessApp::set_window_position(int x, int y) {
  calls_.push_back("set_window_position " + std::to_string(x) + " " + std::to_string(y));
}

void HeadlessApp::set_frame_cap(int frames) { calls_.push_back("set_frame_cap " + std::to_string(frames)); }

void HeadlessApp::set_bangs_height(double height) {
  // Without a screen the call is still logged.
  if (screen_) screen_->bangs = height;
  calls_.push_back("set_bangs_height " + shown(height));
}

void HeadlessApp::set_volume(std::string_view sound_class, double volume) {
  calls_.push_back("set_volume " + std::string(sound_class) + " " + shown(volume));
}

}  // namespace host
