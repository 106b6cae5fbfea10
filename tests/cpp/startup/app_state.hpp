// A startup state for the startup application's tests: the host reports
// the kind, the map "Script" and the main map "app"; the test sets the
// app's answers and the screen before it runs the entry.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "startup/module_names.hpp"
#include "test_state.hpp"

namespace testing_support {

inline Setup app_setup(std::string platform = "Windows",
                       std::vector<std::pair<std::string, std::string>> args = {},
                       std::function<void(host::ModuleRegistry&)> add_modules = {}) {
  Setup setup;
  setup.info = {.kind = host::StateKind::application,
                .map_name = "Script",
                .main_map_name = "app",
                .platform = std::move(platform)};
  setup.args = std::move(args);
  setup.add_modules = std::move(add_modules);
  return setup;
}

// The screen's size as the host has it before the state hears of it.
inline void screen_size(TestState& t, int width, int height) {
  t.stand_ins.screen.size = {width, height};
  t.controls.set_screen(width, height);
}

inline void run_entry(TestState& t) {
  auto outcome = t.state->require(startup::module_names::entry);
  ASSERT_TRUE(outcome.ok) << outcome.error;
}

// Whether `wanted` appear among the info lines in this order.
inline bool in_order(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
  size_t at = 0;
  for (const auto& line : lines) {
    if (at < wanted.size() && line == wanted[at]) ++at;
  }
  return at == wanted.size();
}

}  // namespace testing_support
