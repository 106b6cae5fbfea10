// The canvas brush: each operation reaches the host's canvas with the
// control id first; polygon points travel as JSON text.
#include "test_state.hpp"

namespace {

using testing_support::TestState;

TEST(Brush, OperationsReachTheCanvasWithItsIdFirst) {
  TestState t;
  t.start_up();
  t.run(R"(
    ui = base.ui
    ui.canvas = ui.template(function(t) return ui.view({type = 'canvas', name = t.name, id = t.id}) end, 'plain_canvas')
    ui.create(ui.canvas({id = 'board'}))
  )");
  // A frame runs between creating the canvas control and making the brush that refers to it by id.
  t.driver->frame(16);
  // `clear` discards what was drawn so far, so the expected drawing starts at `set_line_width` and
  // holds neither the first line nor the clear itself.
  t.run(R"(
    b = ui.brush.create('board')
    b:draw_line(0, 0, 10, 10)
    b:clear()
    b:set_line_width(2)
    b:set_line_color(0xff0000ff)
    b:set_fill_color(0x00ff00ff)
    b:draw_polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}})
    b:fill_polygon({{0, 0}, {2, 2}, {2, 0}})
    b:draw_circle(5, 5, 3)
    b:fill_circle(5, 5, 1.5)
    b:draw_image('pic.png', 1, 2, 30, 40)
    b:rotate(5, 5, 90)
  )");
  const auto* board = t.controls.find("board");
  ASSERT_NE(board, nullptr);
  // The framework's writer lays its text out over lines; the host reads the
  // values.
  std::vector<std::string> drawing;
  // The loop takes each line by value because it erases from it; the recorded drawing stays as it
  // was.
  for (std::string line : board->drawing) {
    // These are two-character escapes, a backslash and a letter, because the JSON text is itself
    // quoted inside the argument list. Hence `erase` removes two characters at a time.
    for (const char* space : {"\\n", "\\t"}) {
      for (auto at = line.find(space); at != std::string::npos; at = line.find(space)) line.erase(at, 2);
    }
    drawing.push_back(line);
  }
  // Colors arrive as plain integers: 0xff0000ff is 4278190335. Polygon points arrive as one quoted
  // string, not as a nested list.
  EXPECT_EQ(drawing, (std::vector<std::string>{
                                "set_line_width [2]",
                                "set_line_color [4278190335]",
                                "set_fill_color [16711935]",
                                R"(draw_polygon ["[[0,0],[0,1],[1,1],[1,0]]"])",
                                R"(fill_polygon ["[[0,0],[2,2],[2,0]]"])",
                                "draw_circle [5,5,3]",
                                "fill_circle [5,5,1.5]",
                                R"(draw_image ["pic.png",1,2,30,40])",
                                "rotate [5,5,90]",
                            }));
  // The call log, unlike the drawing, still holds the line that `clear` removed, and it keeps the
  // control id apart from the operation's name.
  const auto& calls = t.controls.calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().name, "draw_line");
  EXPECT_EQ(calls.front().id, "board");

  auto outcome = t.state->run_string("b.draw_line({}, 1, 2, 3, 4)", "=(test)");
  EXPECT_FALSE(outcome.ok) << "only a brush draws";
  // A string in place of the point table must raise an error.
  outcome = t.state->run_string("b:draw_polygon('square')", "=(test)");
  EXPECT_FALSE(outcome.ok);
}

}  // namespace
