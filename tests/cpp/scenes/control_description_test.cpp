// Control descriptions as JSON texts: records in order under their
// parents, property values by kind, and the texts refused.
#include "scenes/host/control_description.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Pins the flattening: a control's record comes before those of its children, and a child's whole
// subtree comes before its next sibling, so c under b precedes d. The second argument becomes the
// parent of the outermost control.
TEST(ControlDescription, TheControlAndItsChildrenInOrderEachUnderItsParent) {
  const auto records = scenes::control_records(
      R"({"id": "a", "type": "panel", "color": "#FF0000", "static": false, "z_index": 20,
          "layout": {"position": [100, 100], "grow_width": 0.5},
          "children": [{"id": "b", "type": "label", "children": [{"id": "c"}]}, {"id": "d", "type": "button"}]})",
      "root_id");
  ASSERT_EQ(records.size(), 4u);
  // c gives no type in the text and comes out as "panel".
  const char* expected[][3] = {{"a", "panel", "root_id"}, {"b", "label", "a"}, {"c", "panel", "b"}, {"d", "button", "a"}};
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].id, expected[i][0]);
    EXPECT_EQ(records[i].type, expected[i][1]);
    EXPECT_EQ(records[i].parent, expected[i][2]);
  }
  const auto& props = records[0].properties;
  // The children become records of their own, so the property must not stay behind on the parent.
  EXPECT_EQ(props.count("children"), 0u);
  EXPECT_EQ(std::get<std::string>(props.at("color")), "#FF0000");
  EXPECT_EQ(std::get<bool>(props.at("static")), false);
  // std::get throws on another alternative, so these lines check the stored kind too: 20 is kept
  // as an integer, 0.5 as a double.
  EXPECT_EQ(std::get<std::int64_t>(props.at("z_index")), 20);
  const auto& layout = *std::get<std::shared_ptr<host::ControlTable>>(props.at("layout"));
  EXPECT_EQ(std::get<double>(layout.fields.at("grow_width")), 0.5);
  const auto& position = *std::get<std::shared_ptr<host::ControlTable>>(layout.fields.at("position"));
  EXPECT_EQ(position.list.size(), 2u);
}

TEST(ControlDescription, TextsThatAreNoDescriptionAreRefused) {
  std::string deep;
  // Nesting this deep must end in an exception. A reader that recursed once per bracket without a
  // bound could exhaust the stack instead.
  for (int i = 0; i < 100000; ++i) deep += '[';
  const std::string cases[] = {
      "",  "not json", "[1, 2]", R"({"type": "panel"})", R"({"id": 5})", R"({"id": "a", "children": [7]})",
      R"({"id": "a", "layout": )" + deep,
  };
  for (const auto& text : cases) {
    // Cutting the text to 40 characters keeps the 100000 brackets out of a failure message.
    EXPECT_THROW(scenes::control_records(text, ""), std::runtime_error) << text.substr(0, 40);
  }
  EXPECT_THROW(scenes::control_value(deep), std::runtime_error);
}

}  // namespace
