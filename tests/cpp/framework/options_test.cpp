// The runner's command line.
#include <gtest/gtest.h>

#include "runner/options.hpp"

namespace {

TEST(RunnerOptions, DefaultsAndKinds) {
  auto parsed = runner::parse({});
  ASSERT_TRUE(parsed.options);
  EXPECT_EQ(parsed.options->state.kind, host::StateKind::game);
  EXPECT_EQ(parsed.options->state.map_name, "sample");
  EXPECT_EQ(parsed.options->state.main_map_name, "sample");
  EXPECT_EQ(parsed.options->root, "client-data");
  EXPECT_EQ(parsed.options->frames, 0);
  EXPECT_EQ(parsed.options->frame_ms, 16);
  EXPECT_FALSE(parsed.options->script);

  auto app = runner::parse({"--kind", "app"});
  ASSERT_TRUE(app.options);
  EXPECT_EQ(app.options->state.map_name, "Script");
  auto app_map = runner::parse({"--map", "lobby", "--kind", "app"});
  EXPECT_EQ(app_map.options->state.map_name, "lobby");
}

TEST(RunnerOptions, ArgumentsFramesAndScript) {
  auto parsed = runner::parse({"--arg", "test=hello", "--arg", "unit_test", "--arg", "k=a=b",
                               "--frames", "5", "--frame-ms", "16.7", "--dump-controls", "tree.json",
                               "map.lua"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  using Arg = std::pair<std::string, std::string>;
  EXPECT_EQ(parsed.options->args,
            (std::vector<Arg>{{"test", "hello"}, {"unit_test", ""}, {"k", "a=b"}}));
  EXPECT_EQ(parsed.options->frames, 5);
  EXPECT_DOUBLE_EQ(parsed.options->frame_ms, 16.7);
  EXPECT_EQ(parsed.options->script, "map.lua");
  EXPECT_EQ(parsed.options->dump_controls, "tree.json");
}

TEST(RunnerOptions, BadArgumentsAreRefused) {
  const std::vector<std::vector<std::string>> bad = {
      {"--kind", "server"}, {"--frames", "-1"}, {"--frames", "x"}, {"--frame-ms", "0"},
      {"--arg", "=v"},      {"--unknown", "1"}, {"--map"},         {"a.lua", "b.lua"},
  };
  for (const auto& args : bad) {
    auto parsed = runner::parse(args);
    EXPECT_FALSE(parsed.options) << args[0];
    EXPECT_FALSE(parsed.error.empty());
  }
}

}  // namespace
