// The control-tree feature scenes: each runs in a fresh state for a few
// hundred frames without an error line and leaves its controls in the
// dump; beside that, the scenes whose numbers change over time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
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

// Each scene gets its own run, so timers or controls of one cannot reach the next. The frame count
// sets how much scene time passes at 16 ms a frame: 400 frames are 6400 ms, 10 frames only 160 ms.
// The fragment must match the dump's JSON character for character, including the lack of spaces
// after colons.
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
      {"custom_control", 200, "自定义20-5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    const SceneRun run = run_scene(c.scene, c.frames);
    // Only the last 3000 characters of output go into the message. The size test comes first
    // because the subtraction is unsigned and would wrap on shorter output.
    EXPECT_EQ(run.status, 0) << run.err << run.out.substr(run.out.size() > 3000 ? run.out.size() - 3000 : 0);
    EXPECT_FALSE(has(run.out, "[error]"));
    EXPECT_TRUE(has(run.tree, c.in_tree)) << run.tree.substr(0, 3000);
  }
}

// The first control of `type` under the root, breadth first.
std::string first_of_type(SceneState& scene, const std::string& type) {
  // The list is both queue and record of visited ids. It grows while it is walked, so the loop
  // uses an index: an insertion may reallocate the vector and invalidate iterators.
  std::vector<std::string> pending = {"main"};
  for (std::size_t i = 0; i < pending.size(); ++i) {
    const auto* node = scene.s.controls.find(pending[i]);
    // An id without a control is passed over. If no control matches, the result is an empty
    // string.
    if (node == nullptr) continue;
    if (node->type == type) return pending[i];
    pending.insert(pending.end(), node->children.begin(), node->children.end());
  }
  return "";
}

// The children of the control `create` gave under `name`.
std::size_t children_of(SceneState& scene, const std::string& name) {
  // The name is resolved on the Lua side and the children are counted at the host, so the number
  // is what the host really holds. A control that is not found counts as 0, the same as an empty
  // one.
  const auto* node = scene.s.controls.find(scene.s.eval("base.ui.list['" + name + "'].id"));
  return node == nullptr ? 0 : node->children.size();
}

// The times are milliseconds from the scene's load. For "array", one frame in the constructor and
// two here make 48 ms, 9 more reach 192, past the emptying at 150, and 8 more reach 320, past the
// refill at 250. The second scene is read at 3040 and 5072 ms in the same way, and comes back with
// 10 children where it began with 5.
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
    // The two extra frames make up for what the integer divisions drop, so the clock is surely
    // past the refill.
    scene.frames((c.full_ms - c.empty_ms) / 16 + 2);
    EXPECT_EQ(children_of(scene, c.name), c.again);
    // This scene nests one array in another, so each rebuilt row must have its own ten children
    // again.
    if (std::string(c.scene) == "array") {
      const auto* rows = scene.s.controls.find(scene.s.eval("base.ui.list.array.id"));
      for (const auto& row : rows->children) EXPECT_EQ(scene.s.controls.find(row)->children.size(), 10u);
    }
  }
}

TEST(TreeScenes, BindsHandlersGoWithTheirElements) {
  SceneState scene("bind");
  // 68 frames and the constructor's one make 1104 ms, by which time five of the ten elements are
  // gone.
  scene.frames(1100 / 16);
  const auto* list = scene.s.controls.find(scene.s.eval("base.ui.list.panel.id"));
  ASSERT_EQ(list->children.size(), 5u);
  const std::string third = *std::next(list->children.begin(), 2);
  // The event is handed straight to the state, without pointer input, so the test needs no
  // position for the element. The third element must still answer with its own number.
  scene.s.state->callback("ui_events", "on_drag", third);
  EXPECT_EQ(scene.count("3 is draged"), 1);
  // The framework's own child list must shrink together with the host's.
  EXPECT_EQ(scene.s.eval("#base.ui.list.panel.child"), "5");
}

