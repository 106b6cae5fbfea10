// The runner driven from outside: timed input from a file, delivered as
// the host delivers it, the stand-in host's settings from a JSON file, and
// control dumps at chosen frames.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "runner/run.hpp"
#include "temp_root.hpp"

namespace {

using testing_support::read_file;
using testing_support::TempRoot;

// Each test writes a script, and where needed an input and a settings file, into a temporary
// folder and runs the whole command line in this process through DrivenRun::run. That call hands
// back an Outcome with the exit status and the two captured streams, and the tests look for text
// in those or in control dumps written to the same folder. Everything runs on the frame clock, so
// the expected values follow from frame numbers, frame lengths and layout sizes. The DrivenRun
// must outlive the checks that read dumps, since its member holds the folder's path.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs map.lua of the folder with the given files written beside it and
// the arguments (paths relative to the folder are taken from it).
struct DrivenRun {
  // A member rather than a local of run, so a test can build a dump path from it before the run
  // and read the dump after it.
  TempRoot folder;

  // Gives the command its arguments in a fixed order: root, input, settings, the test's own, then
  // the script path. A second call on the same object writes map.lua again in the same folder, as
  // the package test does.
  Outcome run(const std::string& map, std::vector<std::string> args,
              const std::string& input = "", const std::string& host = "") {
    folder.write("map.lua", map);
    // The runner's file root is a subfolder, which keeps the script, input and settings files
    // outside it.
    std::vector<std::string> all = {"--root", (folder.path / "root").string()};
    // Empty text means the option is left out, so this helper cannot pass an empty input file; the
    // same holds for the settings below.
    if (!input.empty()) {
      folder.write("input.txt", input);
      all.insert(all.end(), {"--input", (folder.path / "input.txt").string()});
    }
    if (!host.empty()) {
      folder.write("host.json", host);
      all.insert(all.end(), {"--host", (folder.path / "host.json").string()});
    }
    // The script path follows these directly, so args must end with a complete option and value; a
    // trailing option without its value would be followed by the path.
    all.insert(all.end(), args.begin(), args.end());
    all.push_back((folder.path / "map.lua").string());
    std::ostringstream out, err;
    // The streams are captured apart, so a test can check the order of lines within one of them
    // but not between the two.
    const int status = runner::command(all, out, err);
    return {status, out.str(), err.str()};
  }
};

// A plain substring search: it also matches inside longer words, and an empty part is found in any
// text.
bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Two overlapping panels, the later one on top, each printing its clicks.
constexpr const char* kPanels = R"(
  local ui = base.ui
  local function box(id, x, y, size)
    return ui.panel({id = id, layout = {width = size, height = size, position = {x, y}},
                     event = {on_click = function() print('clicked ' .. id) end}})
  end
  ui.create(box('under', 0, 0, 200))
  ui.create(box('top', 50, 50, 100))
  game_events.on_ui_tick(16)
)";

TEST(DrivenRun, AClickReachesTheTopmostControlTakingInput) {
  DrivenRun r;
  const auto got = r.run(kPanels, {"--frames", "2"},
                         "# a comment, then a blank line\n"
                         "\n"
                         "1 click 60 60\n"
                         "1 click 10 10\n"
                         "2 click 900 600\n");
  ASSERT_EQ(got.status, 0) << got.err;
  // Both lines are in one search text, so this also checks their order and that nothing was
  // printed between them.
  EXPECT_TRUE(has(got.out, "clicked top\nclicked under\n")) << got.out;
  EXPECT_TRUE(has(got.out, "[debug] input line 5: (900, 600) hits no control")) << got.out;
}

