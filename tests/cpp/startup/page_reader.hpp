// Reading the start page from the headless control tree, and a startup
// state whose page callbacks note their clicks.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app_state.hpp"
#include "host/headless/input_injector.hpp"

namespace testing_support {

using host::HeadlessControls;

inline std::string text_at(const HeadlessControls& c, const std::string& id, const char* property) {
  const auto* value = c.property(id, property);
  const auto* text = value ? std::get_if<std::string>(value) : nullptr;
  return text ? *text : "";
}

// The first control below `from` (depth first) that `match` takes.
inline std::string find_below(HeadlessControls& c, const std::string& from,
                       const std::function<bool(const std::string&)>& match) {
  std::vector<std::string> pending = {from};
  while (!pending.empty()) {
    const std::string id = pending.back();
    pending.pop_back();
    if (id != from && match(id)) return id;
    const auto* node = c.find(id);
    if (!node) continue;
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) pending.push_back(*it);
  }
  return "";
}

// The page's root: the control the name "启动页" ends the id of.
inline std::string page_root(HeadlessControls& c) {
  for (const auto& top : c.top()) {
    const std::string found = find_below(c, top, [](const std::string& id) { return id.ends_with("-启动页"); });
    if (!found.empty()) return found;
  }
  return "";
}

// The first control of any tree whose property holds the text.
inline std::string with(HeadlessControls& c, const char* property, const std::string& value) {
  for (const auto& top : c.top()) {
    const std::string found =
        find_below(c, top, [&](const std::string& id) { return text_at(c, id, property) == value; });
    if (!found.empty()) return found;
  }
  return "";
}

inline double number(const host::ControlValue* value) {
  if (!value) return -1;
  if (const auto* whole = std::get_if<std::int64_t>(value)) return static_cast<double>(*whole);
  if (const auto* real = std::get_if<double>(value)) return *real;
  return -1;
}

inline host::Rect rect(HeadlessControls& c, const std::string& id) {
  c.control_at(-1, -1);  // lays the tree out
  const auto* node = c.find(id);
  return node ? node->rect : host::Rect{};
}

struct Page {
  explicit Page(testing_support::Setup setup, int width = 1280, int height = 720) : t(std::move(setup)) {
    testing_support::screen_size(t, width, height);
    testing_support::run_entry(t);
    t.driver->frame(16);
    t.run(R"(
      page = require 'entrance.main_ui'
      clicks = {}
      for _, key in ipairs{'on_start_game', 'ferrow_click', 'guest_click', 'protocol_click'} do
        page.SetBind(key, function() clicks[#clicks + 1] = key end)
      end
      function clicked() local s = table.concat(clicks, ' ') clicks = {} return s end
    )");
    t.driver->frame(16);
  }
  HeadlessControls& c() { return t.controls; }
  // Clicks the middle of the control, or the point a share across it.
  std::string click(const std::string& id, double across = 0.5) {
    const auto r = rect(c(), id);
    input.click(static_cast<int>(r.x + r.width * across), static_cast<int>(r.y + r.height / 2), 1);
    return t.eval("clicked()");
  }
  TestState t;
  host::InputInjector input{*t.state, t.controls, t.stand_ins.screen};
};

}  // namespace testing_support
