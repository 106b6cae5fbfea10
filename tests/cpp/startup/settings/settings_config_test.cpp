// The settings dialog's configuration: the phone tiers fitted to the
// device, and the device's size from the host's list of resolutions.
#include "startup/settings/config/tiers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../app_state.hpp"

namespace {

using host::AppBridge;
using testing_support::TestState;

// Flattens the tiers to their heights in table order, so that one comparison covers the whole
// list.
std::vector<double> heights(const std::vector<startup::settings::Tier>& tiers) {
  std::vector<double> out;
  for (const auto& tier : tiers) out.push_back(tier.height);
  return out;
}

// The expected lists show the rule: a device of 600 turns the 720 tier into 600, because 720 is
// the lowest tier not below it, and the other three stay as they were. A device of 1080 meets a
// tier exactly and changes nothing.
TEST(SettingsTiers, TheLowestTierNotBelowTheDeviceBecomesItsHeight) {
  // The height the last tier keeps unless the device is taller than 1080; in the cases only the
  // 1440 device replaces it.
  constexpr double kOut = 99999999999999.0;
  struct Case {
    double device;
    std::vector<double> heights;
  } cases[] = {
      {1080, {540, 720, 1080, kOut}}, {1440, {540, 720, 1080, 1440}}, {720, {540, 720, 1080, kOut}},
      {600, {540, 600, 1080, kOut}},  {500, {500, 720, 1080, kOut}},
  };
  for (const auto& c : cases) {
    // A new list for each case, because fit_tiers changes the one it is given and an earlier fit
    // would otherwise carry over.
    auto tiers = startup::settings::phone_tiers();
    startup::settings::fit_tiers(tiers, c.device);
    EXPECT_EQ(heights(tiers), c.heights) << c.device;
    // Fitting touches heights only: the last tier keeps its name even when it takes the device's
    // height.
    EXPECT_EQ(tiers[3].name, "super_hight");
  }
}

TEST(SettingsConfig, TheDeviceIsTheFirstResolutionAndTheTiersAreLogged) {
  TestState t(testing_support::app_setup("Android"));
  // Set before the start, since the module reads the list when it is first required. Only the
  // first entry counts, so 1280 x 720 must not show up below.
  t.stand_ins.app.resolutions = {{2340, 1080}, {1280, 720}};
  t.start_up();
  t.run("config = require 'settings.config'");
  EXPECT_EQ(t.eval("config.SRC_RESOLUTION.width .. 'x' .. config.SRC_RESOLUTION.height"), "2340x1080");
  // Lua counts from 1, so index 3 is the 1080 tier, which this device meets exactly, and index 4
  // is the tier above it.
  EXPECT_EQ(t.eval("config.RESOLUTIONS_PHONE[3].name .. ' ' .. config.RESOLUTIONS_PHONE[3].height .. ' ' .. "
                   "config.RESOLUTIONS_PHONE[4].height"),
            "hight 1080 99999999999999");
  EXPECT_EQ(t.eval("config.RESOLUTIONS[2].text .. ' ' .. config.RESOLUTIONS[2].width"), "1600 x 900 1600");
  EXPECT_EQ(t.eval("config.ITEM_WORD7.path .. ' ' .. config.ITEM_WORD7.width"),
            "image/设置界面/字-高帧率模式.png 135");
  EXPECT_EQ(t.eval("config.PAGE_NO_SELECTED_IMAGE"), "");
  EXPECT_EQ(t.eval("config.BUTTON_OFFSET_PERCENT.height"), "0.2");
  bool logged = false;
  for (const auto& line : t.lines(host::Level::info)) {
    if (line.starts_with("current phone resolution settings: ") && line.find("\"super_hight\"") != std::string::npos) {
      logged = true;
    }
  }
  EXPECT_TRUE(logged);
  // The module is already loaded and require returns the cached table. A new fit to a height of
  // 400 would have turned the 540 tier into 400.
  t.stand_ins.app.resolutions = {{800, 400}};
  t.run("again = require 'settings.config'");
  EXPECT_EQ(t.eval("again.RESOLUTIONS_PHONE[1].height"), "540") << "fitted once, at the first load";
}

TEST(SettingsConfig, WithoutTheHostsListTheScreenGivesTheDeviceSize) {
  for (const bool absent : {true, false}) {
    TestState t(testing_support::app_setup("Android"));
    // The host can fail to give a size in two ways, by lacking the call or by returning an empty
    // list. Both must end at the screen's 1000 x 600, which turns the 720 tier into 600.
    if (absent) t.stand_ins.app.absent.insert(AppBridge::Call::screen_resolutions);
    else t.stand_ins.app.resolutions.clear();
    testing_support::screen_size(t, 1000, 600);
    t.start_up();
    t.run("config = require 'settings.config'");
    EXPECT_EQ(t.eval("config.SRC_RESOLUTION.height .. ' ' .. config.RESOLUTIONS_PHONE[2].height"), "600 600")
        << absent;
  }
}

}  // namespace
