// The tooltip in the headless host: the pointer resting on it shows its tip
// after the delay, beside the target and inside the screen; leaving hides
// it; in manual mode `tip_show` decides.
#include <list>
#include <string>

#include "controls/library_test_state.hpp"
#include "host/headless/input_injector.hpp"

namespace {

using testing_support::LibraryState;

// A 100 x 40 tooltip at the screen's top edge, around (600, 5).
constexpr const char* kTooltip = R"(
  Tooltip = require 'components.basic.tooltip'
  function make(args)
    args.layout = {width = 100, height = 40, position = {600, 5}}
    args[1] = ui.panel{layout = {grow_width = 1, grow_height = 1}}
    root, outer = ui.create(Tooltip(args))
    tick()
  end
)";

struct TooltipState : LibraryState {
  TooltipState() { run(kTooltip); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) driver->frame(16);
  }

  // The id of the tip whose label reads `text`, or the empty text.
  std::string tip_with(const std::string& text) { return find(controls.top(), text); }

  std::string find(const std::list<std::string>& ids, const std::string& text) {
    for (const auto& id : ids) {
      const auto* node = controls.find(id);
      if (!node) continue;
      const auto* value = controls.property(id, "text");
      const auto* s = value ? std::get_if<std::string>(value) : nullptr;
      if (node->type == "label" && s && *s == text) return node->parent;
      auto below = find(node->children, text);
      if (!below.empty()) return below;
    }
    return {};
  }

  std::string json(const std::string& id, const char* property) {
    const auto* value = controls.property(id, property);
    if (!value) return "none";
    std::string out;
    host::append_json(out, *value);
    return out;
  }

  host::InputInjector input{*state, controls, stand_ins.screen};
};

TEST(Tooltip, RestingThePointerShowsTheTipBelowATargetAtTheTopEdge) {
  TooltipState t;
  t.run("make{tip = 'Hello'}");
  t.input.move(650, 20);
  t.frames(10);  // 160 ms
  t.input.move(650, 300);  // left before the delay
  t.frames(30);
  EXPECT_EQ(t.tip_with("Hello"), "") << "leaving before the delay shows nothing";

  t.input.move(650, 20);
  t.frames(30);
  const std::string tip = t.tip_with("Hello");
  ASSERT_NE(tip, "");
  EXPECT_EQ(t.json(tip, "show"), "true");
  EXPECT_EQ(t.json(tip, "opacity"), "1");
  // No room above: below the target, centred on it.
  const auto* layout = t.controls.property(tip, "layout");
  ASSERT_NE(layout, nullptr);
  std::string text;
  host::append_json(text, *layout);
  EXPECT_NE(text.find("\"position\":[650,53]"), std::string::npos) << text;

  t.input.move(650, 300);
  t.frames(2);
  EXPECT_EQ(t.json(tip, "show"), "false");
  t.input.move(650, 20);
  t.frames(30);
  EXPECT_EQ(t.tip_with("Hello"), tip) << "showing again reuses the tip";
  t.run("root:remove()");
  t.frames(2);
  EXPECT_EQ(t.tip_with("Hello"), "") << "the tip goes with its tooltip";
}

TEST(Tooltip, ManualModeAndEmptyTexts) {
  TooltipState t;
  t.run("make{auto = false, bind = {tip_show = 'ts', tip = 'text'}}");
  t.input.move(650, 20);
  t.frames(30);
  t.run("outer.ts = true");
  t.frames(3);
  EXPECT_EQ(t.tip_with("Hello"), "") << "no text: no tip";
  t.run("outer.text = 'Hello'");  // the tip asked for earlier comes with its text
  t.frames(3);
  const std::string tip = t.tip_with("Hello");
  ASSERT_NE(tip, "");
  EXPECT_EQ(t.json(tip, "show"), "true");
  t.run("outer.ts = false");
  t.frames(1);
  EXPECT_EQ(t.json(tip, "show"), "false");
}

TEST(Tooltip, ANumberTipShowsAsText) {
  TooltipState t;
  t.run("make{auto = false, tip = 42, bind = {tip_show = 'ts', tip = 'text'}}");
  t.run("outer.ts = true");
  t.frames(3);
  const std::string tip = t.tip_with("42");
  ASSERT_NE(tip, "");
  EXPECT_EQ(t.json(tip, "show"), "true");
  t.run("outer.text = 1.5");
  t.frames(3);
  EXPECT_EQ(t.tip_with("1.5"), tip);
}

}  // namespace
