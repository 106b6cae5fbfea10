// A state with the immediate-mode facade loaded as `imgui`, a global
// `draw` run in every frame's post-update pass (when set), and input for
// its headless control tree.
#pragma once

#include <string>

#include "host/headless/immediate_ui.hpp"
#include "host/headless/input_injector.hpp"
#include "test_state.hpp"

namespace testing_support {

struct ImguiState : TestState {
  ImguiState() {
    start_up();
    run(R"(
      ui = base.ui
      imgui = require 'Res/appui/ui/script/imgui/imgui'
      base.game:event('on_post_update', function() if draw then draw() end end)
    )");
  }

  // One frame of the host: an error it logs fails the test, unless the
  // test expects errors.
  void frame() {
    const size_t before = lines(host::Level::error).size();
    for (const auto& error : driver->frame(16)) ADD_FAILURE() << error;
    const auto errors = lines(host::Level::error);
    if (!expect_errors) {
      for (size_t i = before; i < errors.size(); ++i) ADD_FAILURE() << errors[i];
    }
  }
  bool expect_errors = false;
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  host::HeadlessImmediateUi& service() { return dynamic_cast<host::HeadlessImmediateUi&>(*state->immediate_ui()); }

  host::InputInjector input{*state, controls, stand_ins.screen};
};

}  // namespace testing_support
