// Stand-ins for the page that embeds the browser build and for the
// mini-game host. Tests script their answers and read what the framework
// sent them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/mini_game.hpp"
#include "host/web_page.hpp"

namespace host {

class ScriptedWebPage final : public WebPage {
 public:
  // Evaluating a script without a scripted answer gives the empty text.
  std::string evaluate(std::string_view script) override;
  void run(std::string_view script) override { runs_.emplace_back(script); }

  void answer(std::string_view script, std::string_view result);
  const std::vector<std::string>& evaluations() const { return evaluations_; }
  const std::vector<std::string>& runs() const { return runs_; }

 private:
  std::map<std::string, std::string, std::less<>> answers_;
  std::vector<std::string> evaluations_;
  std::vector<std::string> runs_;
};

class ScriptedMiniGame final : public MiniGame {
 public:
  struct Message {
    std::string name;
    std::string json;
  };

  // An API without a scripted answer answers with an empty JSON array.
  std::string call_api(std::string_view name, std::string_view args_json) override;
  void send_event(std::string_view name, std::string_view json) override;

  void answer(std::string_view name, std::string_view json);
  const std::vector<Message>& calls() const { return calls_; }
  const std::vector<Message>& events() const { return events_; }

 private:
  std::map<std::string, std::string, std::less<>> answers_;
  std::vector<Message> calls_;
  std::vector<Message> events_;
};

}  // namespace host
