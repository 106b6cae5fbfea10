// The confirm dialog: questions answered by clicks in the headless host,
// notices, status texts, titles and styles, and its size rule.
#include <cmath>

#include "gui/confirm/dialog_size.hpp"
#include "host/headless/input_injector.hpp"
#include "test_state.hpp"

namespace {

using testing_support::TestState;

struct ConfirmState : TestState {
  ConfirmState(int width = 2340, int height = 1080) {
    stand_ins.screen.size = {width, height};
    controls.set_screen(width, height);
    start_up();
    // The buttons are found by their position in the control tree, so a change to the dialog's
    // nesting has to be followed here. ask wraps the question in a coroutine because
    // confirm.confirm suspends until the answer comes; until then the global answer stays nil.
    run(R"(
      confirm = require 'Res/script/common/base/confirm'
      co = require 'Res/script/common/base/co'
      ui = base.ui
      shade = ui.list.confirm
      f = ui.bind.confirm
      local buttons = shade.child[1].child[2]
      cancel_button = buttons.child[1].child[1]
      ok_button = buttons.child[2].child[1]
      function ask(...)
        local args = {...}
        co.async(function() answer = confirm.confirm(table.unpack(args)) end)
      end
    )");
    driver->frame(16);
  }

  // Clicks the middle of a control through the host's input.
  void click(const char* control) {
    // Lua returns the rectangle as four numbers, which travel as one text and are parsed again. A
    // failed ASSERT leaves only this helper, not the calling test.
    const std::string rect = eval("table.concat({" + std::string(control) + ":rect()}, ' ')");
    double x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(rect.c_str(), "%lf %lf %lf %lf", &x, &y, &w, &h), 4) << rect;
    input.click(static_cast<int>(x + w / 2), static_cast<int>(y + h / 2));
  }

  // Reads the value the host was sent, not the one in the Lua store, and tells a property never
  // sent from one of the wrong type.
  std::string shown(const std::string& id) {
    const auto* value = controls.property(id, "show");
    if (!value) return "<none>";
    const auto* flag = std::get_if<bool>(value);
    return flag ? (*flag ? "true" : "false") : "?";
  }

  // Member initialisers run after the base class is built and before the constructor's body, so
  // the state and controls exist by now.
  host::InputInjector input{*state, controls, stand_ins.screen};
};

TEST(Confirm, AQuestionIsAnsweredByAClickOnOneOfItsButtons) {
  for (const bool ok : {true, false}) {
    ConfirmState state;
    state.run("ask('sure?')");
    EXPECT_EQ(state.eval("answer"), "nil");
    EXPECT_EQ(state.eval("tostring(f.show) .. ' ' .. f.text .. ' ' .. f.ok_text"), "true sure? 确  定");
    state.click(ok ? "ok_button" : "cancel_button");
    EXPECT_EQ(state.eval("tostring(answer)"), ok ? "true" : "false");
    EXPECT_EQ(state.eval("tostring(confirm.is_show())"), "false");
    // The dialog must also be hidden on the host's side; is_show alone would not prove that.
    EXPECT_EQ(state.shown(state.eval("shade.id")), "false");
  }
}

// The handler is kept in a variable, so it can still be called after the question is closed. The
// second call must not resume the coroutine again, or answers would become 2.
TEST(Confirm, ASecondClickOfTheSameQuestionAnswersNothingMore) {
  ConfirmState state;
  state.run(R"(
    answers = 0
    co.async(function() confirm.confirm('once') answers = answers + 1 end)
    handler = f.on_ok
  )");
  state.run("handler() handler()");
  EXPECT_EQ(state.eval("answers"), "1");
}