TEST(TreeScenes, BindsHandlersSixToTenGoWithTheirElements) {
  SceneState scene("bind");
  const auto* list = scene.s.controls.find(scene.s.eval("base.ui.list.panel.id"));
  ASSERT_EQ(list->children.size(), 10u);
  // The ids are copied while all ten elements exist, since the host's list no longer has the last
  // five after the wait.
  const std::vector<std::string> elements(list->children.begin(), list->children.end());
  // Index 7 is the eighth element. This drag shows that its handler works before the removal, so
  // the later silence means something.
  scene.s.state->callback("ui_events", "on_drag", elements[7]);
  EXPECT_EQ(scene.count("8 is draged"), 1);
  scene.frames(1100 / 16);
  for (int i = 6; i <= 10; ++i) {
    SCOPED_TRACE(i);
    const std::string& gone = elements[static_cast<std::size_t>(i - 1)];
    EXPECT_EQ(scene.s.controls.find(gone), nullptr);
    // An event that arrives late for a removed control must reach no handler. The count for 8
    // therefore stays at 1 from the earlier drag, and the others stay at 0.
    scene.s.state->callback("ui_events", "on_drag", gone);
    EXPECT_EQ(scene.count(std::to_string(i) + " is draged"), i == 8 ? 1 : 0);
  }
  EXPECT_TRUE(scene.s.lines(host::Level::error).empty());
}

// A hold of 10 frames, 160 ms, must count as a click, and one of 37 frames, 592 ms, as a long
// click. The steps share one scene, so each gesture has to be released before the next press.
TEST(TreeScenes, LongClickPrintsForAShortClickAHeldPanelAHeldLabelAndADrag) {
  SceneState scene("long_click");
  scene.frames(1);
  const auto panel = scene.s.controls.rect(scene.s.eval("base.ui.list.panel.id"));
  const auto label = scene.s.controls.rect(scene.s.eval("base.ui.list.panel.child[1].id"));
  ASSERT_TRUE(panel && label);
  // Two pixels inside the panel's lower right corner, to stay clear of the label. The assertion on
  // the target below confirms that the panel itself is hit there.
  const int px = static_cast<int>(panel->x + panel->width) - 2, py = static_cast<int>(panel->y + panel->height) - 2;
  const int lx = static_cast<int>(label->x + label->width / 2), ly = static_cast<int>(label->y + label->height / 2);
  ASSERT_EQ(scene.input.target_at(px, py), scene.s.eval("base.ui.list.panel.id"));
  // Returns the lines printed since the last call and empties the log, so each expectation sees
  // only its own step. Lines that were logged but not printed are dropped as well.
  const auto printed = [&] {
    std::vector<std::string> out;
    for (const auto& line : scene.s.logs.lines()) {
      if (line.printed) out.push_back(line.text);
    }
    scene.s.logs.clear();
    return out;
  };
  using Lines = std::vector<std::string>;
  // Throws away what the scene printed while loading.
  printed();
  scene.input.press(px, py);
  scene.frames(10);
  scene.input.release(px, py);
  EXPECT_EQ(printed(), (Lines{"panel on click"}));
  scene.input.press(px, py);
  scene.frames(600 / 16);
  EXPECT_EQ(printed(), (Lines{"panel long clicked"}));
  scene.input.release(px, py);
  // Letting go after a long click must not also count as a click.
  EXPECT_EQ(printed(), Lines{});
  // The panel under the label hears the press as well; the label's own lines:
  const auto label_lines = [&] {
    // Reading through the other helper empties the whole log, so the panel's lines are discarded
    // here and cannot turn up in a later step.
    Lines out;
    for (const auto& line : printed()) {
      if (line.starts_with("label")) out.push_back(line);
    }
    return out;
  };
  scene.input.press(lx, ly);
  scene.frames(600 / 16);
  EXPECT_EQ(label_lines(), (Lines{"label long clicked"}));
  scene.input.release(lx, ly);
  EXPECT_EQ(label_lines(), (Lines{"label long click release"}));
  scene.input.press(lx, ly);
  scene.frames(2);
  // Moving after two frames, well before the hold counts as long, turns the press into a drag with
  // neither a click nor a long click.
  scene.input.move(lx + 20, ly + 10);
  scene.input.release(lx + 20, ly + 10);
  EXPECT_EQ(label_lines(), (Lines{"label on drag"}));
  scene.input.press(lx, ly);
  scene.frames(600 / 16);
  EXPECT_EQ(label_lines(), (Lines{"label long clicked"}));
  scene.input.move(lx + 20, ly + 10);
  // Moving during a long click first ends it and then starts the drag, so the order of the two
  // lines matters.
  EXPECT_EQ(label_lines(), (Lines{"label long click release", "label on drag"}));
  scene.input.release(lx + 20, ly + 10);
}

