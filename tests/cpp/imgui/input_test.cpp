// The text box, frame by frame over the headless immediate-mode UI.
#include "widget_probe.hpp"

namespace {

using testing_support::WidgetState;

// Drives the text box one frame at a time and checks what it returns and what it leaves in the
// control tree. The Lua draw function reads its arguments from globals on each frame and stores
// the results in globals, so a test changes an argument or injects input, runs a frame, then reads
// the results. The setup script runs after the draw function is defined and before the first
// frame, so that frame already sees its values.
struct InputState : WidgetState {
  explicit InputState(const char* setup, bool errors = false) {
    expect_errors = errors;
    // table.pack keeps the count of returned values, nils included, so five results can be told
    // from six with a nil at the end. `got` changes only on a frame that reports the focus loss,
    // like a caller that takes the text just then.
    run(R"(
      function draw_widget()
        local r = table.pack(imgui.input('in', text, kind, style_id or 'default', highlight, rank))
        shown, typed, lost, width, height, data, count = r[1], r[2], r[3], r[4], r[5], r[6], r.n
        if lost then got = shown end
      end
    )");
    run(setup);
    frame();
  }
  std::string results() {
    // An empty string leaves nothing between its spaces: shown '34' with typed '' reads "34  false
    // 60x25", while a nil would be spelled out. Width and height are joined without tostring, so
    // they must be numbers.
    return eval("tostring(shown) .. ' ' .. tostring(typed) .. ' ' .. tostring(lost) .. ' ' .. width .. 'x' .. height");
  }
  std::string field() { return widget({0, 0}); }
  // A press on the box outside the field takes its focus.
  void leave() { input.click(500, 20, 1); }
};

TEST(ImguiInput, TextThatFailsItsTypeDrawsNothing) {
  struct Row {
    const char* setup;
    const char* results;
    const char* error;  // the error line, or "" for none
  };
  const Row rows[] = {
      {"text, kind = 12, 'number'", "12 nil false 60x25", ""},
      {"text, kind = '12', 'number'", "12 nil false 60x25", ""},
      {"text, kind = 'abc', 'number'", "abc false false 0x0",
       "Try to push a fake_input but text:abc does not match the text_type:number"},
      {"text, kind = nil, nil", "nil false false 0x0",
       "Try to push a fake_input but text:nil does not match the text_type:nil"},
      {"text, kind = 'x', 'other'", "x nil false 60x25", ""},
  };
  for (const Row& row : rows) {
    // A fresh state for each row, so that the last error line found below can only come from this
    // row.
    auto t = std::make_unique<InputState>(row.setup, true);
    EXPECT_EQ(t->results(), row.results) << row.setup;
    const auto errors = t->lines(host::Level::error);
    const std::string logged = errors.empty() ? "" : errors.back();
    // Searching for "" succeeds in any string, so this proves nothing for a row without an error;
    // the else branch checks that nothing was logged.
    EXPECT_NE(logged.find(row.error), std::string::npos) << row.setup << ": " << logged;
    if (*row.error) {
      EXPECT_EQ(t->eval("count .. tostring(data)"), "5nil") << "no data table";
      EXPECT_EQ(t->children(t->box()), 0u) << "nothing drawn";
    } else {
      EXPECT_EQ(logged, "") << row.setup;
      EXPECT_EQ(t->eval("count"), "6");
    }
  }
}

TEST(ImguiInput, TypedTextIsKeptWhileItPassesTheRule) {
  InputState t("text, kind = 12, 'number'");
  t.press_on(t.field());
  t.frame();
  EXPECT_EQ(t.results(), "12 nil false 60x25") << "focused: the kept text";
  struct Step {
    const char* typed;
    const char* results;
  };
  // '34' passes as a number and becomes the kept text. 'x1' and '' do not: typed still reports
  // them, but shown stays at 34.
  const Step steps[] = {
      {"34", "34 34 false 60x25"},
      {"x1", "34 x1 false 60x25"},
      {"", "34  false 60x25"},
  };
  for (const Step& step : steps) {
    t.input.type(step.typed);
    t.frame();
    EXPECT_EQ(t.results(), step.results) << "typed '" << step.typed << "'";
  }
  // While the field has the focus, the kept text wins over the argument, so 99 has to wait until
  // the frame after the loss.
  t.run("text = 99");
  t.frame();
  EXPECT_EQ(t.eval("shown"), "34") << "the caller's text does not reach a focused field";
  t.leave();
  t.frame();
  EXPECT_EQ(t.results(), "34 nil true 60x25") << "the frame of the focus loss shows the kept text";
  t.frame();
  EXPECT_EQ(t.results(), "99 nil false 60x25") << "then the caller's text again";
  EXPECT_EQ(t.prop(t.field(), "text"), "99");
  EXPECT_EQ(t.prop(t.field(), "font.size") + " " + t.prop(t.field(), "font.color") + " " +
                t.prop(t.field(), "font.align") + " " + t.prop(t.field(), "multi_line"),
            "14 #232323 left false");
}

TEST(ImguiInput, AClearedTextFieldStaysClearedAndReachesTheCaller) {
  InputState t("text, kind = 'abc', 'string'");
  t.press_on(t.field());
  t.frame();
  t.input.type("");
  t.frame();
  // Under 'string' the empty text passes, unlike under 'number', so it replaces 'abc' as the kept
  // text. An empty kept text must not be treated like an absent one.
  EXPECT_EQ(t.results(), "  false 60x25") << "shown and typed: the empty text";
  t.frames(2);
  EXPECT_EQ(t.eval("shown"), "") << "the emptied text is not refilled from the caller's";
  t.leave();
  t.frame();
  // The brackets tell an empty string from a nil, which would read "true[nil]".
  EXPECT_EQ(t.eval("tostring(lost) .. '[' .. tostring(got) .. ']'"), "true[]") << "the caller waiting for the focus loss gets it";
  t.frame();
  EXPECT_EQ(t.eval("shown .. tostring(data.input_text)"), "abcabc") << "no kept text: the caller's text again";
}

TEST(ImguiInput, AnAdaptiveBoxGrowsWithItsMeasuredTextFromTheNextCall) {
  InputState t(R"(
    imgui.style.add('input', {adaptive = true}, 'grow')
    text, kind, style_id = 'hello', 'string', 'grow'
  )");
  EXPECT_EQ(t.results(), "hello nil false 60x25") << "before a measurement";
  // The second child of the widget is an invisible copy of the text, there to be measured; its
  // label is the control whose size counts.
  const std::string measuring = t.widget({1});
  const std::string label = t.at(measuring, {0});
  EXPECT_EQ(t.prop(measuring, "opacity") + " " + t.prop(measuring, "layout.width") + " " + t.prop(label, "text") +
                " " + t.prop(label, "font.color"),
            "0 -1 hello rgba(255,255,255,0)");
  struct Row {
    double width, height;
    const char* size;
  };
  // The width is the measured width plus 2 but at least 60, the height the measured one but at
  // least 25: 70 by 30 gives 72x30, 58 by 25 lands exactly on the minimum, 59 by 26 just passes
  // it. The third row also shows the box shrinking again after a larger text.
  const Row rows[] = {{40, 18, "60x25"}, {70, 30, "72x30"}, {58, 25, "60x25"}, {59, 26, "61x26"}};
  for (const Row& row : rows) {
    t.lay_out(label, row.width, row.height);
    t.frame();
    t.frame();
    EXPECT_EQ(t.eval("width .. 'x' .. height"), row.size) << row.width << " by " << row.height;
    EXPECT_EQ(t.prop(t.widget(), "layout.width") + "x" + t.prop(t.widget(), "layout.height"), row.size);
  }
}

TEST(ImguiInput, HighlightModeWhileUnfocusedDrawsNoField) {
  InputState t(R"(
    imgui.style.add('input', {highlight_background_color = '#hb', chosen_background_color = '#cb'}, 'marked')
    text, kind, style_id, highlight, rank = 'abcdef', 'string', 'marked', {{st = 2, ed = 3}}, 1
  )");
  EXPECT_EQ(t.results(), "abcdef nil false 60x25");
  const std::string inner = t.widget({0});
  std::string labels;
  for (size_t i = 0; i < t.children(inner); ++i) {
    const std::string label = t.at(inner, {static_cast<int>(i)});
    labels += "[" + t.prop(label, "text") + " " + t.prop(label, "color") + "]";
  }
  // Both ends of the range count, from 1: st 2 and ed 3 cut out 'bc'. Rank 1 picks that range as
  // the chosen one, hence '#cb' and not '#hb'.
  EXPECT_EQ(labels, "[a none][bc #cb][def none]");
  EXPECT_EQ(t.controls.find(t.at(inner, {0}))->type, "label") << "no editable field";
  EXPECT_EQ(t.eval("tostring(data.last_frame_focus)"), "nil");
  t.click_on(inner);
  t.frames(2);
  bool field = false;
  for (size_t i = 0; i < t.children(inner); ++i) {
    const auto* node = t.controls.find(t.at(inner, {static_cast<int>(i)}));
    field = field || (node && node->type == "input");
  }
  EXPECT_TRUE(field) << "a press on the box gives it the focus: the field is drawn";
  EXPECT_EQ(t.eval("tostring(data.last_frame_focus)"), "false");
}

TEST(ImguiInput, TheStyleIsKeptFromTheFirstCall) {
  InputState t("text, kind = 'a', 'string'");
  t.run("imgui.style.add('input', {width = 100, height = 40, adaptive = true, multi_line = true}, 'big')");
  // The constructor has already drawn a frame with the default style, so the switch comes too late
  // for the returned size and for the adaptive and multi_line flags. The drawn box still follows
  // the style named now, so the two sizes differ.
  t.run("style_id = 'big'");
  t.frames(2);
  EXPECT_EQ(t.eval("width .. 'x' .. height .. ' ' .. tostring(data.adaptive) .. ' ' .. tostring(data.multi_line)"),
            "60x25 false false");
  EXPECT_EQ(t.prop(t.widget(), "layout.width"), "100") << "a box that is not adaptive takes the style's size";
}

}  // namespace
