// The library's package entry and index.
#include <algorithm>

#include "test_state.hpp"

namespace {

using testing_support::TestState;

int greetings(const host::CaptureLogger& logs) {
  int count = 0;
  for (const auto& line : logs.lines()) count += line.printed && line.text == "Hello AppUI!";
  return count;
}

TEST(LibraryIndex, LoadsOncePerStateWithTheFrameworkAndTheImageFolder) {
  TestState t;
  t.run("a = require '@appui' b = require '@appui' c = require 'Res/appui/ui/script/appui'");
  EXPECT_EQ(t.eval("rawequal(a, b) and rawequal(a, c)"), "true");
  EXPECT_EQ(greetings(t.logs), 1);
  EXPECT_EQ(t.eval("type(base) == 'table' and type(base.ui)"), "table") << "the framework is in place";
  const auto paths = t.files.resource_paths();
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "appui/ui"), 1);
  EXPECT_EQ(t.eval("a.theme.get_current_theme().color_primary"), "#08858C");
  EXPECT_EQ(t.eval("a.icons.get_primary('edit')"), "image/icon/编辑-主.png");
  EXPECT_EQ(t.eval("a.get_round_corner_image(3)"), "image/basic/radius_4.png");
  EXPECT_EQ(t.eval("a.math.clamp(11, 10, 0)"), "10");
  EXPECT_EQ(t.eval("type(a.ui.slider) .. type(a.ui.tabs_bar_proxy.new) .. type(a.ui.exit_capsule)"),
            "tablefunctiontable");

  auto other = t.another_state();
  ASSERT_TRUE(other->require("@appui").ok);
  EXPECT_EQ(greetings(t.logs), 2) << "once in each state";
}

}  // namespace