// Each round is 63 frames, 1008 ms, so after round n the clock has just passed n seconds. Over 13
// rounds the surplus is 104 ms, plus 16 from the constructor, too little to slip in another write.
// Round 11 shows 1.2 and round 12 starts over at 0.0.
TEST(TreeScenes, ProgressWritesATenthASecondAndStartsOverPastOnePointTwo) {
  SceneState scene("progress");
  std::vector<std::string> shown;
  const std::string id = first_of_type(scene, "progress");
  for (int second = 1; second <= 13; ++second) {
    scene.frames(1000 / 16 + 1);
    const auto* value = scene.s.controls.property(id, "progress");
    // Rounding to one decimal hides the error that builds up when tenths are added as doubles.
    shown.push_back(value ? scene.s.eval("string.format('%.1f', " +
                                         std::to_string(std::get<double>(*value)) + ")") : "none");
  }
  const std::vector<std::string> expected = {"0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8",
                                             "0.9", "1.0", "1.1", "1.2", "0.0", "0.1"};
  EXPECT_EQ(shown, expected);
}

TEST(TreeScenes, PositionLogsBothRectanglesAtOneSecond) {
  SceneState scene("position");
  // 63 frames and the constructor's one reach 1024 ms, just past the moment the scene logs.
  scene.frames(1000 / 16 + 1);
  std::vector<std::string> alerts;
  for (const auto& line : scene.s.logs.lines()) {
    if (line.level == host::Level::alert) alerts.push_back(line.text);
  }
  ASSERT_EQ(alerts.size(), 2u);
  // Only the end of the line is compared, so whatever stands before the two numbers is left open.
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
  // 156 frames are 2496 ms, practically half of the 5000 ms.
  scene.frames(2500 / 16);
  const std::string prefix = "文本变化 ";
  const std::string halfway = text();
  // This has to stop the test on failure: std::stoi below throws if no number follows the prefix.
  // The prefix length is in bytes, which is also what substr counts, so the Chinese characters do
  // no harm.
  ASSERT_EQ(halfway.rfind(prefix, 0), 0u) << halfway;
  // ease_in: a quarter of the way at half the time.
  EXPECT_NEAR(std::stoi(halfway.substr(prefix.size())), 250, 10);
  // 162 more frames bring the total to 5088 ms, past the end of the animation.
  scene.frames(2600 / 16);
  EXPECT_EQ(text(), prefix + "999");
  EXPECT_TRUE(scene.s.lines(host::Level::error).empty());
}

TEST(OlderSetScenes, TheHandGoesFromSixCardsToFourFiveEightSevenAndThree) {
  SceneState scene("card_in_hand");
  std::vector<std::string> counts;
  for (int step = 0; step <= 5; ++step) {
    // Step 0 reads the hand as loaded. Each later step waits 1008 ms, so the reading falls just
    // after the next change.
    if (step > 0) scene.frames(1000 / 16 + 1);
    counts.push_back(scene.s.eval("#base.ui.list._card_in_hand.child[1].child"));
  }
  EXPECT_EQ(counts, (std::vector<std::string>{"6", "4", "5", "8", "7", "3"}));
  EXPECT_TRUE(scene.s.lines(host::Level::error).empty());
}

