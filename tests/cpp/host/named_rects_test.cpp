// The stand-in for the rectangles by name: the asking state's tree answers
// with its first control of that name, and a scripted answer takes the
// tree's place until it is taken back.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "test_state.hpp"

namespace {

using testing_support::TestState;

host::ControlRecord named(std::string id, std::string parent, std::string name, double width) {
  host::ControlRecord r;
  r.type = "panel";
  r.id = std::move(id);
  r.parent = std::move(parent);
  if (!name.empty()) r.properties["name"] = std::move(name);
  auto layout = std::make_shared<host::ControlTable>();
  layout->fields = {{"width", width}, {"height", 10.0}, {"row_self", std::string("start")},
                    {"col_self", std::string("start")}};
  r.properties["layout"] = layout;
  return r;
}

std::vector<double> sides(const std::optional<host::Rect>& rect) {
  if (!rect) return {};
  return {rect->x, rect->y, rect->width, rect->height};
}

TEST(NamedRects, TheFirstControlOfTheNameInTreeOrderAnswers) {
  TestState t;
  t.controls.create({named("a", "", "", 100), named("b", "", "btn", 30), named("a1", "a", "", 50),
                     named("a2", "a1", "btn", 20)});
  EXPECT_EQ(t.controls.named("btn"), "a2") << "the first top-level control's subtree comes first";
  EXPECT_EQ(t.controls.named("none"), "");

  auto& rects = t.stand_ins.named_rects;
  EXPECT_EQ(sides(rects.rect_by_name(*t.state, "btn")), (std::vector<double>{0, 0, 20, 10}));
  EXPECT_EQ(sides(rects.rect_by_name(*t.state, "none")), std::vector<double>{});

  rects.script("btn", std::nullopt);
  EXPECT_EQ(sides(rects.rect_by_name(*t.state, "btn")), std::vector<double>{}) << "none yet";
  rects.script("btn", host::Rect{1, 2, 3, 4});
  EXPECT_EQ(sides(rects.rect_by_name(*t.state, "btn")), (std::vector<double>{1, 2, 3, 4}));
  rects.unscript("btn");
  t.controls.remove("a");
  EXPECT_EQ(sides(rects.rect_by_name(*t.state, "btn")), (std::vector<double>{0, 0, 30, 10}));
  EXPECT_EQ(rects.asked(), (std::vector<std::string>{"btn", "none", "btn", "btn", "btn"}));
}

}  // namespace