// The slider starts at x 100 and is 500 wide with a range of 0 to 100. Pressing at 150 gives (150
// - 100) / 500 = 0.1, so value 10, and moving to 350 gives 250 / 500 = 0.5, so value 50. Input and
// first dump both name frame 1, and that dump is expected to show the fill still at 0; the dump at
// frame 2 shows 0.5.
TEST(DrivenRun, ADragMovesTheSlidersFillBetweenTwoDumps) {
  DrivenRun r;
  const auto got = r.run(R"(
      local Slider = require 'components.basic.slider'
      base.ui.create(Slider({layout = {width = 500, height = 10, position = {100, 100}},
                             range = {0, 100}, step = 1,
                             on_change = function(v) print('value ' .. v) end}))
      game_events.on_ui_tick(16)
    )",
                         {"--frames", "2", "--dump-controls", (r.folder.path / "tree.json").string(),
                          "--dump-at", "1", "--dump-at", "2"},
                         "1 down 150 105\n1 move 350 105\n1 up 350 105\n");
  ASSERT_EQ(got.status, 0) << got.err;
  EXPECT_TRUE(has(got.out, "value 10.0\nvalue 50.0\n")) << got.out;
  // A dump taken at a chosen frame carries the frame number before the extension, so tree.json
  // becomes tree.1.json.
  const std::string before = read_file(r.folder.path / "tree.1.json");
  const std::string after = read_file(r.folder.path / "tree.2.json");
  // This piece, a width and the piece below are joined into one search text. It therefore depends
  // on the dump's key order and on its having no spaces; a new layout key sorted between these
  // would break the match.
  const std::string fill = R"("layout":{"grow_height":0.8,"grow_width":)";
  const std::string named = R"("mask_image":"image/basic/radius_16.png","name":"slider_fill")";
  EXPECT_TRUE(has(before, fill + R"(0,"margin":2},)" + named)) << "dumped before the drag";
  EXPECT_TRUE(has(after, fill + R"(0.5,"margin":2},)" + named));
  // With --dump-at given, only the chosen frames are dumped and the plain file name stays unused.
  EXPECT_FALSE(std::filesystem::exists(r.folder.path / "tree.json")) << "no dump at exit";
}

// Text typed at frame 0 has no focused control to go to and is only reported. The click at (10,
// 10) falls inside the 100 by 30 field and focuses it for the typing that follows. The wait of 40
// ms ends in the third frame of 16 ms, at 48 ms, after the input of frame 2, so it reads the final
// text.
TEST(DrivenRun, TypingFillsTheFocusedInput) {
  DrivenRun r;
  const auto got = r.run(R"(
      field = base.ui.create(base.ui.input({id = 'field',
          layout = {width = 100, height = 30, position = {0, 0}},
          event = {on_input = function(text, enter) print('typed ' .. text .. ' ' .. tostring(enter)) end}}))
      game_events.on_ui_tick(16)
      base.wait(40, function() print('field holds ' .. field.text) end)
    )",
                         {"--frames", "4"},
                         "0 type lost\n"
                         "1 click 10 10\n"
                         "1 type hello world\n"
                         "2 enter again\n");
  ASSERT_EQ(got.status, 0) << got.err;
  EXPECT_TRUE(has(got.out, "[debug] input line 1: no control has the focus")) << got.out;
  // The field ends as 'again', not 'hello worldagain': each typed text replaces what the field
  // held. The flag is true only for the enter event.
  EXPECT_TRUE(has(got.out, "typed hello world false\ntyped again true\nfield holds again\n")) << got.out;
}

