// The settings dialog's builders, as scripts call them: the merge helpers,
// the placeholder keys and the fixed borders.
#include <gtest/gtest.h>

#include "../app_state.hpp"

namespace {

using testing_support::TestState;

struct SettingsBuilders : ::testing::Test {
  SettingsBuilders() : t(testing_support::app_setup("Windows")) {
    t.start_up();
    t.run(R"(
      merge = require 'settings.merge'
      dialog = require 'settings.dialog'
      detail = require 'settings.detail'
      navigation = require 'settings.navigation'
    )");
  }
  TestState t;
};

TEST_F(SettingsBuilders, MergeArrayStopsAtTheFirstMissingEntryAndMergeTableIsOneLevel) {
  t.run(R"(
    a, b, c = {id = 'a'}, {id = 'b'}, {id = 'c'}
    record = {name = 'row', {id = 'first'}}
    made = merge.merge_array(record, {a, b, nil, c})
    attr = {width = 1, margin = {left = 5, top = 2}}
    got = merge.merge_table(attr, {height = 3, margin = {right = 7}})
  )");
  EXPECT_EQ(t.eval("made == record"), "true") << "changed in place";
  EXPECT_EQ(t.eval("made.__ui_type"), "panel");
  EXPECT_EQ(t.eval("#made .. made[1].id .. made[2].id .. made[3].id"), "3firstab");
  EXPECT_EQ(t.eval("got == attr"), "true");
  EXPECT_EQ(t.eval("attr.width .. attr.height .. tostring(attr.margin.left) .. attr.margin.right"), "13nil7")
      << "a nested record is replaced whole";
}

TEST_F(SettingsBuilders, KeysLeftOutBindThePlaceholders) {
  t.run(R"(
    b = detail.button('开', nil, nil)
    p = detail.progress(nil, nil, nil, true)
    m = detail.module('t.png', {})
    c = dialog.common_button('x', {width = 99}, nil, 'go', true)
    tab = navigation.item('on_tab', 'tab_image')
  )");
  const char* placeholders[][2] = {
      {"b[1].bind.image", "__"},          {"b[2].bind.event.on_click", "___"},
      {"p[2].bind.event.on_click", "___"}, {"p[2].bind.progress", "__"},
      {"p[2].bind.static", "_"},           {"m.bind.show", "_"},
      {"c.bind.show", "_"},                {"c[2].bind.event.on_click", "go"},
      {"tab[1].bind.image", "tab_image"},  {"tab[2].bind.image", "tab_image_word"},
  };
  for (const auto& [path, key] : placeholders) EXPECT_EQ(t.eval(path), key) << path;
  EXPECT_EQ(t.eval("tostring(p[2].image) .. ' ' .. tostring(p[2].slider_enable) .. ' ' .. p[2].progress"),
            "nil false 0.5")
      << "no fill: no fill art and no knob";
  EXPECT_EQ(t.eval("c.layout.width .. ' ' .. c.layout.height .. ' ' .. tostring(c[3].show)"), "99 62 true");
  EXPECT_EQ(t.eval("tostring(b[1].ignore_border) .. ' ' .. table.concat(b[1].border_percent, ' ')"),
            "true 0.2 0 " + t.eval("10/150") + " " + t.eval("10/150"));
  EXPECT_EQ(t.eval("table.concat(c[2].border_percent, ' ')"),
            "0 " + t.eval("12/62") + " " + t.eval("12/140") + " " + t.eval("12/140"));
  EXPECT_EQ(t.eval("table.concat(tab[1].border_percent, ' ')"),
            t.eval("12/94") + " " + t.eval("12/94") + " 0 " + t.eval("12/231"));
}

TEST_F(SettingsBuilders, AnItemWithoutCaptionKeepsATenHighSpacer) {
  t.run(R"(
    bare = detail.item(nil, {{id = 'part'}})
    titled = detail.item({path = 'w.png', width = 108, height = 36}, {})
  )");
  EXPECT_EQ(t.eval("bare[1].layout.height .. ' ' .. table.concat(bare[1].layout.ratio, ':')"), "10 108:10");
  EXPECT_EQ(t.eval("bare[2][1].id"), "part");
  EXPECT_EQ(t.eval("titled[1].image .. ' ' .. titled[1].layout.height .. ' ' .. titled[1].layout.margin.left"),
            "w.png 36 20");
  EXPECT_NE(t.eval("select(2, pcall(detail.item, {path = 'w.png', width = 0/0, height = 36}, {}))")
                .find("caption width must be a number above 0"),
            std::string::npos);
}

}  // namespace
