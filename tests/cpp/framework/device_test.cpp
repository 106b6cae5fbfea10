// Device profiles, the render-quality defaults and localisation.
#include <optional>

#include "framework/device_profile/profile.hpp"
#include "test_state.hpp"

namespace {

using testing_support::Setup;
using testing_support::TestState;

struct Case {
  std::string platform;
  std::string renderer;
  std::optional<int> quality;  // none: no tier, the warning is logged
};

TEST(DeviceProfile, TiersByPlatformAndRendererName) {
  // Neighbouring rows pin the borders of each tier. Adreno 619 is still 0, 620 and 649 are 1, 650
  // is 2, and 399 has no tier. Letter case is ignored for the Mali-G names ("MALI-G77" gives 2)
  // but counts for Adreno and for the Apple chips, so "adreno 650" and "Apple a13 GPU" find
  // nothing.
  const std::vector<Case> cases = {
      {"Windows", "NVIDIA GeForce RTX 3060", 3},
      {"Windows", "", 3},
      {"Android", "Mali-G52 MC2", 0},
      {"Android", "mali-g52", 0},
      {"Android", "Mali-G710 MC10", 0},
      {"Android", "PowerVR Rogue GE8320", 0},
      {"Android", "NVIDIA Tegra X1", 0},
      {"Android", "Mali-T677", 0},
      {"Android", "Mali-T600", 0},
      {"Android", "Mali-T800", 0},
      {"Android", "Mali-T880", std::nullopt},
      {"Android", "Mali-T6qq", std::nullopt},
      {"Android", "Mali-T7xx", std::nullopt},
      {"Android", "Mali-T720 MP2", std::nullopt},
      {"Android", "Adreno 422", 0},
      {"Android", "Adreno 511", 0},
      {"Android", "Adreno 619", 0},
      {"Android", "Adreno 620", 1},
      {"Android", "Adreno 649", 1},
      {"Android", "Adreno (TM) 650", 2},
      {"Android", "Adreno (TM) 740", 2},
      {"Android", "Adreno 399", std::nullopt},
      {"Android", "Adreno 4tt", std::nullopt},
      {"Android", "adreno 650", std::nullopt},
      {"Android", "Mali-G57 MC3", 1},
      {"Android", "Mali-G68", 1},
      {"Android", "Mali-G76", 1},
      {"Android", "Mali-G78 MP20", 2},
      {"Android", "MALI-G77", 2},
      {"Android", "Unknown GPU", std::nullopt},
      {"iOS", "Apple A13 GPU", 2},
      {"iOS", "Apple A8 GPU", 0},
      {"iOS", "A9", 0},
      {"iOS", "Apple A11 GPU", 1},
      {"iOS", "Apple A12 GPU", 1},
      {"iOS", "Apple A14 GPU", 2},
      {"iOS", "Apple A18 Pro GPU", 2},
      {"iOS", "Apple A19 GPU", std::nullopt},
      {"iOS", "Apple M1 GPU", std::nullopt},
      {"iOS", "Apple a13 GPU", std::nullopt},
      {"Web", "Mali-G52", std::nullopt},
      {"Wx", "Apple A13 GPU", std::nullopt},
      {"Linux", "Mesa", std::nullopt},
  };
  // Indexed by the tier number, so the order must stay 0 Low, 1 Medium, 2 High, 3 Full.
  const char* names[] = {"Low", "Medium", "High", "Full"};
  for (const Case& c : cases) {
    // A fresh state per row keeps the options and log lines of one row out of the next.
    TestState state({.info = {.platform = c.platform}});
    state.stand_ins.renderer.name = c.renderer;
    state.run("require('Res/script/common/device_settings').apply_renderer_default_settings()");
    const auto& renderer = state.stand_ins.renderer;
    const std::string what = c.platform + " / " + c.renderer;
    EXPECT_EQ(renderer.quality, c.quality) << what;
    // An empty optional is unequal to 0, so a row without a tier does not count as low.
    const bool low = c.quality == 0;
    EXPECT_EQ(renderer.frame_rate_locked, low) << what;
    // The option is stored for tier 0 alone; other outcomes must leave it unset, not write a
    // different cap.
    EXPECT_EQ(state.stand_ins.options.get("max_fps").has_value(), low) << what;
    if (low) {
      EXPECT_EQ(state.stand_ins.options.get("max_fps"), host::OptionValue(30.0)) << what;
    }
    if (c.quality) {
      // Comparing the whole list also proves that nothing else was logged at this level. Tier 0
      // gives "current device renderer settings level: Low(0)".
      EXPECT_EQ(state.lines(host::Level::info),
                std::vector<std::string>{"current device renderer settings level: " +
                                         std::string(names[*c.quality]) + "(" +
                                         std::to_string(*c.quality) + ")"})
          << what;
      EXPECT_TRUE(state.lines(host::Level::warn).empty()) << what;
    } else {
      EXPECT_EQ(state.lines(host::Level::warn),
                std::vector<std::string>{"can not found device profile settings"})
          << what;
    }
  }
}

TEST(DeviceProfile, TheLowTierCapsTheFrameRateWithoutALockWhereThereIsNone) {
  TestState state({.info = {.platform = "Android"}});
  state.stand_ins.renderer.name = "Mali-G31";
  // Without a lock on offer the script must still store the cap of 30 and set the tier.
  state.stand_ins.renderer.offers_lock = false;
  state.run("require('Res/script/common/device_settings').apply_renderer_default_settings()");
  EXPECT_EQ(state.stand_ins.renderer.quality, 0);
  EXPECT_EQ(state.stand_ins.options.get("max_fps"), host::OptionValue(30.0));
  EXPECT_FALSE(state.stand_ins.renderer.frame_rate_locked);
}

TEST(DeviceProfile, ModelNumbersAfterAPrefix) {
  using framework::device::model_number;
  struct NumberCase {
    std::string renderer, prefix;
    std::optional<double> number;
  };
  // After the prefix the rest must read as one number, spaces aside: "Mali-T 760 " gives 760, but
  // "MP4" behind it spoils the reading. Bracketed parts are passed over, nested ones too, while an
  // unclosed bracket gives no number. "inf" is refused although common number parsers accept it.
  const std::vector<NumberCase> cases = {
      {"Mali-T760", "Mali-T", 760},
      {"Mali_T760", "Mali-T", 760},
      {"Mali-T 760 ", "Mali-T", 760},
      {"Mali(r)-T(x)760", "Mali-T", 760},
      {"Mali-T760 MP4", "Mali-T", std::nullopt},
      {"Mali-T", "Mali-T", std::nullopt},
      {"mali-t760", "Mali-T", std::nullopt},
      {"Adreno (TM) 650", "Adreno (TM) ", 650},
      {"Adreno ((TM)) 5", "Adreno ", 5},
      {"Adreno (TM 5", "Adreno ", std::nullopt},
      {"Adreno inf", "Adreno ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(model_number(c.renderer, c.prefix), c.number) << c.renderer;
}

TEST(DeviceProfile, TheProfileRecordOffersEachPlatformsMatchers) {
  TestState state;
  state.run("profile = require 'Res/script/common/device_profile'");
  // Each tier is a function from a renderer name to a boolean. 430 lies in the low Adreno range,
  // so Low accepts it and High does not.
  EXPECT_EQ(state.eval("profile.Android.Low('Adreno 430')"), "true");
  EXPECT_EQ(state.eval("profile.Android.High('Adreno 430')"), "false");
  // A tier that a platform never assigns is absent from its record, so callers must check for nil
  // before calling.
  EXPECT_EQ(state.eval("profile.Android.Full"), "nil");
  EXPECT_EQ(state.eval("profile.iOS.Medium('Apple A12')"), "true");
  EXPECT_EQ(state.eval("profile.Windows.Full('anything')"), "true");
  EXPECT_EQ(state.eval("profile.Windows.Low"), "nil");
  EXPECT_EQ(state.eval("profile.Web"), "nil");
}

TEST(Localization, KeepsTheLanguageAndHandsItToTheHost) {
  TestState state;
  state.run("loc = require 'Res/script/common/localization'");
  EXPECT_EQ(state.eval("loc.get_language()"), "");
  EXPECT_EQ(state.eval("loc.get_text('title')"), "nil");
  state.run("loc.set_language('en')");
  // The global function and the module's own share one stored language, which is why the module
  // reports "zh" below.
  state.run("set_language('zh')");
  state.run("loc.add_resource_path()");
  EXPECT_EQ(state.eval("loc.get_language()"), "zh");
  // Counting with select tells a returned nil from no return value at all, which a plain
  // comparison would not.
  EXPECT_EQ(state.eval("select('#', loc.get_text('zh'))"), "1");
  // The third entry comes from add_resource_path, which hands the current language to the host
  // again.
  EXPECT_EQ(state.stand_ins.localization.languages, (std::vector<std::string>{"en", "zh", "zh"}));
}

}  // namespace