// With frames of 16 ms, 40 ms is first reached by the third frame, at 48 ms, so both timed lines
// arrive together with those marked 3. The counter already reads 3 then, which means a frame's
// input is delivered after that frame's on_post_update. F5 reaches the game event before the
// shortcut, and 'Num 0' shows that a key name may contain a space.
TEST(DrivenRun, KeysReachTheGameEventsAndTheShortcutTableWheelToo) {
  DrivenRun r;
  const auto got = r.run(R"(
      frames = 0
      game_events.on_post_update = function() frames = frames + 1 end
      base.game:event('按键-按下', function(_, key) print('down ' .. key .. ' after ' .. frames) end)
      base.game:event('按键-松开', function(_, key) print('up ' .. key) end)
      base.game:event('滚轮-移动', function(_, delta) print('wheel ' .. delta) end)
      base.shortcut:register('F5', function() print('shortcut F5') end)
    )",
                         {"--frames", "4"},
                         "40ms key_down F5\n"
                         "40ms key_up F5\n"
                         "3 key_down 1\n"
                         "3 key_down Num 0\n"
                         "3 wheel -120\n"
                         "9 key_down Escape\n");
  ASSERT_EQ(got.status, 0) << got.err;
  EXPECT_TRUE(has(got.out,
                  "down F5 after 3\nshortcut F5\nup F5\ndown 1 after 3\ndown Num 0 after 3\nwheel -120.0\n"))
      << "a time waits for the frame that reaches it; framework key names travel as the host's\n"
      << got.out;
  // The run has 4 frames, so the line for frame 9 is never delivered; it is expected as a warning,
  // with the status still 0.
  EXPECT_TRUE(has(got.out, "[warn] input line 6 was not reached: the run ended after 4 frame(s)"));
}

// A panel without a position is centred, so its corner shows the screen size: (800 - 10) / 2 = 395
// and (600 - 10) / 2 = 295. No frames are asked for; the script's own on_ui_tick call comes before
// the dump at exit.
TEST(DrivenRun, TheScreenSettingSizesTheTree) {
  DrivenRun r;
  const auto got = r.run(
      "base.ui.create(base.ui.panel({id = 'only', layout = {width = 10, height = 10}}))\n"
      "game_events.on_ui_tick(16)\n",
      {"--dump-controls", (r.folder.path / "tree.json").string()}, "",
      R"({"screen": {"width": 800, "height": 600}})");
  ASSERT_EQ(got.status, 0) << got.err;
  const std::string tree = read_file(r.folder.path / "tree.json");
  EXPECT_TRUE(has(tree, R"("rect":{"x":395,"y":295,"width":10,"height":10})")) << tree;
}

// Both expected numbers come from the first pair, [2400, 600]. The script reads entry 2 of the
// phone list, yet the height there is 600 and not the 720 of the second pair.
TEST(DrivenRun, TheScreenSettingListsTheDevicesResolutions) {
  DrivenRun r;
  const auto got = r.run(
      "local config = require 'Res/startup/application/settings/config'\n"
      "print('device ' .. config.SRC_RESOLUTION.width .. ' ' .. config.RESOLUTIONS_PHONE[2].height)\n",
      {"--kind", "game"}, "", R"({"screen": {"resolutions": [[2400, 600], [1280, 720]]}})");
  ASSERT_EQ(got.status, 0) << got.err;
  EXPECT_TRUE(has(got.out, "device 2400 600")) << got.out;
}

// A relative packages path is taken from the folder that holds host.json, here the test's own
// folder. Nothing was written at that place, so 0 packages are served and the run still ends with
// status 0.
TEST(DrivenRun, TheFolderSettingsNameTheAppFolderAndWhatThePackageServiceServes) {
  DrivenRun r;
  const auto got = r.run("", {}, "",
                         R"({"app_folder": "/srv/app/", "packages": "fixtures/Packages"})");
  ASSERT_EQ(got.status, 0) << got.err;
  EXPECT_TRUE(has(got.out, "app folder /srv/app/, 0 package(s) served from " +
                               (r.folder.path / "fixtures/Packages").string()))
      << got.out;

  TempRoot copy;
  std::filesystem::copy(TEST_FIXTURES_DIR "/Packages", copy.path / "served",
                        std::filesystem::copy_options::recursive);
  // An absolute path is used as it stands. It is pasted into the JSON text without escaping, so
  // the temporary path must not contain quotes or backslashes.
  const auto served = r.run("", {}, "", R"({"packages": ")" + (copy.path / "served").string() + "\"}");
  EXPECT_TRUE(has(served.out, "3 package(s) served from " + (copy.path / "served").string()))
      << served.out;
}