TEST(Confirm, OkTextsNoticesAndStatusTexts) {
  ConfirmState state;
  state.run("ask('quit?', '退  出')");
  EXPECT_EQ(state.eval("f.ok_text .. ' ' .. tostring(f.show_close)"), "退  出 true");
  // The question before is still open, and its ok text and cancel button must not leak into the
  // notice. Each kind of dialog therefore sets the text and both button flags anew.
  state.run("co.async(function() noticed = confirm.message('done') end)");
  EXPECT_EQ(state.eval("f.ok_text .. ' ' .. tostring(f.show_close) .. ' ' .. tostring(f.show_confirm)"),
            "确  定 false true");
  state.click("ok_button");
  EXPECT_EQ(state.eval("tostring(noticed)"), "true");
  // A status text has no buttons and waits for nothing, so it may be shown outside a coroutine and
  // stays until hide. Hiding keeps the text in the store.
  state.run("confirm.show('loading')");
  EXPECT_EQ(state.eval("tostring(f.show_close) .. ' ' .. tostring(f.show_confirm) .. ' ' .. tostring(confirm.is_show())"),
            "false false true");
  state.run("confirm.hide()");
  EXPECT_EQ(state.eval("tostring(confirm.is_show()) .. ' ' .. f.text"), "false loading");
  // The coroutine check comes before any change to the dialog, so the refused question leaves the
  // old text in place.
  EXPECT_EQ(state.eval("select(2, pcall(confirm.confirm, 'x'))"), "cannot wrap coroutine by main thread!!!");
  EXPECT_EQ(state.eval("f.text"), "loading") << "nothing is shown outside a coroutine";
}

TEST(Confirm, TitlesAndStylesStay) {
  ConfirmState state;
  const std::string title = state.eval("shade.child[1].child[1].child[1].child[1].id");
  EXPECT_EQ(state.eval("shade.child[1].child[1].child[1].child[1].text"), "提示");
  // An empty title is a real value and does not bring back the default one. All three settings are
  // made before show and must survive it.
  state.run("confirm.set_title('') confirm.set_title_style({color = '#dddddd'}) confirm.set_text_style({size = 20})");
  state.run("confirm.show('a')");
  EXPECT_EQ(state.eval("f.title_text .. '|' .. f.title_color"), "|#dddddd");
  EXPECT_EQ(state.eval("shade.child[1].child[1].child[1].child[1].font.color"), "#dddddd");
}

TEST(Confirm, SizesFollowTheScreen) {
  // The button font is 20 / 277 of the dialog's width. In landscape that is 2340 * 0.29 = 678.6,
  // giving 48.996 and so 49; in portrait 1080 * 0.67 = 723.6, giving 52.2 and so 53.
  const struct {
    int width, height;
    double share;
    const char* button;  // sent to the host, rounded up
    const char* body;
  } cases[] = {{2340, 1080, 0.29, "49", "45"}, {1080, 2340, 0.67, "53", "48"}};
  for (const auto& c : cases) {
    ConfirmState state(c.width, c.height);
    state.run("confirm.show('x')");
    // std::to_string writes six decimals, "0.290000", so the first four characters are compared.
    EXPECT_EQ(state.eval("f.grow_width"), std::to_string(c.share).substr(0, 4));
    const auto size = gui::confirm::dialog_size(c.width, c.height, 1);
    EXPECT_NEAR(size.button, 20.0 / 277 * c.width * c.share, 1e-9);
    const std::string ok_label = state.eval("ok_button.child[1].id");
    const std::string body = state.eval("shade.child[1].child[1].child[2].id");
    const std::string title = state.eval("shade.child[1].child[1].child[1].child[1].id");
    auto sent = [&state](const std::string& id) {
      std::string out;
      host::append_json(out, *state.controls.property(id, "font"));
      return out;
    };
    EXPECT_NE(sent(ok_label).find(std::string("\"size\":") + c.button), std::string::npos) << sent(ok_label);
    EXPECT_NE(sent(body).find(std::string("\"size\":") + c.body), std::string::npos) << sent(body);
    EXPECT_NE(sent(title).find(std::string("\"size\":") + c.body), std::string::npos) << sent(title);
  }
  // A resolution change while shown resizes at once.
  ConfirmState state;
  state.run("confirm.show('x')");
  state.stand_ins.screen.size = {1080, 2340};
  // The new size alone changes nothing in the open dialog; this event makes it measure again,
  // moving from the landscape share to the portrait one.
  state.run("base.game:event_notify('画面-分辨率变化')");
  EXPECT_EQ(state.eval("f.grow_width"), "0.67");
}

}  // namespace