TEST(OlderSetScenes, TheHandKeepsTheThreeCardsLastAtFiveToSeven) {
  SceneState scene("card_in_hand");
  // The cards from left to right.
  const auto in_place = [&] {
    const auto* hand = scene.s.controls.find(scene.s.eval("base.ui.list._card_in_hand.child[1].id"));
    std::vector<std::pair<double, std::string>> cards;
    // Pairs sort by x first and by id only when two cards share an x, so the order is the one seen
    // on screen and not the order of the child list.
    for (const auto& card : hand->children) cards.emplace_back(scene.s.controls.rect(card)->x, card);
    std::sort(cards.begin(), cards.end());
    std::vector<std::string> ids;
    for (const auto& card : cards) ids.push_back(card.second);
    return ids;
  };
  // 254 frames and the constructor's one reach 4080 ms, when the hand has seven cards.
  scene.frames(4000 / 16 + 4);
  const auto seven = in_place();
  ASSERT_EQ(seven.size(), 7u);
  std::set<double> places;
  for (const auto& card : seven) places.insert(scene.s.controls.rect(card)->x);
  // Seven different positions are needed for "left to right" to be a definite order. With two
  // cards on one spot the ids would decide it.
  ASSERT_EQ(places.size(), 7u);
  scene.frames(1000 / 16 + 1);
  // Comparing ids shows that the last three controls themselves stay, rather than three new ones
  // being made, and that they keep their order.
  EXPECT_EQ(in_place(), (std::vector<std::string>{seven[4], seven[5], seven[6]}));
}

TEST(OlderSetScenes, TheDatagridEndsWith104DataRowsAfterOneFramesHundredWrites) {
  SceneState scene("datagrid");
  // The first reading is at 1104 ms, the second at 2096 ms. Between them the 4 rows grow by 100.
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
    // If several printed lines match, the last one is kept.
    if (line.printed && line.text.find("level: 0, index : 1") != std::string::npos) printed = line.text;
  }
  ASSERT_FALSE(printed.empty());
  int nodes = 0;
  // Searching on from one character past each hit counts every occurrence and always moves
  // forward.
  for (std::size_t at = printed.find("level: "); at != std::string::npos; at = printed.find("level: ", at + 1)) ++nodes;
  EXPECT_EQ(nodes, 155);
  // The control adds this field to the data it is given, so its absence shows that the text was
  // printed from the untouched data.
  EXPECT_EQ(printed.find("expand"), std::string::npos);
}

TEST(OlderSetScenes, TheCombinedControlShowsItsTitleAndFourRowsOnce) {
  SceneState scene("combine_control");
  scene.frames(4);
  const std::string tree = scene.s.controls.dump_json();
  // The closing quote in each fragment matters: "1" with its quotes does not match "10" or "19",
  // so a count of 1 means exactly one such cell.
  const auto count = [&](const std::string& part) {
    int n = 0;
    for (std::size_t at = tree.find(part); at != std::string::npos; at = tree.find(part, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(R"("text":"测试测试")"), 1);
  // The first and last heading and the first and last cell stand for the whole table. Four rows of
  // five columns end at 20.
  for (const char* cell : {R"("text":"列1")", R"("text":"列5")", R"("text":"1")", R"("text":"20")"}) {
    EXPECT_EQ(count(cell), 1) << cell;
  }
  EXPECT_TRUE(scene.s.lines(host::Level::error).empty());
}

TEST(OlderSetScenes, TheOlderButtonLogsEachClick) {
  SceneState scene("jy_button");
  scene.frames(2);
  const std::string id = scene.s.eval("base.ui.list.btn.id");
  // No frame runs between or after the clicks, so the handler must log during the callback itself.
  for (int i = 0; i < 2; ++i) scene.s.state->callback("ui_events", "on_click", id, 0, 1, 1);
  EXPECT_EQ(scene.count("我被点击了!"), 2);
}

// Readings fall at 2016 and 4016 ms, just after each stage should have ended. That is why the
// sizes can be compared exactly.
TEST(AnimationScenes, SizeAnimationIs800By800At2000MsAnd500By500At4000Ms) {
  SceneState scene("size_animation");
  const std::string id = scene.s.eval("base.ui.list.p.id");
  scene.frames(2010 / 16);
  auto rect = scene.s.controls.rect(id);
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->width, 800);
  EXPECT_EQ(rect->height, 800);
  scene.frames(2000 / 16);
  // The rectangle is asked for again, since the first result describes the control before the
  // second stage.
  rect = scene.s.controls.rect(id);
  EXPECT_EQ(rect->width, 500);
}

TEST(AnimationScenes, TestZuWrites24FacingsEvery10Ms) {
  SceneState scene("test_zu");
  scene.frames(1);
  // Drops the writes made while the scene was built, leaving only those of the five frames to
  // count.
  scene.s.controls.clear_record();
  // Any span of 50 ms holds exactly five ticks of a 10 ms timer, whatever its phase, which gives 5
  // * 24 = 120 writes.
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
  // Guards the counts: the server handles requests on its own threads while the test reads from
  // another.
  std::mutex mutex;
  std::map<std::string, int> hits;
  PictureHost() {
    // The handler keeps a pointer to this object, so the object must stay in place as long as the
    // server runs. The mutex member already rules out copying and moving it.
    server.routes().Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
      {
        // The inner block releases the lock before the answer is written.
        std::lock_guard lock(mutex);
        ++hits[request.path];
      }
      response.set_content("picture", "image/png");
    });
    server.start();
  }
  // Returns a copy made under the lock, so the caller can compare it while requests still come in.
  std::map<std::string, int> counts() {
    std::lock_guard lock(mutex);
    return hits;
  }
};

