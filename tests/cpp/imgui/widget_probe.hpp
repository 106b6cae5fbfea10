// Reading what the widgets left in the headless control tree: each widget
// is drawn inside the panel "box" (600 by 400 at the top left of the view
// on "main"), and its controls are found by their places among children.
#pragma once

#include <cmath>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

#include "imgui_test_state.hpp"

namespace testing_support {

// `draw_widget` (a global function) is called inside the box every frame.
inline constexpr const char* kInBox = R"(
  imgui = require 'Res/appui/ui/script/imgui/init'
  function draw()
    imgui.begin_view('main')
    imgui.begin_panel('box', function()
      return {layout = {width = 600, height = 400, position = {0, 0}, direction = 'row', row_content = 'start'}}
    end)
    if draw_widget then draw_widget() end
    imgui.end_panel()
    imgui.end_view()
  end
)";

struct WidgetState : ImguiState {
  WidgetState() { run(kInBox); }

  // The box's control.
  std::string box() {
    std::string found;
    for (const auto& id : controls.find("main")->children) {
      if (id.rfind("imgui#", 0) == 0 && found.empty()) found = id;
    }
    return found;
  }
  // The control at the path of child places (from 0) below `from`, or "" .
  std::string at(const std::string& from, std::initializer_list<int> path) {
    std::string id = from;
    for (int place : path) {
      const auto* node = controls.find(id);
      if (!node || place >= static_cast<int>(node->children.size())) return "";
      auto it = node->children.begin();
      std::advance(it, place);
      id = *it;
    }
    return id;
  }
  std::string widget(std::initializer_list<int> path = {}) { return at(at(box(), {0}), path); }
  size_t children(const std::string& id) {
    const auto* node = controls.find(id);
    return node ? node->children.size() : 0;
  }

  // A property, or a field of it by a dotted path, as text: "none" when
  // absent.
  std::string prop(const std::string& id, const std::string& path) {
    std::istringstream parts(path);
    std::string part;
    std::getline(parts, part, '.');
    const host::ControlValue* value = controls.property(id, part);
    while (value && std::getline(parts, part, '.')) {
      const auto* table = std::get_if<std::shared_ptr<host::ControlTable>>(value);
      if (!table || !*table) return "none";
      auto it = (*table)->fields.find(part);
      value = it == (*table)->fields.end() ? nullptr : &it->second;
    }
    return value ? text_of(*value) : "none";
  }
  static std::string text_of(const host::ControlValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    if (const auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&value)) {
      std::ostringstream out;
      out << *d;
      return out.str();
    }
    if (std::get_if<std::shared_ptr<host::ControlTable>>(&value)) return "table";
    return "none";
  }

  // Pointer input at the middle of a control.
  std::pair<int, int> middle(const std::string& id) {
    const auto r = controls.rect(id).value_or(host::Rect{});
    return {static_cast<int>(std::floor(r.x + r.width / 2)), static_cast<int>(std::floor(r.y + r.height / 2))};
  }
  void move_onto(const std::string& id) {
    auto [x, y] = middle(id);
    input.move(x, y);
  }
  void press_on(const std::string& id, int button = 1) {
    auto [x, y] = middle(id);
    input.press(x, y, button);
  }
  void click_on(const std::string& id, int button = 1) {
    auto [x, y] = middle(id);
    input.click(x, y, button);
  }
  // Lays a control out at a size, as the host would for content it
  // measures (the widgets' own props of it are left as they were).
  void lay_out(const std::string& id, double width, double height) {
    auto layout = std::make_shared<host::ControlTable>();
    layout->fields["width"] = width;
    layout->fields["height"] = height;
    controls.set(id, "layout", layout);
  }
};

}  // namespace testing_support
