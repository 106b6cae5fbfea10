// The headless host's scroll rects report their visible fractions from the
// content as laid out.
#include "host/headless/scroll_rects.hpp"
#include "test_state.hpp"

namespace {

using testing_support::TestState;

TEST(ScrollRects, VisibleFractionsForNoShortAndLongContent) {
  TestState s;
  s.start_up();
  s.run(R"(
    got = {}
    local function area(id, items)
      local t = {id = id, layout = {width = 200, height = 100, position = {0, 0}, direction = 'col'},
                 event = {on_scroll_rect_changed = function(...)
                   got[#got + 1] = table.concat({id, ...}, ' ')
                 end}}
      for i = 1, items do t[i] = base.ui.panel{layout = {width = 400, height = 30}} end
      base.ui.create(base.ui.scroll_rect(t), id)
    end
    area('none', 0)
    area('short', 2)
    area('long', 10)
  )");
  // The areas have to be laid out before the rects can measure their content.
  s.driver->frame(16);
  host::ScrollRects rects{*s.state, s.controls};
  // A fraction is the area's size over its content's. Width gives 200 / 400 = 0.5; two items are
  // 60 high and give 100 / 60, which is not cut to 1; ten are 300 high and give 100 / 300. An area
  // without items reports 1 both ways.
  struct Case {
    const char* id;
    double show_x, show_y;
  } cases[] = {{"none", 1, 1}, {"short", 0.5, 100.0 / 60}, {"long", 0.5, 100.0 / 300}};
  for (const auto& c : cases) {
    const auto report = rects.scroll_to(c.id, 0.5, 1);
    ASSERT_TRUE(report.has_value()) << c.id;
    EXPECT_NEAR(report->show_x, c.show_x, 1e-9) << c.id;
    EXPECT_NEAR(report->show_y, c.show_y, 1e-9) << c.id;
  }
  // After the id come the offsets, 0.5 * (400 - 200) = 100 and 1 * (300 - 100) = 200, then the
  // position asked for, then the two visible fractions.
  EXPECT_EQ(s.eval("got[3]"), "long 100.0 200.0 0.5 1.0 0.5 0.33333333333333");
  EXPECT_EQ(s.eval("#got"), "3");
  EXPECT_FALSE(rects.scroll_to("nothing", 0, 0).has_value());
}

}  // namespace
