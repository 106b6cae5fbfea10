// The control-tree feature scenes: each runs in a fresh state for a few
// hundred frames without an error line and leaves its controls in the
// dump; beside that, the scenes whose numbers change over time.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loopback_server.hpp"
#include "scene_run.hpp"

namespace {

using testing_support::has;
using testing_support::run_scene;
using testing_support::SceneRun;
using testing_support::SceneState;

TEST(TreeSceneSmoke, EveryControlTreeSceneRunsWithoutAnErrorLine) {
  const struct {
    const char* scene;
    int frames;
    const char* in_tree;
  } cases[] = {
      {"array", 300, R"("direction":"col")"},
      {"bind", 100, R"("enable_drag":true)"},
      {"bold", 100, R"("bold":1)"},
      {"border", 10, R"("border":[27,27,27,27])"},
      {"children_grow_height_panel", 100, "rgba("},
      {"custom_font", 10, "测试字体大小沙发上测试"},
      {"drag", 10, R"("enable_drag":true)"},
      {"flip", 400, R"("flip_x":false,"flip_y":true)"},
      {"label_rotate", 100, R"("rotate":)"},
      {"layout", 10, "jljlkjlkjlk"},
      {"long_click", 10, R"("enable_drag":true)"},
      {"margin_percent", 10, R"("margin_percent":0.02)"},
      {"mask", 10, R"("mask_image":"image/mask.png")"},
      {"multi_line_edit", 10, R"("multi_line":true)"},
      {"panel", 100, R"("scroll_direction":"horizontal")"},
      {"position", 100, R"("relative":[100,100])"},
      {"progress", 100, R"("progress_type":"counter_clockwise")"},
      {"r_size", 400, R"("direction":"col")"},
      {"random_panel", 10, R"("width":100)"},
      {"ratio", 10, "image/game_logo.png"},
      {"rotate", 100, R"("rotate":)"},
      {"scale", 10, "玩家名字七个字"},
      {"translate", 10, R"("translate":[-0.5,-0.5])"},
      {"translate_array", 300, R"("translate":[0.2,0])"},
      {"vertical_align", 10, R"("vertical_align":"top")"},
      {"animation", 10, R"("show":{"time":500})"},
      {"custom_transition", 200, R"("func":[0.04,1.14,0.98,-0.04])"},
      {"custom_value_transition", 10, R"("text":"123")"},
      {"size_animation", 200, R"("width":800)"},
      {"transition_curve", 200, R"("func":"curve")"},
      {"transition_progress", 100, R"("progress":1)"},
      {"particle", 10, R"("particle":{"name":"effect/fire"})"},
      {"scene", 200, R"("anim":"Idle")"},
      {"sprites", 400, R"("playing":false)"},
      {"test_zu", 100, R"("type":"scene")"},
      {"virtual_joystick", 10, R"("name":"spell_vj_slider_press_center")"},
      {"card_in_hand", 400, R"("radius")"},
      {"checkbox", 10, "checkbox10"},
      {"datagrid", 200, "表格标题"},
      {"inherit_control", 100, "表格标题"},
      {"tree", 10, "level: 2, index : 5"},
      {"select", 200, "重庆"},
      {"spine", 10, "test/spine/raptor"},
      {"jy_button", 10, "这是一个按钮"},
      {"line_chart", 300, R"("type":"canvas")"},
      {"combine_control", 20, "测试测试"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    const SceneRun run = run_scene(c.scene, c.frames);
    EXPECT_EQ(run.status, 0) << run.err << run.out.substr(run.out.size() > 3000 ? run.out.size() - 3000 : 0);
    EXPECT_FALSE(has(run.out, "[error]"));
    EXPECT_TRUE(has(run.tree, c.in_tree)) << run.tree.substr(0, 3000);
  }
}

// The first control of `type` under the root, breadth first.
std::string first_of_type(SceneState& scene, const std::string& type) {
  std::vector<std::string> pending = {"main"};
  for (std::size_t i = 0; i < pending.size(); ++i) {
    const auto* node = scene.s.controls.find(pending[i]);
    if (node == nullptr) continue;
    if (node->type == type) return pending[i];
    pending.insert(pending.end(), node->children.begin(), node->children.end());
  }
  return "";
}

// The children of the control `create` gave under `name`.
std::size_t children_of(SceneState& scene, const std::string& name) {
  const auto* node = scene.s.controls.find(scene.s.eval("base.ui.list['" + name + "'].id"));
  return node == nullptr ? 0 : node->children.size();
}

TEST(TreeScenes, ArraysAreEmptiedAndBuiltAgainFromTheTemplate) {
  const struct {
    const char* scene;
    const char* name;
    int empty_ms, full_ms;
    std::size_t first, again;
  } cases[] = {{"array", "array", 150, 250, 10, 10}, {"translate_array", "p", 3000, 5000, 5, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    SceneState scene(c.scene);
    scene.frames(2);
    EXPECT_EQ(children_of(scene, c.name), c.first);
    scene.frames(c.empty_ms / 16);
    EXPECT_EQ(children_of(scene, c.name), 0u);
    scene.frames((c.full_ms - c.empty_ms) / 16 + 2);
    EXPECT_EQ(children_of(scene, c.name), c.again);
    if (std::string(c.scene) == "array") {
      const auto* rows = scene.s.controls.find(scene.s.eval("base.ui.list.array.id"));
      for (const auto& row : rows->children) EXPECT_EQ(scene.s.controls.find(row)->children.size(), 10u);
    }
  }
}

TEST(TreeScenes, BindsHandlersGoWithTheirElements) {
  SceneState scene("bind");
  scene.frames(1100 / 16);
  const auto* list = scene.s.controls.find(scene.s.eval("base.ui.list.panel.id"));
  ASSERT_EQ(list->children.size(), 5u);
  const std::string third = *std::next(list->children.begin(), 2);
  scene.s.state->callback("ui_events", "on_drag", third);
  EXPECT_EQ(scene.count("3 is draged"), 1);
  EXPECT_EQ(scene.s.eval("#base.ui.list.panel.child"), "5");
}

TEST(TreeScenes, ProgressWritesATenthASecondAndStartsOverPastOnePointTwo) {
  SceneState scene("progress");
  std::vector<std::string> shown;
  const std::string id = first_of_type(scene, "progress");
  for (int second = 1; second <= 13; ++second) {
    scene.frames(1000 / 16 + 1);
    const auto* value = scene.s.controls.property(id, "progress");
    shown.push_back(value ? scene.s.eval("string.format('%.1f', " +
                                         std::to_string(std::get<double>(*value)) + ")") : "none");
  }
  const std::vector<std::string> expected = {"0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8",
                                             "0.9", "1.0", "1.1", "1.2", "0.0", "0.1"};
  EXPECT_EQ(shown, expected);
}

TEST(TreeScenes, PositionLogsBothRectanglesAtOneSecond) {
  SceneState scene("position");
  scene.frames(1000 / 16 + 1);
  std::vector<std::string> alerts;
  for (const auto& line : scene.s.logs.lines()) {
    if (line.level == host::Level::alert) alerts.push_back(line.text);
  }
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_TRUE(alerts[0].ends_with("500.0\t500.0")) << alerts[0];
  EXPECT_TRUE(alerts[1].ends_with("100.0\t100.0")) << alerts[1];
}

TEST(AnimationScenes, AValueAnimationCountsTheLabelTo999In5000Ms) {
  SceneState scene("custom_value_transition");
  const std::string id = first_of_type(scene, "label");
  const auto text = [&] {
    const auto* value = scene.s.controls.property(id, "text");
    return value ? std::get<std::string>(*value) : std::string();
  };
  EXPECT_EQ(text(), "123");
  scene.s.run("base.game:event_notify('按键-按下', 'A')");
  scene.frames(2500 / 16);
  const std::string prefix = "文本变化 ";
  const std::string halfway = text();
  ASSERT_EQ(halfway.rfind(prefix, 0), 0u) << halfway;
  // ease_in: a quarter of the way at half the time.
  EXPECT_NEAR(std::stoi(halfway.substr(prefix.size())), 250, 10);
  scene.frames(2600 / 16);
  EXPECT_EQ(text(), prefix + "999");
  EXPECT_TRUE(scene.s.lines(host::Level::error).empty());
}

TEST(OlderSetScenes, TheHandGoesFromSixCardsToFourFiveEightSevenAndThree) {
  SceneState scene("card_in_hand");
  std::vector<std::string> counts;
  for (int step = 0; step <= 5; ++step) {
    if (step > 0) scene.frames(1000 / 16 + 1);
    counts.push_back(scene.s.eval("#base.ui.list._card_in_hand.child[1].child"));
  }
  EXPECT_EQ(counts, (std::vector<std::string>{"6", "4", "5", "8", "7", "3"}));
  EXPECT_TRUE(scene.s.lines(host::Level::error).empty());
}

TEST(OlderSetScenes, TheDatagridEndsWith104DataRowsAfterOneFramesHundredWrites) {
  SceneState scene("datagrid");
  scene.frames(1100 / 16);
  EXPECT_EQ(scene.s.eval("#base.ui.list.my_grid.child[1].child[2].child[2].child"), "4");
  scene.frames(1000 / 16);
  EXPECT_EQ(scene.s.eval("#base.ui.list.my_grid.child[1].child[2].child[2].child"), "104");
  EXPECT_TRUE(scene.s.lines(host::Level::error).empty());
}

TEST(OlderSetScenes, TheTreesDataIsPrintedWhole155NodesBeforeTheControlAddsItsFields) {
  SceneState scene("tree");
  std::string printed;
  for (const auto& line : scene.s.logs.lines()) {
    if (line.printed && line.text.find("level: 0, index : 1") != std::string::npos) printed = line.text;
  }
  ASSERT_FALSE(printed.empty());
  int nodes = 0;
  for (std::size_t at = printed.find("level: "); at != std::string::npos; at = printed.find("level: ", at + 1)) ++nodes;
  EXPECT_EQ(nodes, 155);
  EXPECT_EQ(printed.find("expand"), std::string::npos);
}

TEST(OlderSetScenes, TheCombinedControlShowsItsTitleAndFourRowsOnce) {
  SceneState scene("combine_control");
  scene.frames(4);
  const std::string tree = scene.s.controls.dump_json();
  const auto count = [&](const std::string& part) {
    int n = 0;
    for (std::size_t at = tree.find(part); at != std::string::npos; at = tree.find(part, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(R"("text":"测试测试")"), 1);
  for (const char* cell : {R"("text":"列1")", R"("text":"列5")", R"("text":"1")", R"("text":"20")"}) {
    EXPECT_EQ(count(cell), 1) << cell;
  }
  EXPECT_TRUE(scene.s.lines(host::Level::error).empty());
}

TEST(OlderSetScenes, TheOlderButtonLogsEachClick) {
  SceneState scene("jy_button");
  scene.frames(2);
  const std::string id = scene.s.eval("base.ui.list.btn.id");
  for (int i = 0; i < 2; ++i) scene.s.state->callback("ui_events", "on_click", id, 0, 1, 1);
  EXPECT_EQ(scene.count("我被点击了!"), 2);
}

TEST(AnimationScenes, SizeAnimationIs800By800At2000MsAnd500By500At4000Ms) {
  SceneState scene("size_animation");
  const std::string id = scene.s.eval("base.ui.list.p.id");
  scene.frames(2010 / 16);
  auto rect = scene.s.controls.rect(id);
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->width, 800);
  EXPECT_EQ(rect->height, 800);
  scene.frames(2000 / 16);
  rect = scene.s.controls.rect(id);
  EXPECT_EQ(rect->width, 500);
}

TEST(AnimationScenes, TestZuWrites24FacingsEvery10Ms) {
  SceneState scene("test_zu");
  scene.frames(1);
  scene.s.controls.clear_record();
  scene.frames(5, 10);  // five ticks of 10 ms
  int facings = 0;
  for (const auto& write : scene.s.controls.writes()) facings += write.property == "model";
  EXPECT_EQ(facings, 5 * 24);
}

}  // namespace

namespace {

// The picture scenes against a loopback picture host that counts the
// requests of each path.
struct PictureHost {
  testing_support::LoopbackServer server;
  std::mutex mutex;
  std::map<std::string, int> hits;
  PictureHost() {
    server.routes().Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
      {
        std::lock_guard lock(mutex);
        ++hits[request.path];
      }
      response.set_content("picture", "image/png");
    });
    server.start();
  }
  std::map<std::string, int> counts() {
    std::lock_guard lock(mutex);
    return hits;
  }
};

TEST(PictureScenes, EachAddressIsDownloadedOnceAndTheElementsShowTheCopies) {
  PictureHost pictures;
  testing_support::TempRoot root;
  SceneState scene("image_cache", testing_support::Setup{.args = {{"picture_host", pictures.server.url("")}},
                                                          .root = root.path,
                                                          .more_roots = {runner::scripts_dir()}});
  for (int i = 0; i < 2500 / 16; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    scene.frames(1);
  }
  const std::map<std::string, int> once = {{"/avatar/1/132", 1}, {"/avatar/2/132", 1}, {"/avatar/3/132", 1}};
  EXPECT_EQ(pictures.counts(), once);
  // Pictures 3, 2, 1, 1, each from the cache folder.
  std::vector<std::string> shown;
  for (const auto& id : scene.s.controls.find(scene.s.eval("base.ui.list.list.id"))->children) {
    const auto* image = scene.s.controls.property(id, "image");
    shown.push_back(image ? std::get<std::string>(*image) : "");
  }
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[2], shown[3]);
  EXPECT_NE(shown[0], shown[2]);
  EXPECT_EQ(shown[0].find("http"), std::string::npos) << shown[0];
  EXPECT_TRUE(scene.s.lines(host::Level::error).empty());
}

TEST(PictureScenes, TheNpotPictureIsFetchedFromTheSetting) {
  PictureHost pictures;
  testing_support::TempRoot root;
  SceneState scene("npot_texture", testing_support::Setup{.args = {{"picture_host", pictures.server.url("")}},
                                                           .root = root.path,
                                                           .more_roots = {runner::scripts_dir()}});
  for (int i = 0; i < 200 && pictures.counts().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    scene.frames(1);
  }
  EXPECT_EQ(pictures.counts(), (std::map<std::string, int>{{"/npot/300x200.png", 1}}));
}

}  // namespace
