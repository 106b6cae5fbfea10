// The settings record: read from the settings file, applied to the host at
// load, shown in the dialog, changed by the handlers and written by the
// close button only.
#include "startup/settings/model/settings_math.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <string>
#include <utility>
#include <vector>

#include "../app_state.hpp"
#include "temp_root.hpp"

namespace {

using host::AppBridge;
using testing_support::TempRoot;
using testing_support::TestState;

// Relative to the state's root. The tests write it through the temporary root and read it back
// through the state's own files.
constexpr const char* kFile = "User/setting.json";
// The picture an option shows while it is the chosen one; the others show 内容按钮1.png.
constexpr const char* kChosen = "image/设置界面/内容按钮2.png";

TEST(SettingsMath, TiersBarsAndViews) {
  using namespace startup::settings;
  const std::vector<double> tiers = {540, 720, 1080, 99999999999999.0};
  // The result is a zero-based index. 900 lies between 720 and 1080 and so marks index 1, while a
  // height equal to a tier marks that tier.
  EXPECT_EQ(marked_tier(tiers, 900), 1u) << "the highest tier below";
  EXPECT_EQ(marked_tier(tiers, 1080), 2u);
  EXPECT_EQ(marked_tier({540, 600, 1080}, 600), 1u);
  EXPECT_EQ(marked_tier(tiers, 500), std::nullopt) << "below every tier marks none";

  // Slices count from 1 and own their right edge: with four slices 0.25 is still slice 1 and 0.26
  // is slice 2. The left end 0 belongs to slice 1. Positions outside 0 to 1, and NaN, give no
  // slice.
  const struct {
    double x;
    std::optional<int> slice;
  } slices[] = {{0, 1}, {0.25, 1}, {0.26, 2}, {0.5, 2}, {0.9, 4}, {1, 4}, {-0.01, {}}, {1.01, {}}, {NAN, {}}};
  for (const auto& c : slices) EXPECT_EQ(slice_at(c.x, 4), c.slice) << c.x;
  // The middle of slice n of 4 is (n - 0.5) / 4, so slice 1 gives 0.125 and slice 4 gives 0.875.
  EXPECT_DOUBLE_EQ(slice_middle(1, 4), 0.125);
  EXPECT_DOUBLE_EQ(slice_middle(4, 4), 0.875);

  // The share is held to 0 to 1 and cut, not rounded, to hundredths: 0.456 gives 0.45. NaN counts
  // as 0.
  EXPECT_DOUBLE_EQ(notch_share(1.2), 1);
  EXPECT_DOUBLE_EQ(notch_share(0.456), 0.45);
  EXPECT_DOUBLE_EQ(notch_share(-3), 0);
  EXPECT_DOUBLE_EQ(notch_share(NAN), 0);
  // The position is cut to a whole percent, so 0.376 gives 37 and not 38, and anything past the
  // right end is 100.
  EXPECT_EQ(volume_at(0.376), 37);
  EXPECT_EQ(volume_at(7), 100);
  EXPECT_EQ(volume_at(NAN), 0);

  // The shorter side takes the tier's height and the other side keeps the proportion: 2340 / 1080
  // * 900 = 1950. A side of zero has no proportion, so there is no view.
  const auto wide = start_view(2340, 1080, 900);
  EXPECT_DOUBLE_EQ(wide->height, 900);
  EXPECT_DOUBLE_EQ(wide->width, 1950);
  const auto tall = start_view(1080, 2340, 720);
  EXPECT_DOUBLE_EQ(tall->width, 720) << "in portrait the tier is the width";
  EXPECT_EQ(start_view(0, 1080, 720), std::nullopt);
}

// The text without blanks, tabs and line ends.
std::string squeezed(std::string text) {
  // Lets the checks look for "key":value however the JSON is laid out. Blanks inside strings go
  // too, so an expected text must not contain any.
  std::erase_if(text, [](char c) { return c == ' ' || c == '\t' || c == '\n'; });
  return text;
}

// A startup state on `platform` whose files live in a temporary root.
struct Settings {
  // `write_file` is separate from `file` so that a test can tell an empty settings file from none
  // at all. The file is written before load() starts the state.
  explicit Settings(const char* platform, const std::string& file = "", bool write_file = false)
      : t([&] {
          auto setup = testing_support::app_setup(platform);
          setup.root = root.path;
          return setup;
        }()) {
    if (write_file) root.write(kFile, file);
  }

