/*
 * Logs what the framework sends, in order, and finds answers by exact text: the whole script for
 * the page, the API name for the mini-game.
 */
#include "host/headless/scripted_hosts.hpp"

namespace host {

std::string ScriptedWebPage::evaluate(std::string_view script) {
  evaluations_.emplace_back(script);
  auto it = answers_.find(script);
  return it == answers_.end() ? std::string() : it->second;
}

void ScriptedWebPage::answer(std::string_view script, std::string_view result) {
  // A later answer to the same script replaces the earlier one.
  answers_.insert_or_assign(std::string(script), std::string(result));
}

std::string ScriptedMiniGame::call_api(std::string_view name, std::string_view args_json) {
  calls_.push_back({std::string(name), std::string(args_json)});
  // The arguments are logged but play no part in choosing the answer.
  auto it = answers_.find(name);
  return it == answers_.end() ? std::string("[]") : it->second;
}

void ScriptedMiniGame::send_event(std::string_view name, std::string_view json) {
  events_.push_back({std::string(name), std::string(json)});
}

void ScriptedMiniGame::answer(std::string_view name, std::string_view json) {
  answers_.insert_or_assign(std::string(name), std::string(json));
}

}  // namespace host