// Login codes are used up in turn: the first login gets 1004 and the second, with the list empty,
// gets 0. The connect at time 0 meets the entry at 0 ms and fails with error 3; the one at 100 ms
// meets the entry at 50 ms, whose error 0 means connected. The drop at 200 ms and the remote login
// at 300 ms show up at steps 20 and 30, all within the 400 ms that 40 frames cover.
TEST(DrivenRun, TheLobbySettingsAnswerLoginsEntranceAndRejoinOnTheClock) {
  DrivenRun r;
  // Frames of 10 ms: the timer step counts them.
  const auto got = r.run(R"(
      lobby = require 'base.lobby'
      for _, name in ipairs({'登录', '连接错误', '已连接', '断开连接', '异地登录'}) do
        lobby.register_event(name, function(code)
          print(('%s %s at step %d'):format(name, tostring(code), base.clock() // 1))
        end)
      end
      lobby.guest_login()
      lobby.connect_entrance()
      base.wait(100, function() lobby.guest_login() lobby.connect_entrance() end)
      lobby.can_reconnect(function(code, can, record) print('rejoin', code, can, record) end)
    )",
                         {"--frames", "40", "--frame-ms", "10"}, "",
                         R"({"lobby": {
        "login_codes": [1004],
        "entrance": [{"at_ms": 50, "error": 0}, {"at_ms": 0, "error": 3, "message": "refused"},
                     {"at_ms": 200, "drop": true}],
        "rejoin": {"can": true, "record": "room-7"},
        "remote_login_ms": 300}})");
  ASSERT_EQ(got.status, 0) << got.err;
  // Each line is searched for on its own, so their order is not checked; the step numbers carry
  // the timing. The tabs in the rejoin line come from print, which puts one between its arguments.
  for (const char* line : {"登录 1004 at step 0", "连接错误 3 at step 0", "rejoin\t0\ttrue\troom-7",
                           "登录 0 at step 10", "已连接 nil at step 10", "断开连接 nil at step 20",
                           "异地登录 nil at step 30"}) {
    EXPECT_TRUE(has(got.out, line)) << line << '\n' << got.out;
  }
}

// Starting 'app' turns the screen to 1080 by 2340, while 'arena' keeps 1280 by 720 and reports no
// change. The switch needs both the setting and the platform: Android without the setting has
// none, and neither has Windows with it.
TEST(DrivenRun, TheAppDataAndAnOrientationSwitchThatTurnsTheScreenForReal) {
  const struct {
    const char* host;
    const char* platform;
    std::vector<const char*> lines;  // in the output, in order
  } cases[] = {
      {R"({"orientation_switch": true, "app_data": {"lobby_to_start_game_name": "app", "n": 2}})",
       "Android",
       {"TO_START_GAME_MAP: app", "orientation changed. wait for resolution change to go.",
        "resolution: 1080, 2340"}},
      {R"({"orientation_switch": true, "app_data": {"lobby_to_start_game_name": "arena"}})", "Android",
       {"TO_START_GAME_MAP: arena", "orientation not change", "resolution: 1280, 720"}},
      {R"({"app_data": {"lobby_to_start_game_name": "arena"}})", "Android",
       {"TO_START_GAME_MAP: arena", "no orientation switch on this host"}},
      {R"({"orientation_switch": true})", "Windows", {"no orientation switch on this host"}},
  };
  for (const auto& c : cases) {
    DrivenRun r;
    const auto got = r.run("", {"--kind", "app", "--platform", c.platform, "--frames", "2"}, "", c.host);
    size_t at = 0;
    for (const char* line : c.lines) {
      // The next search starts at this match, which enforces the order. If a line is missing, the
      // position becomes npos and the remaining lines of the case fail as well.
      at = got.out.find(line, at);
      EXPECT_NE(at, std::string::npos) << c.host << ": " << line << '\n' << got.out;
    }
  }
}