  // Kept apart from the constructor so that a test can first set up the host's resolutions, screen
  // size or absent calls. Requiring the module applies the record to the host at once, so changes
  // made after this miss that step.
  void load() {
    t.start_up();
    t.run("settings = require 'settings'\nbind = require 'settings.settings_ui'");
  }
  // A failed read gives a text of its own, so "never written" cannot be mistaken for an empty
  // file.
  std::string file() const {
    const auto read = t.files.read(kFile);
    return read.code == 0 ? read.content : "(missing)";
  }
  const std::vector<std::string>& calls() const { return t.stand_ins.app.calls(); }
  std::vector<std::string> broadcasts() const;
  // Looks for a part of the line only, such as the key's name, so the rest of the wording is free
  // to change.
  bool warned(const std::string& part) const {
    for (const auto& line : t.lines(host::Level::warn)) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  // Goes through tostring, so booleans, numbers and nil all compare as text; a key that was never
  // written reads as "nil".
  std::string bind(const std::string& key) { return t.eval("tostring(bind." + key + ")"); }

  // Must stay above `t`: members are built in the order they are declared, and the setup of `t`
  // reads root.path. It also means the folder is removed only after the state is gone.
  TempRoot root;
  TestState t;
};

std::vector<std::string> Settings::broadcasts() const {
  std::vector<std::string> out;
  for (const auto& text : t.stand_ins.app.broadcasts()) out.push_back(squeezed(text));
  return out;
}

// For calls whose place among the others does not matter; tests that care about order compare the
// whole list.
bool has_call(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Does not use load(), because that requires the dialog module itself and would build the very
// dialog whose absence is checked at the end.
TEST(SettingsModel, WithoutApplyingADisplayModeTheModuleIsInert) {
  Settings s("Windows");
  s.t.stand_ins.app.absent.insert(AppBridge::Call::apply_display_mode);
  s.t.start_up();
  s.t.run("settings = require 'settings'");
  EXPECT_NE(s.t.eval("type(settings)"), "table");
  EXPECT_TRUE(s.calls().empty());
  // The bind table may not exist at all, so it is tested before it is indexed.
  EXPECT_EQ(s.t.eval("tostring(base.ui.bind and base.ui.bind['设置'])"), "nil") << "no dialog";
}

TEST(SettingsModel, NoFileThenCloseWritesAnEmptyRecord) {
  Settings s("Windows");
  s.load();
  // The whole list is compared: with no file the defaults are still applied to the host, in this
  // order and with nothing besides.
  EXPECT_EQ(s.calls(), (std::vector<std::string>{"set_volume BackgroundMusic 100", "set_volume Effect 100",
                                                 "set_particle_level 0", "set_screen_size 2160 1200 window"}));
  EXPECT_EQ(s.file(), "(missing)");
  EXPECT_EQ(s.bind("show_basic_settings"), "true");
  EXPECT_EQ(s.bind("game_music_open_image"), kChosen);
  EXPECT_EQ(s.bind("frame_vsync_open_image"), kChosen);
  EXPECT_EQ(s.bind("resolution_window_image"), kChosen);
  EXPECT_EQ(s.bind("resolution_pos"), "0.5") << "2160 x 1200 is none of the offered sizes: not written";
  EXPECT_EQ(s.bind("music_progress"), "1");
  // Closing hides the dialog and writes the record. Nothing was changed, so no default reaches the
  // file and the empty table is saved as an empty array.
  s.t.run("bind.body_show = true; bind.on_close()");
  EXPECT_EQ(s.bind("body_show"), "false");
  EXPECT_EQ(squeezed(s.file()), "[]");
}

TEST(SettingsModel, UnknownKeysStayAndOnlyTheRecordsOwnKeysAreSaved) {
  Settings s("Windows", R"({"music_volume": 40, "skin": {"colour": "red"}})", true);
  s.load();
  // The music volume is the first call of the load, so the stored 40 must show there in place of
  // the default 100.
  EXPECT_EQ(s.calls().front(), "set_volume BackgroundMusic 40");
  EXPECT_EQ(s.bind("music_progress"), "0.4");
  // One handler changes one key. The saved file then holds that key and those it was read with,
  // including the unknown "skin", but no key that still has its default.
  s.t.run("bind.game_sound_close()\nbind.on_close()");
  const std::string saved = squeezed(s.file());
  EXPECT_NE(saved.find("\"music_volume\":40"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"colour\":\"red\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"sound_open\":false"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("sound_volume"), std::string::npos) << "defaults are never written: " << saved;
  EXPECT_EQ(saved.find("vsync"), std::string::npos) << saved;
}

TEST(SettingsModel, FullScreenIsStoredOnlyByTheCloseButton) {
  Settings s("Windows");
  s.load();
  s.t.run("bind.resolution_fullscreen()");
  // The host is asked at once, before anything is stored.
  EXPECT_TRUE(has_call(s.calls(), "set_screen_size 1920 1080 fullscreen"));
  // Full screen disables the control that picks a window size.
  EXPECT_EQ(s.bind("resolution_disable"), "true");
  // Hiding the dialog by its bind skips on_close, so the file must still be missing afterwards.
  s.t.run("bind.body_show = false");  // hidden another way
  EXPECT_EQ(s.file(), "(missing)");
  s.t.run("bind.on_close()");
  EXPECT_NE(squeezed(s.file()).find("\"fullscreen\":true"), std::string::npos) << s.file();

  // A second state with a root of its own starts from the text the first one saved, which proves
  // the round trip through the file.
  Settings again("Windows", s.file(), true);
  again.load();
  EXPECT_TRUE(has_call(again.calls(), "set_screen_size 1920 1080 fullscreen"));
  EXPECT_EQ(again.bind("resolution_fullscreen_image"), kChosen);
}

// The first five texts are not a record at all and fall back as a whole. In the others only the
// bad key falls back: with "resolution" being 5, the music volume of 20 beside it still reaches
// the host. Wrong type, too large a number and a fraction where a whole number is needed all count
// as bad.
TEST(SettingsModel, ABadFileReadsAsEmptyAndABadKeyAsItsDefaultWithAWarning) {
  const struct {
    const char* text;
    const char* warning;
    const char* first_call;
  } cases[] = {
      {"", "holds no JSON object", "set_volume BackgroundMusic 100"},
      {"{\"music_volume\":", "holds no JSON object", "set_volume BackgroundMusic 100"},
      {"42", "holds no JSON object", "set_volume BackgroundMusic 100"},
      {"\"text\"", "holds no JSON object", "set_volume BackgroundMusic 100"},
      {"null", "holds no JSON object", "set_volume BackgroundMusic 100"},
      {R"({"music_volume": "loud", "sound_volume": 30})", "music_volume", "set_volume BackgroundMusic 100"},
      {R"({"music_volume": 1e300})", "music_volume", "set_volume BackgroundMusic 100"},
      {R"({"resolution": 5, "music_volume": 20})", "resolution", "set_volume BackgroundMusic 20"},
      {R"({"resolution_height": 99999999999999})", "resolution_height", "set_volume BackgroundMusic 100"},
      {R"({"particle_lod_level": 1.5})", "particle_lod_level", "set_volume BackgroundMusic 100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Settings s("Windows", c.text, true);
    // The launcher's whole load, the settings inside it.
    testing_support::run_entry(s.t);
    EXPECT_TRUE(s.warned(c.warning));
    ASSERT_FALSE(s.calls().empty());
    EXPECT_TRUE(has_call(s.calls(), c.first_call));
    // Bad content is worth a warning but never an error.
    EXPECT_TRUE(s.t.lines(host::Level::error).empty());
    EXPECT_EQ(s.t.eval("type(PARTICLE_LOD_LEVEL)"), "table") << "the launcher went on past the settings";
  }
  // This is what the close button writes for an unchanged record, so it has to read back without a
  // warning.
  Settings array("Windows", "[]", true);
  array.load();
  EXPECT_TRUE(array.t.lines(host::Level::warn).empty()) << "an empty array is an empty record";
}

TEST(SettingsModel, AFailedWriteIsLogged) {
  Settings s("Windows");
  s.load();
  // Creating a file below User/setting.json makes that path a folder, so the write at close must
  // fail. It is done after the load, which therefore still saw no file.
  s.root.write("User/setting.json/inside", "a folder where the file goes");
  s.t.run("bind.on_close()");
  EXPECT_TRUE(s.warned("writing User/setting.json failed"));
}

TEST(SettingsModel, WindowCallsAHostLacksLogTheirLineAndTheStepGoesOn) {
  Settings s("Windows", R"({"fullscreen": true})", true);
  // Taken away before the load. The screen size call stays, which lets the step be followed to its
  // end.
  for (auto call : {AppBridge::Call::desktop_resolution, AppBridge::Call::raise_window,
                    AppBridge::Call::set_window_position}) {
    s.t.stand_ins.app.absent.insert(call);
  }
  s.load();
  s.t.stand_ins.app.fullscreen = true;
  s.t.run("bind.resolution_window()");
  // Only the lines about missing calls are kept. Their order is the order in which the handler
  // tries them: ask for the desktop size, raise the window, move it.
  std::vector<std::string> lines;
  for (const auto& line : s.t.lines(host::Level::info)) {
    if (line.starts_with("二进制不匹配")) lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"二进制不匹配，找不到接口\"get_desktop_resolution\"",
                                             "二进制不匹配，找不到接口\"raise_window\"",
                                             "二进制不匹配，找不到接口\"set_window_position\""}));
  // The file names no size, so going back to a window uses the default 2160 x 1200.
  EXPECT_TRUE(has_call(s.calls(), "set_screen_size 2160 1200 window"));
  EXPECT_EQ(s.bind("resolution_window_image"), kChosen);
}

// The file's values differ from the defaults, so each one leaves a trace in the host at load: the
// frame cap, the notch height and the logical view.
TEST(SettingsModel, APhoneAppliesItsTierAndNotchAtLoad) {
  Settings s("Android", R"({"resolution_height": 900, "liuhai_length": 90, "hight_frame": false})", true);
  s.t.stand_ins.app.resolutions = {{2340, 1080}};
  testing_support::screen_size(s.t, 2340, 1080);
  s.load();
  EXPECT_TRUE(has_call(s.calls(), "set_frame_cap 30"));
  EXPECT_TRUE(has_call(s.calls(), "set_bangs_height 90"));
  // Exactly one view is set during the load, already in the stored tier.
  ASSERT_EQ(s.t.stand_ins.screen.logic_views.size(), 1u);
  EXPECT_EQ(s.t.stand_ins.screen.logic_views[0].width, 1950) << "2340 / 1080 * 900";
  EXPECT_EQ(s.t.stand_ins.screen.logic_views[0].height, 900);
  // 900 matches no tier; 720 is the highest one below it, so that option is marked and the 1080
  // one is left alone.
  EXPECT_EQ(s.bind("resolution_standard_image"), kChosen) << "the highest tier below 900";
  EXPECT_EQ(s.bind("resolution_hight_image"), "image/设置界面/内容按钮1.png") << "not written";
  // The bar's position is the notch as a share of a fifth of the view's width: 90 / 390.
  EXPECT_EQ(s.t.eval("string.format('%.6f', bind.liuhai_pos)"), "0.230769") << "90 / (0.2 * 1950)";
  // The broadcast carries the screen's own size, 2340 x 1080, not the view's 1950 x 900.
  EXPECT_EQ(s.broadcasts(), (std::vector<std::string>{"[\"刘海-分辨率变化\",2340,1080]"}));

  // With no stored notch length the host's own 40 is the default. Nothing differs, so no change is
  // broadcast.
  Settings same("Android");
  same.t.stand_ins.screen.bangs = 40;
  same.load();
  EXPECT_TRUE(same.t.stand_ins.app.broadcasts().empty()) << "the default is the host's notch";
}

// Each handler: what the host was asked, the record's own values saved,
// and the binds written.
TEST(SettingsHandlers, EachActsOnTheHostTheRecordAndTheDialog) {
  // Choosing the option already in force, such as opening sound that is open, makes no call and
  // saves nothing. A drag outside the bar at 1.5 is likewise ignored, while the notch bar holds
  // 1.2 to its end at 1. With a view 2340 wide the notch reaches 0.2 * 2340 = 468, and 0.45 of
  // that is 210.6.
  const struct {
    const char* platform;
    const char* script;
    std::vector<std::string> calls;   // the host calls it made, in order
    // Looked for in the squeezed text, so they are written without blanks; "[]" stands for a
    // record that stayed empty.
    std::vector<std::string> saved;   // parts of the saved file
    // For the resolution bar the knob ends in the middle of the chosen slice: a drag to 0.25 lands
    // on 0.125.
    std::vector<std::pair<std::string, std::string>> binds;
  } cases[] = {
      {"Windows", "bind.on_resolution_adjustment(1, 0.25, 0.5)", {"set_screen_size 1920 1080 window"},
       {"\"height\":1080", "\"width\":1920"}, {{"resolution_pos", "0.125"}}},
      {"Windows", "bind.on_resolution_adjustment(1, 0.9, 0.5)", {"set_screen_size 1280 720 window"},
       {"\"width\":1280"}, {{"resolution_pos", "0.875"}}},
      {"Windows", "bind.on_resolution_adjustment(1, 1.5, 0.5)", {}, {"[]"}, {{"resolution_pos", "0.5"}}},
      {"Android", "bind.on_liuhai_adjustment(1, 1.2, 0)", {"set_bangs_height 468"}, {"\"liuhai_length\":468"},
       {{"liuhai_pos", "1"}}},
      {"Android", "bind.on_liuhai_adjustment(1, 0.456, 0)", {"set_bangs_height 210.6"},
       {"\"liuhai_length\":210.6"}, {{"liuhai_pos", "0.45"}}},
      {"Windows", "bind.on_music_adjustment(1, 0.376, 0)", {"set_volume BackgroundMusic 37"},
       {"\"music_volume\":37"}, {{"music_progress", "0.37"}}},
      {"Windows", "bind.game_music_close(); bind.on_music_adjustment(1, 0.5, 0); bind.game_music_open()",
       {"set_volume BackgroundMusic 0", "set_volume BackgroundMusic 100"}, {"\"music_open\":true"},
       {{"game_music_open_image", kChosen}, {"music_progress_disable", "false"}}},
      {"Windows", "bind.game_sound_close()", {"set_volume Effect 0"}, {"\"sound_open\":false"},
       {{"game_sound_close_image", kChosen}, {"sound_progress_disable", "true"}}},
      {"Windows", "bind.game_sound_open()", {}, {"[]"}, {}},
      {"Windows", "bind.particle_level_low()", {"set_particle_level 2"}, {"\"particle_lod_level\":2"},
       {{"particle_level_low_image", kChosen}, {"particle_level_hight_image", "image/设置界面/内容按钮1.png"}}},
      {"Android", "bind.frame_hight()", {"set_frame_cap 60"}, {"\"hight_frame\":true"},
       {{"frame_hight_image", kChosen}}},
      {"Windows", "bind.frame_vsync_close()", {"set_vsync off", "apply_display_mode"}, {"\"vsync\":false"},
       {{"frame_vsync_close_image", kChosen}}},
      {"Windows", "bind.frame_vsync_open()", {}, {"[]"}, {}},
      {"Windows", "bind.resolution_window()", {}, {"[]"}, {}},
      {"Android", "bind.resolution_super_hight()", {}, {"[]"},
       {{"resolution_super_hight_image", "image/设置界面/内容按钮1.png"}}},
      {"Android", "bind.resolution_hight()", {}, {"\"resolution_height\":1080"},
       {{"resolution_hight_image", kChosen}, {"resolution_standard_image", "image/设置界面/内容按钮1.png"}}},
      {"Windows", "bind.auto_merge_close(); bind.lock_store_refresh_open()", {},
       {"\"chess_auto_upgrade\":false", "\"lock_store_refresh\":true"},
       {{"auto_merge_close_image", kChosen}, {"lock_store_refresh_open_image", kChosen}}},
      {"Windows", "bind.on_sound_settings()", {}, {"[]"},
       {{"show_sound_settings", "true"}, {"show_basic_settings", "false"},
        {"sound_settings_image", "image/设置界面/左侧按钮2.png"}, {"basic_settings_image_word",
                                                                 "image/设置界面/字-基础设置2.png"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Settings s(c.platform);
    s.t.stand_ins.app.resolutions = {{2340, 1080}};
    testing_support::screen_size(s.t, 2340, 1080);
    s.load();
    // The load makes calls of its own; counting them first lets only the handler's calls be
    // compared.
    const size_t before = s.calls().size();
    s.t.run(c.script);
    const std::vector<std::string> made(s.calls().begin() + static_cast<long>(before), s.calls().end());
    EXPECT_EQ(made, c.calls);
    for (const auto& [key, value] : c.binds) EXPECT_EQ(s.bind(key), value) << key;
    // Comes after the bind checks, because the file does not exist until the close button writes
    // it.
    s.t.run("bind.on_close()");
    for (const auto& part : c.saved) EXPECT_NE(squeezed(s.file()).find(part), std::string::npos) << part << '\n' << s.file();
  }
}

TEST(SettingsHandlers, ATierAboveTheDeviceIsRefusedAndATierBelowIsCounted) {
  Settings s("Android");
  s.t.stand_ins.app.resolutions = {{1920, 1080}};
  testing_support::screen_size(s.t, 1920, 1080);
  s.load();
  // The device is 1080 high, so the top tier is out of reach. The answer is a confirm box on the
  // next frame, and the choice is not counted.
  s.t.run("bind.resolution_super_hight()");
  s.t.driver->frame(16);
  EXPECT_EQ(s.t.eval("tostring(require('Res/script/common/base/confirm').is_show())"), "true");
  EXPECT_TRUE(s.t.stand_ins.statistics.of("phone_resolution").empty());
  // Views set by the load are left out, so the handler must add exactly one.
  const size_t views = s.t.stand_ins.screen.logic_views.size();
  s.t.run("bind.resolution_hight()");
  ASSERT_EQ(s.t.stand_ins.screen.logic_views.size(), views + 1);
  EXPECT_EQ(s.t.stand_ins.screen.logic_views.back().height, 1080);
  EXPECT_EQ(s.t.stand_ins.screen.logic_views.back().width, 1920);
  const auto sent = s.t.stand_ins.statistics.of("phone_resolution");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].text, "hight");
}

TEST(SettingsHandlers, InitGameSettingsAnswersWithBothOptions) {
  Settings s("Windows");
  s.load();
  s.t.run("base.game:send_broadcast('初始化游戏设置')");
  // The broadcast waits until it is delivered; only then can the settings answer it.
  s.t.stand_ins.app.deliver();
  EXPECT_EQ(s.broadcasts(),
            (std::vector<std::string>{"[\"初始化游戏设置\"]", "[\"自动合成\",true]", "[\"锁定恢复\",false]"}));
}

}  // namespace