TEST(PictureScenes, EachAddressIsDownloadedOnceAndTheElementsShowTheCopies) {
  PictureHost pictures;
  testing_support::TempRoot root;
  // The fresh root starts without cached pictures, so every first use needs a download. The server
  // and the folder are declared before the scene and thus outlive it.
  SceneState scene("image_cache", testing_support::Setup{.args = {{"picture_host", pictures.server.url("")}},
                                                          .root = root.path,
                                                          .more_roots = {runner::scripts_dir()}});
  for (int i = 0; i < 2500 / 16; ++i) {
    // Downloads take real time while frames advance only the scene's clock, so each frame comes
    // with a short real pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    scene.frames(1);
  }
  // Four elements use three addresses. The picture shown twice must add no second request.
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
  // The element must name the stored copy and not the address it came from.
  EXPECT_EQ(shown[0].find("http"), std::string::npos) << shown[0];
  EXPECT_TRUE(scene.s.lines(host::Level::error).empty());
}

TEST(PictureScenes, TheNpotPictureIsFetchedFromTheSetting) {
  PictureHost pictures;
  testing_support::TempRoot root;
  SceneState scene("npot_texture", testing_support::Setup{.args = {{"picture_host", pictures.server.url("")}},
                                                           .root = root.path,
                                                           .more_roots = {runner::scripts_dir()}});
  // Ends at the first request, or after 200 frames if none comes, in which case the comparison
  // below fails.
  for (int i = 0; i < 200 && pictures.counts().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    scene.frames(1);
  }
  EXPECT_EQ(pictures.counts(), (std::map<std::string, int>{{"/npot/300x200.png", 1}}));
}

}  // namespace

