// The component gallery as a developer runs it: its columns and captions,
// the theme switch, the window drag of the top bar, the manual tooltip's
// timer; in the editor and, without the window drag, in a game.
#include <string>
#include <vector>

#include "imgui/library_scripts_state.hpp"

namespace {

using testing_support::LibraryScriptsState;

constexpr const char* kGallery = "Res/appui/ui/script/samples";

bool ends_with(const std::string& text, const std::string& tail) {
  // The sizes are compared first because the subtraction is unsigned: for a text shorter than the
  // tail it would wrap to a huge position, and compare would throw.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The two frames run here count towards every later timing: a test that asks for 40 more frames of
// 16 ms stands at 42 * 16 = 672 ms.
struct GalleryState : LibraryScriptsState {
  explicit GalleryState(host::StateKind kind = host::StateKind::editor) : LibraryScriptsState(kind) {
    load(kGallery);
    frames(2);
  }
  // Each column as its title, then its captions in order.
  std::vector<std::vector<std::string>> columns() {
    std::vector<std::vector<std::string>> out;
    for (const auto& column : under("main", [](const std::string& id) { return ends_with(id, "-col"); })) {
      std::vector<std::string> texts;
      const auto& children = controls.find(column)->children;
      for (auto it = children.begin(); it != children.end(); ++it) {
        // The first child is the column's title, whatever its id; after it, only the children
        // ending in "-label" are captions, and the samples between them are skipped.
        if (it == children.begin() || ends_with(*it, "-label")) texts.push_back(text(*it));
      }
      out.push_back(texts);
    }
    return out;
  }
  // The gallery's page: the root holding the "change style" button.
  std::string button() {
    // The id's ending alone would match other buttons too, so the text inside decides. The button
    // must exist, since front() on an empty result is undefined.
    return under("main", [this](const std::string& id) {
      return ends_with(id, "cui_appui_button") && !with_text("change style", id).empty();
    }).front();
  }
};

TEST(Gallery, FourColumnsInListOrderUnderTheirCaptions) {
  GalleryState t;
  // The strings have to match the gallery's own spelling, "lable_test" included.
  const std::vector<std::vector<std::string>> expected = {
      {"base", "focus", "border", "loading_icon", "icon", "button", "tooltip"},
      {"form", "input", "number_input", "select", "simple_form", "slider_test"},
      {"other", "menu_panel", "menu", "tree", "icon_tree", "collapse"},
      {"label_group", "lable_test"},
  };
  EXPECT_EQ(t.columns(), expected);
}

TEST(Gallery, AnEmptyListGivesThePageWithoutColumns) {
  GalleryState t;
  // Copied, not referenced, because the run below adds a child to this very list.
  const auto before = t.controls.find("main")->children;
  t.run("require('Res/appui/ui/script/samples').run_all_test({})");
  t.frames(1);
  const auto after = t.controls.find("main")->children;
  // The new page is added beside the one the constructor loaded, as the last child of main.
  ASSERT_EQ(after.size(), before.size() + 1);
  const auto& page = t.controls.find(after.back())->children;
  // The page has two parts: the first holds the button, the second would hold the columns and
  // stays empty.
  ASSERT_EQ(page.size(), 2u);
  EXPECT_FALSE(t.with_text("change style", page.front()).empty());
  EXPECT_TRUE(t.controls.find(page.back())->children.empty());
}

TEST(Gallery, ChangeStyleSwitchesToLightThenBackToDark) {
  GalleryState t;
  t.run(R"(
    themes = require 'Res/appui/ui/script/theme/themes'
    function current() return themes.get_current_theme() end
  )");
  EXPECT_EQ(t.eval("current().color_primary"), "#08858C");
  // Reading the printed lines also clears them, so this call drops what loading wrote and the next
  // one returns the click's line alone.
  t.printed();
  t.input.report("on_click", t.button(), 1, 0, 0);
  t.frames(1);
  EXPECT_EQ(t.printed(), (std::vector<std::string>{"click\ttrue"}));
  // In Lua, .. binds tighter than == and "and", so the whole text is the result if the theme is
  // the light one, and "false" otherwise. The third value is compared with that of get_theme()
  // called without a name.
  EXPECT_EQ(t.eval("current() == themes.get_theme('light') and current().color_primary .. ' ' .. "
                   "current().scroll_width .. ' ' .. current().tab_selected_color"),
            "#f88a83 10 " + t.eval("themes.get_theme().tab_selected_color"));
  t.input.report("on_click", t.button(), 1, 0, 0);
  t.frames(1);
  EXPECT_EQ(t.printed(), (std::vector<std::string>{"click\tfalse"}));
  EXPECT_EQ(t.eval("current() == themes.get_theme('dark') and current().color_primary"), "#08858C");
}

TEST(Gallery, TheTopBarMovesTheEditorsWindow) {
  GalleryState t;
  // The message after << is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(t.lines(host::Level::warn).empty()) << t.lines(host::Level::warn).front();
  t.input.press(600, 15, 1);
  t.input.release(600, 15, 1);
  EXPECT_EQ(t.stand_ins.editor.window_drags(), (std::vector<std::string>{"begin", "end"}));
  t.frames(300);
}

TEST(Gallery, WithoutAnEditorItWarnsOnceAndBuildsThePage) {
  // Same page, same press at the same point as in the editor test; here the press must pass
  // without harm to the page, which still has its four columns 300 frames later.
  GalleryState t(host::StateKind::game);
  const auto warnings = t.lines(host::Level::warn);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("no editor host"), std::string::npos);
  t.input.press(600, 15, 1);
  t.input.release(600, 15, 1);
  t.frames(300);
  EXPECT_EQ(t.columns().size(), 4u);
}

TEST(Gallery, TheManualTooltipFollowsItsTimerForTenRuns) {
  GalleryState t;
  // Gives "none" if the label or its property is missing, otherwise the property as JSON, so
  // "true" or "false". The show flag is read from the label's parent, since it is the panel around
  // the text that gets hidden.
  auto shown = [&] {
    const std::string label = t.with_text("这是tip");
    if (label.empty()) return std::string("none");
    std::string json;
    const auto* value = t.controls.property(t.controls.find(label)->parent, "show");
    if (value == nullptr) return std::string("none");
    host::append_json(json, *value);
    return json;
  };
  // 2 frames ran at load; frames of 16 ms.
  t.frames(40);  // 672 ms
  // Not "true" instead of "false", because before its first showing the tooltip may also be
  // absent, which reads as "none".
  EXPECT_NE(shown(), "true");
  // The samples fit a switch every 1000 ms: shown after the first run, hidden after the second,
  // shown after the third, and hidden after the tenth.
  t.frames(40);  // 1312 ms
  EXPECT_EQ(shown(), "true");
  t.frames(60);  // 2272 ms
  EXPECT_EQ(shown(), "false");
  t.frames(60);  // 3232 ms
  EXPECT_EQ(shown(), "true");
  t.frames(440);  // 10272 ms
  EXPECT_EQ(shown(), "false");
  t.frames(130);  // 12352 ms: no further run
  EXPECT_EQ(shown(), "false");
}

TEST(Gallery, TestWindowAddsItsWindowsToTheSlotOverTwoFrames) {
  GalleryState t;
  t.run("page, column = require('Res/appui/ui/script/samples').test_window()");
  EXPECT_EQ(t.eval("column"), "window");
  // Counts the children recorded on the script's side. The check on controls.find("slot") below
  // counts those in the host's control tree, so the two sides have to agree on 4.
  auto windows = [&] { return t.eval("#base.ui.map['slot'].child"); };
  t.frames(1);
  EXPECT_EQ(windows(), "1");
  t.frames(6);
  EXPECT_EQ(windows(), "4");
  EXPECT_EQ(t.controls.find("slot")->children.size(), 4u);
  EXPECT_NE(t.controls.find("____right"), nullptr);
  t.frames(100);
}

// A press on the icon slider moves all seven sliders and writes the value
// into the value field with two decimals; "修改value" then sets them all to
// that field's number.
TEST(Gallery, TheSlidersMoveTogetherAndTheValueFieldFollows) {
  GalleryState t;
  const std::string root = t.under("main", [](const std::string& id) { return ends_with(id, "-slider_test"); }).front();
  auto fills = [&] {
    std::vector<double> widths;
    for (const auto& id : t.under(root, [](const std::string& at) { return ends_with(at, "-slider_fill"); })) {
      // A fill is measured as a share of its parent's width, which makes sliders of different
      // widths comparable.
      widths.push_back(t.rect(id).width / t.rect(t.controls.find(id)->parent).width);
    }
    return widths;
  };
  ASSERT_EQ(fills().size(), 7u);
  // Two searches, one inside the other: first the icon slider below the test's root, then the
  // track within that slider, because other sliders have tracks as well.
  const std::string track = t.under(t.under(root, [](const std::string& id) {
                                      return ends_with(id, "cui_appui_icon_slider");
                                    }).front(), [](const std::string& id) { return ends_with(id, "-slider_track"); }).front();
  const auto r = t.rect(track);
  // The middle of the track stands for half of the range, which is why the field is expected to
  // read "50.00".
  t.input.press(static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2), 1);
  t.input.release(static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2), 1);
  t.frames(2);
  const auto fields = t.under(root, [&](const std::string& id) {
    return t.controls.find(id)->type == "input" && t.text(id) == "50.00";
  });
  EXPECT_EQ(fields.size(), 1u) << "the value field shows the new value";
  for (const double share : fills()) EXPECT_NEAR(share, fills().front(), 1e-9);
  // The equality above would also hold if no slider had moved from a common start, so the share
  // must also be clearly above zero.
  EXPECT_GT(fills().front(), 0.3);
  t.printed();
  // The label lies two levels below the button, and the click has to be reported for the button
  // itself.
  const std::string button = t.controls.find(t.controls.find(t.with_text("修改value", root))->parent)->parent;
  t.input.report("on_click", button, 1, 0, 0);
  t.frames(1);
  // Lua prints a float with its fraction, so the text "50.00" comes back as 50.0 once it has been
  // read as a number.
  EXPECT_EQ(t.printed(), (std::vector<std::string>{"click\t50.0"})) << "the field's text read as a number";
}

