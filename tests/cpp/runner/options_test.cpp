// The runner's command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/options.hpp"

namespace {

// These tests hand argument lists to runner::parse and look at the result without running
// anything. A result holds either options or an error text, so a test that goes on to read the
// options asserts first where a failed parse is to be reported cleanly. They cover which arguments
// leave the main road, the defaults of each kind, the bounds on numbers and names, and the choice
// of the default root from two environment values.
TEST(RunnerOptions, TheMainRoadIsTheDefault) {
  struct Case {
    std::vector<std::string> args;
    bool road;
    int frames;
  };
  // A kind, a script or the argument test=... leaves the main road, and the frame count then
  // defaults to 0. A frame count or an unrelated --arg keeps the road; an explicit 10 replaces
  // kRoadFrames.
  const Case cases[] = {
      {{}, true, runner::kRoadFrames},
      {{"--frames", "10", "--arg", "server=1.2.3.4"}, true, 10},
      {{"--kind", "app"}, false, 0},
      {{"--kind", "game"}, false, 0},
      {{"--arg", "test=controls"}, false, 0},
      {{"map.lua"}, false, 0},
  };
  for (const auto& c : cases) {
    const auto parsed = runner::parse(c.args);
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->road, c.road);
    EXPECT_EQ(parsed.options->frames, c.frames);
    if (c.road) {
      EXPECT_EQ(parsed.options->state.kind, host::StateKind::application);
      EXPECT_EQ(parsed.options->state.map_name, "Script");
      EXPECT_EQ(parsed.options->state.main_map_name, "app");
    }
  }
}

// For a game, both map names default to 'sample'; for an app they differ, 'Script' and 'app'.
TEST(RunnerOptions, DefaultsAndKinds) {
  auto parsed = runner::parse({"--kind", "game"});
  ASSERT_TRUE(parsed.options);
  EXPECT_EQ(parsed.options->state.kind, host::StateKind::game);
  EXPECT_EQ(parsed.options->state.map_name, "sample");
  EXPECT_EQ(parsed.options->state.main_map_name, "sample");
  EXPECT_FALSE(parsed.options->root) << "the default is found at run time";
  EXPECT_EQ(parsed.options->frames, 0);
  EXPECT_EQ(parsed.options->frame_ms, 16);
  EXPECT_FALSE(parsed.options->script);

  auto app = runner::parse({"--kind", "app"});
  ASSERT_TRUE(app.options);
  EXPECT_EQ(app.options->state.map_name, "Script");
  EXPECT_EQ(app.options->state.main_map_name, "app") << "the startup state shows no exit capsule";
  // The map is given before the kind here, so the defaults of a kind must not overwrite a name
  // already set.
  auto app_map = runner::parse({"--map", "lobby", "--kind", "app"});
  EXPECT_EQ(app_map.options->state.map_name, "lobby");
  EXPECT_EQ(runner::parse({"--kind", "app", "--main-map", "m"}).options->state.main_map_name, "m");
}

TEST(RunnerOptions, ArgumentsFramesAndScript) {
  auto parsed = runner::parse({"--arg", "test=hello", "--arg", "unit_test", "--arg", "k=a=b",
                               "--frames", "5", "--frame-ms", "16.7", "--dump-controls", "tree.json",
                               "map.lua"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  using Arg = std::pair<std::string, std::string>;
  // The split is at the first '=', so 'k=a=b' becomes k with the value 'a=b', and an argument
  // without '=' gets an empty value. The pairs keep the order of the command line.
  EXPECT_EQ(parsed.options->args,
            (std::vector<Arg>{{"test", "hello"}, {"unit_test", ""}, {"k", "a=b"}}));
  EXPECT_EQ(parsed.options->frames, 5);
  EXPECT_DOUBLE_EQ(parsed.options->frame_ms, 16.7);
  EXPECT_EQ(parsed.options->script, "map.lua");
  EXPECT_EQ(parsed.options->dump_controls, "tree.json");
}

// Among the cases are a missing value, an argument without a name, a second script, and 3600000.5,
// which lies just above the longest frame allowed.
TEST(RunnerOptions, BadArgumentsAreRefused) {
  const std::vector<std::vector<std::string>> bad = {
      {"--kind", "server"}, {"--frames", "-1"}, {"--frames", "x"}, {"--frame-ms", "0"},
      {"--arg", "=v"},      {"--unknown", "1"}, {"--map"},         {"a.lua", "b.lua"},
      // a frame the clock could not count
      {"--frame-ms", "inf"}, {"--frame-ms", "nan"}, {"--frame-ms", "1e17"}, {"--frame-ms", "3600000.5"},
  };
  for (const auto& args : bad) {
    auto parsed = runner::parse(args);
    EXPECT_FALSE(parsed.options) << args[0] << ' ' << args.back();
    EXPECT_FALSE(parsed.error.empty());
  }
}

// The upper bound itself is accepted.
TEST(RunnerOptions, TheLongestFrameIsTaken) {
  auto parsed = runner::parse({"--frame-ms", "3600000"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->frame_ms, runner::kMaxFrameMs);
}

// The first value wins when it is set and not empty, and gets 'client' appended; otherwise the
// path is built below the home folder. With neither there is no default, which is an empty
// optional and not an empty path.
TEST(RunnerOptions, TheDefaultRootIsInTheUsersDataFolder) {
  const struct {
    const char* xdg;
    const char* home;
    std::optional<std::filesystem::path> root;
  } cases[] = {
      {"/data", "/home/u", "/data/client"},
      {"", "/home/u", "/home/u/.local/share/client"},  // an empty variable counts as unset
      {nullptr, "/home/u", "/home/u/.local/share/client"},
      {nullptr, nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    // Streaming a null char pointer is not allowed, so a missing value is shown as '-'.
    EXPECT_EQ(runner::default_root(c.xdg, c.home), c.root) << (c.xdg ? c.xdg : "-") << ' '
                                                           << (c.home ? c.home : "-");
  }
}

TEST(RunnerOptions, MapNamesArePlainNames) {
  // The name with the zero byte needs its explicit length; built from the literal alone it would
  // end at 'a' and be a valid name.
  const std::string refused[] = {"../../../../..", "..", ".", "a/b", "/etc", "a\\b", "C:x", std::string("a\0b", 3), ""};
  for (const std::string option : {"--map", "--main-map"}) {
    for (const std::string& name : refused) {
      // An empty --map counts as not given and is accepted, as the last check shows, whereas an
      // empty --main-map is refused.
      if (name.empty() && option == "--map") continue;  // no map name given
      const auto result = runner::parse({option, name});
      EXPECT_FALSE(result.options.has_value()) << option << " " << name;
      EXPECT_EQ(result.error, "not a plain map name: " + name) << option;
    }
    // Spaces and inner dots are fine; only separators, a colon, a zero byte and the names '.' and
    // '..' are refused above.
    const auto accepted = runner::parse({option, "my map.v2"});
    ASSERT_TRUE(accepted.options.has_value()) << accepted.error;
  }
  EXPECT_EQ(runner::parse({"--main-map", "m1"}).options->state.main_map_name, "m1");
  EXPECT_TRUE(runner::parse({"--map", ""}).options.has_value());
}

}  // namespace
