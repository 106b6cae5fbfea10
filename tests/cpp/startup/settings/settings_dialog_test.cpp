// The settings dialog "设置" read from the headless control tree: its
// layer, its rows on each platform and what it shows before the settings
// model writes anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../page_reader.hpp"

namespace {

using host::HeadlessControls;
using testing_support::number;
using testing_support::TestState;
using testing_support::text_at;

// The dialog may be a top control itself or lie below one, so each top is checked before the
// search goes down. Ids are matched by their ending only. An empty string means that no dialog was
// found, which callers assert against before they read on.
std::string dialog_root(HeadlessControls& c) {
  for (const auto& top : c.top()) {
    if (top.ends_with("-设置")) return top;
    const std::string found =
        testing_support::find_below(c, top, [](const std::string& id) { return id.ends_with("-设置"); });
    if (!found.empty()) return found;
  }
  return "";
}

// Depth first below `from`: the labels' texts, and the caption pictures.
struct Reading {
  std::vector<std::string> labels;
  std::vector<std::string> captions;
};

// Walks the tree with a stack of its own and returns the texts in reading order. It does not look
// at the show property, so hidden controls are read as well.
Reading read(HeadlessControls& c, const std::string& from) {
  Reading out;
  std::vector<std::string> pending = {from};
  while (!pending.empty()) {
    const std::string id = pending.back();
    pending.pop_back();
    const auto* node = c.find(id);
    // An id that gives no node is skipped together with whatever would be below it.
    if (!node) continue;
    const std::string words = text_at(c, id, "text");
    if (node->type == "label" && !words.empty()) out.labels.push_back(words);
    const std::string image = text_at(c, id, "image");
    // Row captions; the section titles ("...设置") are left out.
    if (const auto at = image.find("/字-"); at != std::string::npos) {
      // Keeps what follows the marker: "image/设置界面/字-分辨率.png" becomes "分辨率.png".
      const std::string word = image.substr(at + std::string("/字-").size());
      if (word.find("设置") == std::string::npos) out.captions.push_back(word);
    }
    // Pushed in reverse because the last one pushed is popped first: children A, B go in as B, A,
    // and A is read with its whole subtree before B.
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) pending.push_back(*it);
  }
  return out;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : " ") + part;
  return out;
}

// A started state with the dialog loaded. The screen size comes before the start, and one frame
// runs after the load so that the tree is ready to be read. The Lua global `bind` stays available
// to the tests.
struct Dialog {
  explicit Dialog(const char* platform) : t(testing_support::app_setup(platform)) {
    testing_support::screen_size(t, 1280, 720);
    t.start_up();
    t.run("bind = require 'settings.settings_ui'");
    t.driver->frame(16);
  }
  TestState t;
};

// The expected strings fix the order of the rows as well as their presence. Windows offers four
// window sizes where Android offers four tiers, and Web has no resolution row. Android's 刘海高度 row
// adds a caption but no label.
TEST(SettingsDialog, TheBasicPagesRowsFollowThePlatform) {
  struct Case {
    const char* platform;
    const char* labels;
    const char* captions;
  } cases[] = {
      {"Windows", "低 高 关 开 全屏 窗口 1920 x 1080 1600 x 900 1366 x 768 1280 x 720 关 开 关 开",
       "粒子质量.png 垂直同步.png 分辨率.png 自动合成.png 锁定恢复.png"},
      {"Android", "低 高 关 开 低 标准 高 超高 关 开 关 开",
       "粒子质量.png 高帧率模式.png 分辨率.png 刘海高度.png 自动合成.png 锁定恢复.png"},
      {"Web", "低 高 关 开 关 开 关 开", "粒子质量.png 垂直同步.png 自动合成.png 锁定恢复.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.platform);
    Dialog d(c.platform);
    auto& tree = d.t.controls;
    const std::string root = dialog_root(tree);
    ASSERT_FALSE(root.empty());
    // The first row's caption serves as the landmark from which the page is reached.
    const std::string basic = testing_support::find_below(tree, root, [&](const std::string& id) {
      return text_at(tree, id, "image") == "image/设置界面/字-粒子质量.png";
    });
    ASSERT_FALSE(basic.empty());
    // The basic page is the first page: read it from the page down.
    std::string page = basic;
    // The caption lies six levels below its page. If the layout's nesting changes, this count must
    // change too: too few steps miss rows, too many take in other parts of the dialog.
    for (int up = 0; up < 6; ++up) page = tree.find(page)->parent;
    const auto reading = read(tree, page);
    EXPECT_EQ(joined(reading.labels), c.labels);
    EXPECT_EQ(joined(reading.captions), c.captions);
  }
}

TEST(SettingsDialog, AHiddenLayerAt666UntilTheModelShowsIt) {
  Dialog d("Windows");
  auto& tree = d.t.controls;
  const std::string root = dialog_root(tree);
  ASSERT_FALSE(root.empty());
  EXPECT_EQ(number(tree.property(root, "z_index")), 666);
  EXPECT_EQ(text_at(tree, root, "color"), "rgba(0,0,0,0.5)");
  // The property comes back as a pointer to a variant, so its presence is asserted before the
  // value is taken out.
  const auto* swallow = tree.property(root, "swallow_event");
  ASSERT_NE(swallow, nullptr);
  EXPECT_TRUE(std::get<bool>(*swallow));
  EXPECT_FALSE(std::get<bool>(*tree.property(root, "show")));

  // Showing the dialog is just a write to the bind table; the control is checked after the next
  // frame.
  d.t.run("bind.body_show = true");
  d.t.driver->frame(16);
  EXPECT_TRUE(std::get<bool>(*tree.property(root, "show")));
  const auto sound = read(tree, root);
  // The first label is compared by its first three bytes, which is one Chinese character in UTF-8.
  EXPECT_EQ(joined(sound.labels).substr(0, 3), "低") << joined(sound.labels);
  const std::string bar = testing_support::find_below(tree, root, [&](const std::string& id) {
    return tree.find(id)->type == "progress";
  });
  EXPECT_DOUBLE_EQ(number(tree.property(bar, "progress")), 0.5) << "every bar at the middle";
  // Picture 1 marks an option that is not chosen and picture 2 the chosen one. Without the model
  // every option still has picture 1.
  const std::string unselected = testing_support::with(tree, "image", "image/设置界面/内容按钮1.png");
  EXPECT_FALSE(unselected.empty());
  EXPECT_TRUE(testing_support::with(tree, "image", "image/设置界面/内容按钮2.png").empty())
      << "no option is chosen before the model writes";
  // Writing one option's image key shows that the key is tied to a control of the tree.
  d.t.run("bind.particle_level_low_image = 'image/设置界面/内容按钮2.png'");
  d.t.driver->frame(16);
  EXPECT_FALSE(testing_support::with(tree, "image", "image/设置界面/内容按钮2.png").empty());
  // A second require must give the same table and leave the same root in place, so no second
  // dialog is built.
  d.t.run("again = require 'settings.settings_ui'");
  EXPECT_EQ(d.t.eval("again == bind"), "true");
  EXPECT_EQ(dialog_root(tree), root) << "one dialog for the state's life";
}

}  // namespace