// The field's number selects that item in both label groups; a disabled
// item is refused.
TEST(Gallery, TheLabelGroupFieldSelectsInBothGroups) {
  GalleryState t;
  const std::string root = t.under("main", [](const std::string& id) { return ends_with(id, "-lable_test"); }).front();
  // Per group, the items whose background is not the idle one.
  auto selected = [&] {
    std::vector<std::vector<int>> groups;
    for (const auto& row : t.under(root, [](const std::string& id) { return ends_with(id, "-label_group_row"); })) {
      std::vector<int> marked;
      int i = 0;
      for (const auto& item : t.controls.find(row)->children) {
        // Counted from 1, so that the result can be compared with the number typed into the field.
        ++i;
        std::string json;
        const auto* colour = t.controls.property(t.controls.find(item)->children.front(), "color");
        if (colour != nullptr) host::append_json(json, *colour);
        // append_json writes a string with its quotes, so they belong to the comparison. An item
        // without a colour leaves json empty and counts as marked.
        if (json != "\"#000000\"") marked.push_back(i);
      }
      groups.push_back(marked);
    }
    return groups;
  };
  using Groups = std::vector<std::vector<int>>;
  EXPECT_EQ(selected(), (Groups{{1}, {1}}));
  const std::string field = t.under(root, [&](const std::string& id) {
    return t.controls.find(id)->type == "input";
  }).front();
  const auto r = t.rect(field);
  const int x = static_cast<int>(r.x + r.width / 2), y = static_cast<int>(r.y + r.height / 2);
  // The order matters: 3 is selected first, so that {3} after typing 4 shows the refusal of item 4
  // and not a group that never changed.
  for (const auto& [typed, expected] : {std::pair{"3", Groups{{3}, {3}}}, std::pair{"4", Groups{{3}, {3}}}}) {
    // The click gives the field the focus, without which the typed text would not reach it.
    t.input.click(x, y, 1);
    t.input.type(typed);
    t.input.type("", true);
    t.frames(2);
    EXPECT_EQ(selected(), expected) << typed;
  }
}