TEST(OlderSetScenes, TheCustomGridTakesPerIndexRowHeightsAndCellTexts) {
  SceneState scene("custom_control");
  // Lua path to the control whose children are the grid's rows. Both row and cell indices in it
  // start at 1.
  const std::string rows = "base.ui.list.panel.child[1].child[1]";
  scene.frames(1100 / 16);
  ASSERT_EQ(scene.s.eval("#" + rows + ".child"), "20");
  EXPECT_EQ(scene.s.eval("#" + rows + ".child[20].child"), "10");  // a cell and its label, five times
  scene.frames(1000 / 16);
  EXPECT_TRUE(scene.s.lines(host::Level::error).empty());
  // The first, one middle and the last row stand for all twenty. Row 7, for example, must have a
  // height of 0.1 + 0.05 * 7 = 0.45.
  for (int j : {1, 7, 20}) {
    SCOPED_TRACE(j);
    const std::string row = rows + ".child[" + std::to_string(j) + "]";
    // Both sides are formatted by Lua to two decimals, so differences in the last bits of the
    // doubles do not count.
    EXPECT_EQ(scene.s.eval("string.format('%.2f', " + row + ".layout.grow_height)"),
              scene.s.eval("string.format('%.2f', 0.1 + 0.05 * " + std::to_string(j) + ")"));
    for (int k : {1, 5}) {
      // Each column takes two places in a row, so column k has its text at 2k - 1: column 5 of row
      // 7 is child 9 and reads "7:5".
      EXPECT_EQ(scene.s.eval(row + ".child[" + std::to_string(2 * k - 1) + "].text"),
                std::to_string(j) + ":" + std::to_string(k));
    }
  }
  scene.frames(1000 / 16);
  // Child 4 is the second control of column 2's pair, which is why the text names 3-2.
  EXPECT_EQ(scene.s.eval(rows + ".child[3].child[4].text"), "自定义3-2");
  EXPECT_TRUE(scene.s.lines(host::Level::error).empty());
  // A whole-value write reaches the watcher, which ignores it; the name
  // stays an indexer, and a chain of indices is bounded.
  scene.s.run("base.ui.bind.panel.row_height = 3; base.ui.bind.panel.text[2][3] = 'again'");
  // Row 2, column 3 is child 2 * 3 - 1 = 5. No frame runs in between, so the write takes effect at
  // once.
  EXPECT_EQ(scene.s.eval(rows + ".child[2].child[5].text"), "again");
  // pcall returns false and the message, and select picks the message. The loop asks for 100
  // levels, far beyond the bound of 16, so the error has to come.
  EXPECT_EQ(scene.s.eval("select(2, pcall(function() local t = base.ui.bind.panel.text "
                         "for i = 1, 100 do t = t[i] end end)):match('nested deeper than %d+')"),
            "nested deeper than 16");
}

TEST(TreeScenes, ResolutionRelativeLabelsFollowEachResolution) {
  SceneState scene("r_size");
  const auto sizes = [&] {
    std::vector<std::string> out;
    for (int i = 1; i <= 3; ++i) {
      // The rectangles come from the host's layout, so the check covers the size as laid out and
      // not merely the property that was set.
      const auto rect = scene.s.controls.rect(scene.s.eval("base.ui.list.panel.child[" + std::to_string(i) + "].id"));
      out.push_back(rect ? std::to_string(static_cast<int>(rect->width)) + " x " +
                               std::to_string(static_cast<int>(rect->height))
                         : "none");
    }
    return out;
  };
  using Sizes = std::vector<std::string>;
  scene.frames(2);
  // The labels are a tenth of the width and one, two and three tenths of the height: 1280 gives
  // 128, and 720 gives 72, 144 and 216.
  EXPECT_EQ(sizes(), (Sizes{"128 x 72", "128 x 144", "128 x 216"}));  // the resolution at load, 1280 x 720
  scene.frames(3100 / 16);
  // Read at 3136 ms. The same fractions now fit 800 x 600.
  EXPECT_EQ(sizes(), (Sizes{"80 x 60", "80 x 120", "80 x 180"}));
  scene.frames(3000 / 16);
  // Read at 6128 ms, where they fit 1600 x 900.
  EXPECT_EQ(sizes(), (Sizes{"160 x 90", "160 x 180", "160 x 270"}));
  EXPECT_TRUE(scene.s.lines(host::Level::error).empty());
}

TEST(OlderSetScenes, TheSubclassedGridShowsItsCellsInItsOwnFont) {
  SceneState scene("inherit_control");
  scene.frames(1100 / 16);
  const std::string tree = scene.s.controls.dump_json();
  // The text is matched with its quotes, so only a cell reading exactly 13 is found.
  const std::size_t cell = tree.find(R"("text":"13")");
  ASSERT_NE(cell, std::string::npos);
  // Searching backwards from the text finds the start of the control that holds it, since a
  // control's object opens with its id.
  const std::size_t start = tree.rfind(R"({"id")", cell);
  // The first closing brace may belong to an object nested in the control, so 200 more characters
  // are taken to reach the properties after it.
  const std::string node = tree.substr(start, tree.find('}', cell) - start + 200);
  EXPECT_TRUE(has(node, R"("align":"left")")) << node;
  EXPECT_TRUE(has(node, R"("color":"#FF0000")")) << node;
  EXPECT_TRUE(scene.s.lines(host::Level::error).empty());
}