// Every refusal ends the run with status 2 before anything runs, naming the
// line or the key.
TEST(DrivenRun, BadInputLinesAndHostSettingsAreRefused) {
  // Each case fills just one of input, host and args, so the refusal can have only one source.
  // Line numbers count from 1 and include comment lines, while indices in key paths count from 0:
  // in [0, "x"] the bad element is login_codes[1].
  const struct {
    const char* input;
    const char* host;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"1 click 10 10\n2 jump 1 1\n", "", {}, "input.txt: line 2: unknown event: jump"},
      {"# fine\nsoon click 1 1\n", "", {}, "line 2: bad frame number or time: soon"},
      {"-5ms move 1 1\n", "", {}, "line 1: bad time: -5ms"},
      {"1 click 10\n", "", {}, "line 1: click takes 2 to 3 numbers"},
      {"1 move 1e9 1\n", "", {}, "line 1: bad position: 1e9 1"},
      {"1 wheel nan\n", "", {}, "line 1: bad wheel delta: nan"},
      {"1 key_down\n", "", {}, "line 1: key_down needs a key name"},
      {"1 click 1 1 99\n", "", {}, "line 1: bad button: 99"},
      {"", R"({"screen": {"width": 800, "depth": 3}})", {}, "unknown key 'screen.depth'"},
      {"", R"({"lobby": {"login_codes": [0, "x"]}})", {}, "'lobby.login_codes[1]' must be a number"},
      {"", R"({"screen": {"width": "wide"}})", {}, "'screen.width' must be a number"},
      {"", R"({"screen": {"height": 0}})", {}, "'screen.height' must lie between 1 and 100000"},
      {"", R"({"screen": {"resolutions": []}})", {}, "'screen.resolutions' must name at least one size"},
      {"", R"({"screen": {"resolutions": [[1920, 1080], [800]]}})", {},
       "'screen.resolutions[1]' must be a width and a height"},
      {"", R"({"screen": {"resolutions": [[1920, 1e9]]}})", {},
       "'screen.resolutions[0][1]' must lie between 1 and 100000"},
      {"", R"({"lobby": {"entrance": [{"at_ms": 5}]}})", {}, "'lobby.entrance[0]' must be a drop or an error"},
      {"", R"({"colour": 1})", {}, "unknown key 'colour'"},
      {"", R"({"orientation_switch": "yes"})", {}, "'orientation_switch' must be true or false"},
      {"", R"({"app_data": {"list": [1]}})", {}, "'app_data.list' must be a text, a number, true or false"},
      {"", R"({"file_workers": 0})", {}, "'file_workers' must lie between 1 and 64"},
      {"", R"({"file_workers": 1.5})", {}, "'file_workers' must be a whole number"},
      {"", R"([1, 2])", {}, "the settings' must be an object"},
      {"", "{\"screen\": ", {}, "host.json: not a JSON text"},
      {"", "", {"--dump-at", "1", "--frames", "2"}, "--dump-at needs --dump-controls FILE"},
      {"", "", {"--dump-controls", "t.json", "--dump-at", "3", "--frames", "2"},
       "dump frame 3 is past the last frame (2)"},
  };
  for (const auto& c : cases) {
    DrivenRun r;
    const auto got = r.run("print('ran')", c.args, c.input, c.host);
    EXPECT_EQ(got.status, 2) << c.message << '\n' << got.err;
    EXPECT_TRUE(has(got.err, c.message)) << c.message << '\n' << got.err;
    // The script would print 'ran' as its first act, so its absence shows the refusal came before
    // the script started.
    EXPECT_FALSE(has(got.out, "ran")) << c.message;
  }
}

}  // namespace
