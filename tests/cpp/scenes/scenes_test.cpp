// The demonstration scenes: every scene of the raw host scenes and of the
// framework facility scenes runs in a fresh state for a few hundred frames
// without an error line and leaves its controls in the dump; beside that,
// the scenes whose input or timing matters, driven in a test state.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "scene_run.hpp"

namespace {

using testing_support::has;
using testing_support::run_scene;
using testing_support::SceneRun;
using testing_support::SceneState;

TEST(SceneSmoke, EveryRawAndFacilitySceneRunsWithoutAnErrorLine) {
  const struct {
    const char* scene;
    int frames;
    const char* in_tree;  // a fragment the control dump holds
    const char* in_out;   // a fragment of the output
  } cases[] = {
      {"sleep", 100, "", ""},
      {"alpha_blend", 100, R"("id":"alpha_blend_square")", ""},
      {"auto_size", 300, "雷霆一击", ""},
      {"canvas", 100, R"("type":"canvas")", ""},
      {"event", 100, R"("id":"static_control")", ""},
      {"keyboard", 100, "请按下某个按键", ""},
      {"label", 100, "测试一下keke", ""},
      {"resolution", 100, R"("id":"resolution3")", "1280\t720"},
      {"scenes", 100, R"("id":"scene5")", ""},
      {"transition-bezier", 400, R"("id":"e")", "test transition"},
      {"transition-bezier2", 300, R"("id":"hp2")", ""},
      {"transition", 400, R"("id":"test_transition")", "2"},
      {"chat", 300, "123", "finished"},
      {"client_unit", 100, "", ""},
      {"mouse_event", 100, "none", ""},
      {"read_table", 10, "", "Range = 600"},
      {"table_writter", 10, "", "table count:\t2"},
      {"timer2", 300, "", "2"},
      {"timer3", 300, "", "4\t"},
      {"tracer", 10, "rgb(0, 255, 0)", "\t1"},
      {"update", 100, "", ""},
      {"wx_game_pay", 100, "测试支付", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    const SceneRun run = run_scene(c.scene, c.frames);
    EXPECT_EQ(run.status, 0) << run.err << run.out.substr(run.out.size() > 3000 ? run.out.size() - 3000 : 0);
    EXPECT_FALSE(has(run.out, "[error]"));
    EXPECT_FALSE(run.tree.empty());
    EXPECT_TRUE(has(run.tree, c.in_tree)) << run.tree.substr(0, 2000);
    EXPECT_TRUE(has(run.out, c.in_out));
  }
}

// A million and more timers on each side, repeating every 1,001,002 ms:
// a run of few frames, in an entry of its own.
TEST(SceneTimer, AMillionTimersOnEachSideAreMadeAndTheFirstBucketsSum) {
  const SceneRun run = run_scene("timer", 200);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(has(run.out, "base.wait 创建耗时 : "));
  EXPECT_TRUE(has(run.out, "host.timer 创建耗时 : "));
  // Buckets 1 and 2 end at 2001 and 3001 ms, within 200 frames of 16 ms.
  for (const char* label : {"framework timers", "host timers"}) {
    EXPECT_TRUE(has(run.out, std::string(label) + "\tresult\t500500")) << label;
  }
}

TEST(SceneEvent, TheStaticControlIsHeardOnceAndNestedClicksLogTheirIds) {
  SceneState scene("event");
  EXPECT_TRUE(scene.s.controls.reports("static_control", "on_click"));
  // Its first click unsubscribes it at the host, which reports no more.
  scene.s.state->callback("ui_events", "on_click", "static_control");
  EXPECT_EQ(scene.count("static_control is clicked"), 1);
  EXPECT_FALSE(scene.s.controls.reports("static_control", "on_click"));
  EXPECT_TRUE(scene.s.controls.reports("child", "on_click"));
  // The static control takes no pointer input: the child under it hears it.
  scene.input.click(250, 250);
  scene.input.click(150, 150);
  scene.input.click(50, 50);
  // Each click goes on up the enclosing controls.
  EXPECT_EQ(scene.count("child is clicked"), 1) << scene.s.controls.dump_json();
  EXPECT_EQ(scene.count("parent is clicked"), 2);
  EXPECT_EQ(scene.count("grandparent is clicked"), 3);
}

TEST(SceneCanvas, FromTheFirstFrameOnOnlyTheTurningPortraitIsLeftAndTheFrameGoesOn) {
  SceneState scene("canvas");
  scene.frames(2);
  const auto* canvas = scene.s.controls.find("test");
  ASSERT_NE(canvas, nullptr);
  const std::vector<std::string> expected = {
      "rotate [3,200,200]", R"(draw_image ["image/hero/portrait/1.png",180,180,40,40])", "rotate [-3,200,200]"};
  EXPECT_EQ(canvas->drawing, expected);
  // The framework's own callbacks still run on its own table.
  EXPECT_EQ(scene.s.eval("base.game"), "nil");
  EXPECT_TRUE(scene.s.lines(host::Level::error).empty());
}

TEST(SceneClientUnit, APressMakesAndPlacesAUnitTicksTurnAndGrowItAndTheNewestGoesOnRelease) {
  SceneState scene("client_unit");
  auto& asked = scene.s.stand_ins.client_units.requests;
  scene.input.press(100, 100);
  ASSERT_EQ(asked.size(), 6u);
  EXPECT_EQ(asked[0], "create_client_unit(Footman)");
  EXPECT_TRUE(asked[1].rfind("set_client_unit_location(1, ", 0) == 0 && asked[1].ends_with(", 10.0)")) << asked[1];
  const std::vector<std::string> rest = {"set_client_unit_facing(1, 180.0)", "set_client_unit_scale(1, 2.0)",
                                         "add_client_unit_buff(1, Slow)", "play_client_unit_animation(1, Idle)"};
  EXPECT_EQ(std::vector<std::string>(asked.begin() + 2, asked.end()), rest);
  asked.clear();
  scene.frames(1);  // from 16 to 32 ms: the 10 ms loop ticks at 20 and 30
  ASSERT_EQ(asked.size(), 6u);
  EXPECT_EQ(asked[0], "set_client_unit_facing(1, 1.0)");
  EXPECT_EQ(asked[1], "set_client_unit_scale(1, 0.501)");
  EXPECT_EQ(asked[4], "set_client_unit_scale(1, 0.502)");
  // A second press before a release: a second unit, and only it goes.
  scene.input.press(100, 100);
  scene.frames(1);
  scene.input.release(100, 100);
  scene.frames(3100 / 16);
  const auto count = [&](const std::string& line) { return std::count(asked.begin(), asked.end(), line); };
  EXPECT_EQ(count("create_client_unit(Footman)"), 1);
  EXPECT_EQ(count("remove_client_unit(2)"), 1);
  EXPECT_EQ(count("remove_client_unit(1)"), 0);
  // The buff removals still pending fire against the unit current then.
  EXPECT_EQ(count("remove_client_unit_buff(1, Slow)"), 0);
  EXPECT_GE(count("remove_client_unit_buff(2, Slow)"), 2);
  EXPECT_TRUE(scene.s.lines(host::Level::error).empty());
}

TEST(SceneChat, EachLineStartsOnANewLineAndASystemMessageAppendsNothing) {
  SceneState scene("chat");
  scene.s.run("base.game:event_notify('消息-聊天', 1, 2, 'hello', 0)");
  scene.s.run("base.game:event_notify('消息-聊天', 'system text', 0)");
  scene.s.run("base.game:event_notify('消息-聊天', 3, 0, 'again', 60)");
  scene.frames(1);
  const std::string expected =
      scene.s.eval("'\\n[1][2][' .. os.date('%Y-%m-%d %H:%M:%S', 0) .. '][hello]\\n[3][0][' .. "
                   "os.date('%Y-%m-%d %H:%M:%S', 60) .. '][again]'");
  const std::string id = scene.s.eval("base.ui.list.message.id");
  const auto* shown = scene.s.controls.property(id, "text");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(std::get<std::string>(*shown), expected);
  EXPECT_EQ(scene.s.lines(host::Level::error).size(), 2u);  // the failed handler and its traceback
}

TEST(SceneTimer2, TheCountRisesEveryTwoSecondsUntilA) {
  SceneState scene("timer2");
  scene.frames(6000 / 16 + 1);
  EXPECT_EQ(scene.count("3"), 1);
  scene.s.run("base.game:event_notify('按键-按下', 'B')");
  EXPECT_EQ(scene.count("stop!"), 0);
  scene.s.run("base.game:event_notify('按键-按下', 'A')");
  EXPECT_EQ(scene.count("stop!"), 1);
  EXPECT_EQ(scene.count("sum\t3"), 1);
  scene.frames(4000 / 16);
  EXPECT_EQ(scene.count("4"), 0);
  // A second "A" removes the removed timer again: nothing happens.
  scene.s.run("base.game:event_notify('按键-按下', 'A')");
  EXPECT_EQ(scene.count("sum\t3"), 2);
  EXPECT_TRUE(scene.s.lines(host::Level::error).empty());
}

TEST(SceneUpdate, NeitherFormGoesOnWithoutAnAnswer) {
  SceneState scene("update");
  scene.s.run("base.game:event_notify('按键-按下', 'A')");
  scene.s.run("base.game:event_notify('按键-按下', 'B')");
  scene.frames(300);
  EXPECT_EQ(scene.count("start"), 1);
  EXPECT_EQ(scene.count("start async"), 1);
  for (const char* never : {"更新成功", "end"}) EXPECT_EQ(scene.count(never), 0) << never;
  EXPECT_TRUE(scene.s.lines(host::Level::error).empty());
}

}  // namespace
