// A state with the component library's base loaded, and reading what the
// headless control host holds for a control of the library.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "test_state.hpp"

namespace testing_support {

// Globals: ui, themes, icons, lmath, corner, basic; tick() makes what is
// queued; find(control, name) gives the first control of that name below
// (or at) a control.
inline constexpr const char* kLibrarySetup = R"(
  ui = base.ui
  themes = require 'Res/appui/ui/script/theme/themes'
  icons = require 'Res/appui/ui/script/theme/icons'
  lmath = require 'Res/appui/ui/script/utils/math'
  corner = require 'Res/appui/ui/script/utils/get_round_corner_image'
  basic = require 'Res/appui/ui/script/components/basic/basic'
  function tick() game_events.on_ui_tick(16) end
  function find(control, name)
    if control.name == name then return control end
    for _, child in ipairs(control.child or {}) do
      local found = find(child, name)
      if found then return found end
    end
  end
)";

struct LibraryState : TestState {
  explicit LibraryState(Setup setup = {}) : TestState(std::move(setup)) {
    start_up();
    run(kLibrarySetup);
  }

  // The host's value of a control's property as JSON ("none" when it holds
  // none); a dotted path reads into records ("layout.height").
  std::string read(const std::string& control, const std::string& path) {
    const std::string id = eval("tostring((" + control + ").id)");
    std::string property = path.substr(0, path.find('.'));
    const host::ControlValue* value = controls.property(id, property);
    for (size_t at = path.find('.'); value != nullptr && at != std::string::npos;) {
      const size_t next = path.find('.', at + 1);
      const std::string key = path.substr(at + 1, next == std::string::npos ? next : next - at - 1);
      const auto* table = std::get_if<std::shared_ptr<host::ControlTable>>(value);
      if (table == nullptr || !*table) return "none";
      auto it = (*table)->fields.find(key);
      value = it == (*table)->fields.end() ? nullptr : &it->second;
      at = next;
    }
    if (value == nullptr || std::holds_alternative<std::monostate>(*value)) return "none";
    std::string json;
    host::append_json(json, *value);
    return json;
  }
};

}  // namespace testing_support
