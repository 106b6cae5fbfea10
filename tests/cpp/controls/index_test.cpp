// The library's package entry and index.
#include <filesystem>
#include <fstream>
#include <optional>

#include "test_state.hpp"

namespace {

using testing_support::TestState;

// Counts how often the library's main script has run: it sums the log lines that were printed and
// carry this exact text. Each comparison is a bool that adds 0 or 1.
int greetings(const host::CaptureLogger& logs) {
  int count = 0;
  for (const auto& line : logs.lines()) count += line.printed && line.text == "Hello AppUI!";
  return count;
}

TEST(LibraryIndex, LoadsOncePerStateWithTheFrameworkAndTheImageFolder) {
  TestState t;
  // The third name is the module's own path behind the '@appui' entry. All three must give one
  // table, so nothing may load the library twice under two names.
  t.run("a = require '@appui' b = require '@appui' c = require 'Res/appui/ui/script/appui'");
  EXPECT_EQ(t.eval("rawequal(a, b) and rawequal(a, c)"), "true");
  EXPECT_EQ(greetings(t.logs), 1);
  EXPECT_EQ(t.eval("type(base) == 'table' and type(base.ui)"), "table") << "the framework is in place";
  // Library images are found by their paths relative to the library's folder.
  const auto image = t.root / "appui/ui/image/probe.png";
  // The folders must exist before the stream can create a file in them. The stream below is a
  // temporary, so the image is written and closed before the lookup.
  std::filesystem::create_directories(image.parent_path());
  std::ofstream(image) << "png";
  EXPECT_EQ(t.files.find_image("image/probe.png"), std::optional<std::string>("appui/ui/image/probe.png"));
  // This takes away the whole folder under the state's root, not just the probe image, so the
  // checks below run without it.
  std::filesystem::remove_all(t.root / "appui");
  EXPECT_EQ(t.eval("a.theme.get_current_theme().color_primary"), "#08858C");
  EXPECT_EQ(t.eval("a.icons.get_primary('edit')"), "image/icon/编辑-主.png");
  EXPECT_EQ(t.eval("a.get_round_corner_image(3)"), "image/basic/radius_4.png");
  // The bounds come in falling order, 10 and then 0; clamp still takes 0 to 10 as the range, so 11
  // becomes 10.
  EXPECT_EQ(t.eval("a.math.clamp(11, 10, 0)"), "10");
  EXPECT_EQ(t.eval("type(a.ui.slider) .. type(a.ui.tabs_bar_proxy.new) .. type(a.ui.exit_capsule)"),
            "tablefunctiontable");
  EXPECT_EQ(t.eval("type(a.ui.window) .. type(a.ui.label_slider) .. type(a.ui.icon_slider)"), "tabletabletable");
  EXPECT_EQ(t.eval("rawequal(a.ui.common_dialog, require('components.basic.common_dialog').common_dialog)"),
            "true");
  // In Lua `and` yields its last operand, so the name appears when the tables are identical and
  // "false" when they are not.
  EXPECT_EQ(t.eval("rawequal(a.new.scroll_rect, require('components.new.scroll_rect')) and a.new.scroll_rect.name"),
            "scroll_rect_component");
  EXPECT_EQ(t.eval("rawequal(a.ui.select, require('components.select.select')) and "
                   "rawequal(a.ui.multi_select, require('components.select.multi_select')) and "
                   "rawequal(a.ui.multi_select_multi_layers, require('components.select.multi_select_multi_layers'))"),
            "true");
  EXPECT_EQ(t.eval("rawequal(a.ui.checkbox, require('components.checkbox.checkbox')) and "
                   "rawequal(a.ui.input, require('components.input.input')) and "
                   "rawequal(a.ui.number_input, require('components.input.number_input')) and "
                   "rawequal(a.ui.label_group, require('components.label_group.label_group'))"),
            "true");
  EXPECT_EQ(t.eval("rawequal(a.ui.form, require('components.form.form')) and "
                   "rawequal(a.ui.simple_form, require('components.form.simple_form')) and "
                   "a.ui.simple_form.__component.super.__cname"),
            "cui_appui_form");
  // The option list and the cascading list share a component name: two types.
  EXPECT_EQ(t.eval("require('components.select.select_options').__component.__cname .. ' ' .. "
                   "require('components.select.select_options_multi_layers').__component.__cname"),
            "cui_appui_select_options cui_appui_select_options2");

  // The second state writes to the same captured log, so the count goes from 1 to 2 when its own
  // copy of the library loads.
  auto other = t.another_state();
  ASSERT_TRUE(other->require("@appui").ok);
  EXPECT_EQ(greetings(t.logs), 2) << "once in each state";
}

}  // namespace