// The texts shown under a control: those of labels with no hidden control
// above them, in order.
std::vector<std::string> shown_texts(GalleryState& t, const std::string& root) {
  std::vector<std::string> texts;
  for (const auto& id : t.under(root, [&](const std::string& at) { return !t.text(at).empty(); })) {
    bool hidden = false;
    // Climbs from the label towards root. The flag is read before the test for root, so a hidden
    // root hides its labels too, while controls above root are not looked at. A control without a
    // boolean show counts as visible.
    for (std::string at = id; !at.empty() && !hidden; at = t.controls.find(at)->parent) {
      const auto* show = t.controls.property(at, "show");
      hidden = show != nullptr && std::holds_alternative<bool>(*show) && !std::get<bool>(*show);
      if (at == root) break;
    }
    if (!hidden) texts.push_back(t.text(id));
  }
  return texts;
}

TEST(Gallery, BothTreesTakeTheSecondTreeAt3000AndTheFilterAt5000) {
  GalleryState t;
  // Both endings are needed: "-icon_tree" ends in "_tree" and would not match "-tree".
  const auto trees = t.under("main", [](const std::string& id) {
    return ends_with(id, "-tree") || ends_with(id, "-icon_tree");
  });
  ASSERT_EQ(trees.size(), 2u);
  const std::vector<std::string> first = {"实例1", "本地资源1", "玩家控制器1", "输入1"};
  const std::vector<std::string> second = {"实例2", "本地资源2", "玩家控制器2", "test2",
                                           "输入21111111111", "输入3", "输入4", "输入5"};
  // The filter removes two of the eight texts, 玩家控制器2 and test2, and keeps the order of the other
  // six.
  const std::vector<std::string> filtered = {"实例2", "本地资源2", "输入21111111111", "输入3", "输入4", "输入5"};
  // 2 frames of 16 ms ran at load.
  t.frames(178);  // 2880 ms
  for (const auto& tree : trees) EXPECT_EQ(shown_texts(t, tree), first) << tree;
  t.frames(15);  // 3120 ms
  for (const auto& tree : trees) EXPECT_EQ(shown_texts(t, tree), second) << tree;
  t.frames(110);  // 4880 ms
  for (const auto& tree : trees) EXPECT_EQ(shown_texts(t, tree), second) << tree;
  t.frames(15);  // 5120 ms
  for (const auto& tree : trees) EXPECT_EQ(shown_texts(t, tree), filtered) << tree;
  t.frames(70);  // 6240 ms: the same filter again
  for (const auto& tree : trees) EXPECT_EQ(shown_texts(t, tree), filtered) << tree;
}

}  // namespace
