// The runner's command line: map names must be plain names.
#include <gtest/gtest.h>

#include "runner/options.hpp"

namespace {

TEST(RunnerOptions, MapNamesArePlainNames) {
  const std::string refused[] = {"../../../../..", "..", ".", "a/b", "/etc", "a\\b", "C:x", std::string("a\0b", 3), ""};
  for (const std::string option : {"--map", "--main-map"}) {
    for (const std::string& name : refused) {
      if (name.empty() && option == "--map") continue;  // no map name given
      const auto result = runner::parse({option, name});
      EXPECT_FALSE(result.options.has_value()) << option << " " << name;
      EXPECT_EQ(result.error, "not a plain map name: " + name) << option;
    }
    const auto accepted = runner::parse({option, "my map.v2"});
    ASSERT_TRUE(accepted.options.has_value()) << accepted.error;
  }
  EXPECT_EQ(runner::parse({"--main-map", "m1"}).options->state.main_map_name, "m1");
  EXPECT_TRUE(runner::parse({"--map", ""}).options.has_value());
}

}  // namespace
