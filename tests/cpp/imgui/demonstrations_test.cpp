// The immediate-mode demonstrations run as a developer runs them: the
// stress test in the editor (its list declares only the rows in view) and
// the drag demonstration in the editor and in a game (drops swap the
// items, other drops fail, the movable label keeps its grab offset).
#include <algorithm>
#include <string>

#include "imgui/library_scripts_state.hpp"

namespace {

using testing_support::LibraryScriptsState;

constexpr const char* kStress = "Res/appui/ui/script/imgui/test/test";
constexpr const char* kDrag = "Res/appui/ui/script/imgui/test/test_drag";

bool has_line(const std::vector<std::string>& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

TEST(StressTest, RunsInTheEditorWithTheWindowAndTheEditorsModules) {
  LibraryScriptsState t;
  t.load(kStress);
  t.frames(300);
  EXPECT_TRUE(t.lines(host::Level::warn).empty()) << t.lines(host::Level::warn).front();
  const std::string bar = t.with_text("toggle line");
  ASSERT_FALSE(bar.empty());
  // The title bar is the page's first child: a press and its release move
  // the editor's window.
  const std::string page = t.controls.find(bar)->parent;
  const std::string title = t.controls.find(page)->children.front();
  const auto r = t.rect(title);
  t.input.press(static_cast<int>(r.x + 500), static_cast<int>(r.y + 15), 1);
  t.input.release(static_cast<int>(r.x + 500), static_cast<int>(r.y + 15), 1);
  EXPECT_EQ(t.stand_ins.editor.window_drags(), (std::vector<std::string>{"begin", "end"}));
}

TEST(StressTest, WithoutAnEditorItWarnsOnceAndDrawsTheRest) {
  LibraryScriptsState t(host::StateKind::game);
  t.load(kStress);
  t.frames(5);
  const auto warnings = t.lines(host::Level::warn);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("no editor host"), std::string::npos);
  EXPECT_FALSE(t.with_text("toggle line").empty());
}

TEST(StressTest, TheListDeclaresOnlyTheRowsInView) {
  LibraryScriptsState t;
  t.load(kStress);
  t.frames(3);
  // The container: the list's one child, as high as all 1000 rows.
  const auto containers = t.under("main", [&](const std::string& id) {
    const auto* layout = t.controls.property(id, "layout");
    const auto* table = layout ? std::get_if<std::shared_ptr<host::ControlTable>>(layout) : nullptr;
    if (table == nullptr || !*table) return false;
    auto it = (*table)->fields.find("height");
    return it != (*table)->fields.end() && host::number_of(&it->second) == 15000.0;
  });
  ASSERT_EQ(containers.size(), 1u);
  EXPECT_EQ(t.rect(containers[0]).height, 15000);
  EXPECT_EQ(t.rect(t.controls.find(containers[0])->parent).height, 500) << "the visible range is 0 to 500";
  std::vector<std::string> rows;
  for (const auto& row : t.controls.find(containers[0])->children) {
    rows.push_back(t.text(t.controls.find(row)->children.front()));
  }
  std::vector<std::string> expected;
  for (int k = 1; k <= 34; ++k) expected.push_back(std::to_string(k));
  EXPECT_EQ(rows, expected) << "row 34 spans 495 to 510, row 35 starts past 500";
  const auto last = t.rect(t.controls.find(containers[0])->children.back());
  EXPECT_EQ(last.y - t.rect(containers[0]).y, 495);
}

TEST(StressTest, ToggleLineSwitchesTheGridAndPrintsOnceTheNewGridIsDrawn) {
  LibraryScriptsState t;
  t.load(kStress);
  t.frames(2);
  // The longest row holding a label "20": a row of the grid.
  auto cells_in_first_row = [&] {
    size_t most = 0;
    for (const auto& cell : t.under("main", [&](const std::string& id) { return t.text(id) == "20"; })) {
      most = std::max(most, t.controls.find(t.controls.find(cell)->parent)->children.size());
    }
    return most;
  };
  EXPECT_EQ(cells_in_first_row(), 20u);
  t.printed();
  t.input.report("on_click", t.with_text("toggle line"), 1, 0, 0);
  EXPECT_TRUE(t.lines(host::Level::error).empty()) << t.lines(host::Level::error).front();
  t.frames(1);
  EXPECT_TRUE(t.printed().empty());
  t.frames(4);  // each next-frame callback runs on the second pass after it was queued
  const auto lines = t.printed();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NO_THROW((void)std::stod(lines[0])) << lines[0];
  EXPECT_EQ(cells_in_first_row(), 60u);
}

struct DragState : LibraryScriptsState {
  explicit DragState(host::StateKind kind = host::StateKind::editor) : LibraryScriptsState(kind) {
    load(kDrag);
    frames(3);
  }
  std::string label(int i) { return with_text(item(i)); }
  // The text the data set holds at `i`, read from the screen in order.
  std::string item(int i) {
    static const char* texts[] = {"drag drop me1", "drag drop me2222", "drag drop me 33333"};
    return texts[i - 1];
  }
  void centre(const std::string& id, int& x, int& y) {
    const auto r = rect(id);
    x = static_cast<int>(r.x + r.width / 2);
    y = static_cast<int>(r.y + r.height / 2);
  }
  // Drags from (x0, y0) to (x1, y1) over a few frames and lets go.
  void drag(int x0, int y0, int x1, int y1) {
    input.press(x0, y0, 1);
    input.move(x0 + 5, y0 + 5);
    frames(1);
    input.move(x1, y1);
    frames(1);
    input.release(x1, y1, 1);
    frames(3);
  }
  // The drop labels' texts, in the order they are declared.
  std::vector<std::string> order() {
    const std::string container = controls.find(label(1))->parent;
    std::vector<std::string> texts;
    for (const auto& id : controls.find(container)->children) texts.push_back(text(id));
    return texts;
  }
};

TEST(DragDemonstration, ADropOnAnotherLabelSwapsTheItems) {
  for (const auto kind : {host::StateKind::editor, host::StateKind::game}) {
    DragState t(kind);
    int x1 = 0, y1 = 0, x3 = 0, y3 = 0;
    t.centre(t.label(1), x1, y1);
    t.centre(t.label(3), x3, y3);
    t.printed();
    t.drag(x1, y1, x3, y3);
    const auto lines = t.printed();
    EXPECT_TRUE(has_line(lines, "drag start"));
    EXPECT_TRUE(has_line(lines, "drop success"));
    EXPECT_TRUE(has_line(lines, "drag end"));
    EXPECT_FALSE(has_line(lines, "drop failed"));
    EXPECT_EQ(t.order(), (std::vector<std::string>{t.item(3), t.item(2), t.item(1)}));
    std::string json;
    host::append_json(json, *t.controls.property(t.label(3), "color"));
    EXPECT_EQ(json, "\"#00ff00\"") << "the item's colour goes with it";
    t.frames(300);
  }
}

TEST(DragDemonstration, ADropOnNothingOrItselfFailsAndChangesNothing) {
  DragState t;
  const auto before = t.order();
  for (const int away : {300, 0}) {
    int x = 0, y = 0;
    t.centre(t.label(1), x, y);
    t.printed();
    t.drag(x, y, x, y + away);
    const auto lines = t.printed();
    EXPECT_TRUE(has_line(lines, "drag start")) << away;
    EXPECT_TRUE(has_line(lines, "drag end")) << away;
    EXPECT_TRUE(has_line(lines, "drop failed")) << away;
    EXPECT_FALSE(has_line(lines, "drop success")) << away;
    EXPECT_EQ(t.order(), before) << away;
  }
}

// The label's place in UI units, scaled and put in its container, keeps
// the pointer where it grabbed the label: its left edge is where the
// pointer's move took the grabbed edge.
TEST(DragDemonstration, TheMovableLabelKeepsItsGrabOffset) {
  DragState t;
  const std::string label = t.with_text("drag me");
  ASSERT_FALSE(label.empty());
  const auto start = t.rect(label);
  const auto container = t.rect(t.controls.find(label)->parent);
  const int grab_x = static_cast<int>(start.x + 20), grab_y = static_cast<int>(start.y + 30);
  t.input.press(grab_x, grab_y, 1);
  t.input.move(grab_x + 5, grab_y + 5);
  t.frames(1);
  t.input.move(grab_x + 60, grab_y + 40);
  t.frames(2);
  const double scale = std::stod(t.eval("base.ui.auto_scale.current_scale()"));
  const auto* layout = t.controls.property(label, "layout");
  ASSERT_NE(layout, nullptr);
  const auto& fields = std::get<std::shared_ptr<host::ControlTable>>(*layout)->fields;
  const auto& position = std::get<std::shared_ptr<host::ControlTable>>(fields.at("position"))->list;
  ASSERT_EQ(position.size(), 2u);
  EXPECT_NEAR(container.x + *host::number_of(&position[0]) * scale, start.x + 60, 1e-6);
  EXPECT_NEAR(container.y + *host::number_of(&position[1]) * scale, start.y + 40, 1e-6);
  t.input.release(grab_x + 60, grab_y + 40, 1);
  t.frames(2);
}

}  // namespace
