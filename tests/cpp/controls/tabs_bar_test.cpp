// The tab strip as the editor host drives it through its proxy: tabs join,
// leave and are chosen, windows are shown and hidden, and each switch the
// user makes is an undo step.
#include <string>
#include <vector>

#include "controls/library_test_state.hpp"

namespace {

using testing_support::LibraryState;

testing_support::Setup editor_state() {
  testing_support::Setup setup;
  setup.info.kind = host::StateKind::editor;
  setup.info.main_map_name = "common";
  return setup;
}

struct TabState : LibraryState {
  TabState() : LibraryState(editor_state()) {
    run(R"(
      require 'components.basic.tabs_bar_proxy'
      for i, id in ipairs{'w1', 'w2', 'w3'} do
        ui.create(ui.window{id = id, title_name = 'Title ' .. i, title_icon = 'edit'}, id)
      end
      tick()
    )");
    strip = stand_ins.editor.open_dock_area("dock");
  }

  // "+" for a shown window, "-" for a hidden one, "?" for neither set.
  std::string windows() {
    std::string out;
    for (const char* id : {"w1", "w2", "w3"}) {
      const auto* value = controls.property(id, "show");
      const auto* shown = value ? std::get_if<bool>(value) : nullptr;
      out += shown ? (*shown ? "+" : "-") : "?";
    }
    return out;
  }

  // The texts of the strip's tabs, in order.
  std::string tabs() {
    std::string out;
    collect(controls.top(), out);
    return out;
  }

  void collect(const std::list<std::string>& ids, std::string& out) {
    for (const auto& id : ids) {
      const auto* node = controls.find(id);
      if (!node) continue;
      if (node->type == "label") {
        const auto* text = controls.property(id, "text");
        const auto* s = text ? std::get_if<std::string>(text) : nullptr;
        out += "[" + (s ? *s : std::string()) + "]";
      }
      collect(node->children, out);
    }
  }

  void frame() {
    driver->frame(16);
    driver->frame(16);
  }

  host::TabStrip* strip = nullptr;
};

TEST(TabStrip, AddingTabsSwitchesWindowsAndRecordsUndoSteps) {
  TabState t;
  ASSERT_NE(t.strip, nullptr) << "loading the proxy hands the editor its maker";
  auto& history = t.stand_ins.editor.undo_redo();
  t.strip->add_title("w1", "ignored");
  EXPECT_EQ(t.windows(), "+??");
  EXPECT_TRUE(history.records().empty()) << "the first selection records nothing";
  t.strip->add_title("w2", "");
  EXPECT_EQ(t.windows(), "-+?");
  ASSERT_EQ(history.records().size(), 1u);
  EXPECT_EQ(history.records()[0].name, "切换页签");
  EXPECT_NE(history.records()[0].data.find("oldClickTab"), std::string::npos);

  t.frame();
  EXPECT_EQ(t.tabs(), "[Title 1][Title 2]") << "titles come from the windows after the frame";

  EXPECT_TRUE(history.undo());
  EXPECT_EQ(t.windows(), "+-?");
  EXPECT_TRUE(history.redo());
  EXPECT_EQ(t.windows(), "-+?");
}

TEST(TabStrip, RemovingAndResettingTabs) {
  TabState t;
  for (const char* id : {"w1", "w2", "w3"}) t.strip->add_title(id, "");
  t.frame();
  EXPECT_EQ(t.windows(), "--+");
  t.strip->remove_title("w3");  // the selected one: the leftmost other takes over
  EXPECT_EQ(t.windows(), "+-+") << "w1 selected, then w3 shown again as a free window";
  t.frame();
  EXPECT_EQ(t.tabs(), "[Title 1][Title 2]");
  t.strip->remove_title("w2");  // not selected: w1 stays
  EXPECT_EQ(t.windows(), "+++");
  t.strip->remove_title("nothing");
  t.strip->reset();
  t.frame();
  EXPECT_EQ(t.tabs(), "");
  t.strip->add_title("w3", "");
  t.frame();
  EXPECT_EQ(t.tabs(), "[Title 1][Title 3]") << "the earlier tabs come back with the new one";
}

TEST(TabStrip, UndoAfterTheStripWasRemovedDoesNothing) {
  TabState t;
  t.strip->add_title("w1", "");
  t.strip->add_title("w2", "");
  t.strip->destroy();
  EXPECT_EQ(t.windows(), "-+?");
  auto& history = t.stand_ins.editor.undo_redo();
  EXPECT_FALSE(history.undo());
  EXPECT_FALSE(history.redo());
  EXPECT_EQ(t.windows(), "-+?");
  t.strip->add_title("w3", "");  // every operation after destroy does nothing
  EXPECT_EQ(t.windows(), "-+?");
}

TEST(TabStrip, RowsAreIconTextsInRoundedBackgroundsInsideTheStripsBorder) {
  TabState t;
  t.strip->add_title("w1", "");
  t.strip->add_title("w2", "");
  t.frame();
  t.run(R"(
    for _, c in pairs(base.ui_info().ui_map) do
      if c.name == 'tabs' then tabs = c end
    end
    icons = require 'theme.icons'
  )");
  ASSERT_EQ(t.eval("#tabs.child"), "2");
  // The strip's border: width 1, radius 6 on the top corners only.
  EXPECT_EQ(t.read("tabs.parent", "border"), "[6,0,6,6]");
  for (const char* i : {"1", "2"}) {
    const std::string tab = std::string("tabs.child[") + i + "]";
    EXPECT_EQ(t.eval(tab + ".layout.width"), "-1") << "a tab is as wide as its content";
    EXPECT_EQ(t.read(tab + ".child[1].child[1]", "mask_image"), "\"image/basic/radius_4.png\"") << "radius 4";
    // The icon's two layers show the images the icon table maps "edit" to.
    const std::string icon = tab + ".child[1].child[2].child[1]";
    EXPECT_EQ(t.eval(icon + ".image == icons.get_secondary('edit')"), "true") << t.eval(icon + ".image");
    EXPECT_EQ(t.eval(icon + ".child[1].image == icons.get_primary('edit')"), "true");
    EXPECT_EQ(t.eval(icon + ".child[1].image"), "image/icon/编辑-主.png");
  }
  EXPECT_EQ(t.windows(), "-+?");
  // A click on the first row's icon text selects its window.
  t.run("ui_events.on_click(tabs.child[1].child[1].child[2].id)");
  EXPECT_EQ(t.windows(), "+-?");
  // The selected row's background, drawn by its rounded border's fill.
  t.run("themes = require 'theme.themes'");
  EXPECT_EQ(t.eval("tabs.child[1].child[1].child[1].color == themes.get_current_theme().tab_selected_color"), "true");
  EXPECT_EQ(t.eval("tabs.child[2].child[1].child[1].color"), "rgba(0,0,0,0)");
}

}  // namespace

