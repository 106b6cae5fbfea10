// The option store and the settings facade over it.
#include "host/headless/memory_options.hpp"
#include "test_state.hpp"

namespace {

using testing_support::TestState;

TEST(MemoryOptions, CurrentValueHidesTheDefaultOfAnyKind) {
  host::MemoryOptions options;
  EXPECT_FALSE(options.get("volume"));
  options.set_default_number("volume", 0.5);
  EXPECT_EQ(options.get("volume"), host::OptionValue(0.5));
  options.set_boolean("volume", false);  // another kind replaces the value
  EXPECT_EQ(options.get("volume"), host::OptionValue(false));
  options.set_default_number("volume", 0.8);
  EXPECT_EQ(options.get("volume"), host::OptionValue(false));
  EXPECT_EQ(options.default_of("volume"), host::OptionValue(0.8));
}

TEST(MemoryOptions, OnlySavedValuesOutliveTheRun) {
  host::MemoryOptions first;
  first.set_text("name", "temporary");
  first.save_text("lang", "zh");
  first.set_default_boolean("music", true);
  host::MemoryOptions second(first.saved());
  EXPECT_FALSE(second.get("name"));
  EXPECT_EQ(second.get("lang"), host::OptionValue(std::string("zh")));
  EXPECT_FALSE(second.get("music"));
}

TEST(MemoryOptions, WatchedOptionsQueueANoticePerChangeOfValue) {
  host::MemoryOptions options;
  options.set_number("quiet", 1);
  options.watch("quality");
  options.set_default_number("quality", 2);  // changes what the option reads
  options.set_number("quality", 3);
  options.set_number("quality", 3);          // no change
  options.set_default_number("quality", 1);  // hidden by the current value
  options.save_text("quality", "high");
  const auto notices = options.take_notices();
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(notices[0].value, host::OptionValue(2.0));
  EXPECT_EQ(notices[1].value, host::OptionValue(3.0));
  EXPECT_EQ(notices[2].value, host::OptionValue(std::string("high")));
  EXPECT_EQ(notices[2].name, "quality");
  EXPECT_TRUE(options.take_notices().empty());
}

struct SettingsTest : ::testing::Test {
  SettingsTest() { state.start_up(); state.logs.clear(); }
  host::MemoryOptions& options() { return state.stand_ins.options; }
  TestState state;
};

TEST_F(SettingsTest, EachValueKindGoesToItsOwnOperation) {
  state.run(R"(
    local s = base.settings
    s:set_option('name', 'hero')
    s:set_option('volume', 7)
    s:set_option('music', false)
    s:save_option('lang', 'zh')
    s:save_option('speed', 1.5)
    s:set_default_option('shadow', true)
    s:set_default_option('fov', 60)
  )");
  EXPECT_EQ(options().get("name"), host::OptionValue(std::string("hero")));
  EXPECT_EQ(options().get("volume"), host::OptionValue(7.0));
  EXPECT_EQ(options().get("music"), host::OptionValue(false));
  EXPECT_EQ(options().saved().at("lang"), host::OptionValue(std::string("zh")));
  EXPECT_EQ(options().saved().at("speed"), host::OptionValue(1.5));
  EXPECT_EQ(options().saved().size(), 2u);
  EXPECT_EQ(options().default_of("shadow"), host::OptionValue(true));
  EXPECT_EQ(options().default_of("fov"), host::OptionValue(60.0));
  EXPECT_EQ(state.eval("base.settings:get_option('name')"), "hero");
  EXPECT_EQ(state.eval("base.settings:get_option('volume') == 7"), "true");
  EXPECT_EQ(state.eval("base.settings:get_option('music')"), "false");
  EXPECT_EQ(state.eval("base.settings:get_option('fov') == 60"), "true");
  EXPECT_EQ(state.eval("select('#', base.settings:get_option('missing'))"), "0");
}

TEST_F(SettingsTest, OtherKindsOfValueAndKeyAreIgnored) {
  options().set_number("5", 1);
  state.run(R"(
    local s = base.settings
    s:save_option('rec', {1})
    s:set_option('fn', print)
    s:set_default_option('nothing', nil)
  )");
  EXPECT_FALSE(options().get("rec"));
  EXPECT_FALSE(options().get("fn"));
  EXPECT_FALSE(options().get("nothing"));
  // A key that is not a text names no option: the number 5 is not "5".
  state.run(R"(
    local s = base.settings
    for _, write in ipairs({'save_option', 'set_option', 'set_default_option'}) do
      for _, key in ipairs({{}, true, 5, print}) do s[write](s, key, 7) end
      s[write](s, nil, 7)
    end
  )");
  EXPECT_EQ(options().get("5"), host::OptionValue(1.0));
  EXPECT_FALSE(options().default_of("5"));
  EXPECT_TRUE(options().saved().empty());
  EXPECT_EQ(state.eval("select('#', base.settings:get_option(5))"), "0");
  EXPECT_EQ(state.eval("select('#', base.settings:get_option({}))"), "0");
}

TEST_F(SettingsTest, ChangeNoticesReachTheOneHandlerOfTheName) {
  state.run(R"(
    seen = {}
    base.settings:register_option('quality', function(v) seen[#seen + 1] = 'first ' .. v end)
    base.settings:register_option('quality', function(v) seen[#seen + 1] = 'second ' .. v end)
    base.settings:register_option('music', function(v) seen[#seen + 1] = 'music ' .. tostring(v) end)
  )");
  EXPECT_EQ(options().watch_requests().at("quality"), 2);
  state.run("base.settings:set_option('quality', 'high'); base.settings:set_option('music', true)");
  state.run("base.settings:set_option('other', 1)");
  host::deliver_option_changes(*state.state, options());
  EXPECT_EQ(state.eval("table.concat(seen, ',')"), "second high,music true");
  // A name without a handler is ignored.
  EXPECT_TRUE(state.state->callback("game_events", "on_settings_changed", "unknown", 1).ok);
  EXPECT_EQ(state.eval("#seen"), "2");
}

TEST_F(SettingsTest, AHandlersErrorIsReportedByTheGuard) {
  state.run("base.settings:register_option('q', function(v) error('bad ' .. v, 0) end)");
  EXPECT_TRUE(state.state->callback("game_events", "on_settings_changed", "q", "x").ok);
  const auto errors = state.lines(host::Level::error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "bad x");
}

TEST_F(SettingsTest, AHandlerMaySuspendTheCoroutineThatCalledIt) {
  state.run(R"(
    base.settings:register_option('q', function(v)
      local got = coroutine.yield(v)
      result = v .. got
    end)
    co = coroutine.create(function() game_events.on_settings_changed('q', 'a') end)
    _, first = coroutine.resume(co)
    ok = coroutine.resume(co, 'b')
  )");
  EXPECT_EQ(state.eval("first"), "a");
  EXPECT_EQ(state.eval("result"), "ab");
  EXPECT_EQ(state.eval("coroutine.status(co)"), "dead");
}

}  // namespace
