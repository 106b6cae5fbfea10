// A started state that finds the client's own scripts (the component
// library's gallery, demonstrations and samples), with input for its
// headless control tree and a walk over that tree.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/headless/input_injector.hpp"
#include "test_state.hpp"

namespace testing_support {

inline Setup library_scripts_setup(host::StateKind kind) {
  Setup setup;
  setup.info.kind = kind;
  setup.more_roots = {CLIENT_SCRIPTS_SOURCE_DIR};
  return setup;
}

struct LibraryScriptsState : TestState {
  explicit LibraryScriptsState(host::StateKind kind = host::StateKind::editor)
      : TestState(library_scripts_setup(kind)) {
    start_up();
  }

  void load(const std::string& module) {
    auto outcome = state->require(module);
    ASSERT_TRUE(outcome.ok) << outcome.error;
  }

  // Frames of 16 ms; an error the frame reports or logs fails the test.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      const size_t before = lines(host::Level::error).size();
      for (const auto& error : driver->frame(16)) ADD_FAILURE() << error;
      const auto errors = lines(host::Level::error);
      for (size_t at = before; at < errors.size(); ++at) ADD_FAILURE() << errors[at];
    }
  }

  std::string text(const std::string& id) {
    const auto* value = controls.property(id, "text");
    const auto* s = value ? std::get_if<std::string>(value) : nullptr;
    return s ? *s : std::string();
  }

  // Every control under `from` (itself included) that `match` takes,
  // depth first in child order.
  std::vector<std::string> under(const std::string& from, const std::function<bool(const std::string&)>& match) {
    std::vector<std::string> found;
    std::vector<std::string> pending{from};
    while (!pending.empty()) {
      const std::string id = pending.back();
      pending.pop_back();
      const auto* node = controls.find(id);
      if (node == nullptr) continue;
      if (match(id)) found.push_back(id);
      for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) pending.push_back(*it);
    }
    return found;
  }

  // The first control under `from` whose text is `wanted`; empty for none.
  std::string with_text(const std::string& wanted, const std::string& from = "main") {
    auto found = under(from, [&](const std::string& id) { return text(id) == wanted; });
    return found.empty() ? std::string() : found.front();
  }

  host::Rect rect(const std::string& id) { return controls.rect(id).value_or(host::Rect{}); }

  // The printed lines since the last call.
  std::vector<std::string> printed() {
    std::vector<std::string> out;
    const auto& all = logs.lines();
    for (size_t at = seen_; at < all.size(); ++at) {
      if (all[at].printed) out.push_back(all[at].text);
    }
    seen_ = all.size();
    return out;
  }
  size_t seen_ = 0;

  host::InputInjector input{*state, controls, stand_ins.screen};
};

}  // namespace testing_support
