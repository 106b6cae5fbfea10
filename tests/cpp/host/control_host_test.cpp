// The headless control host: its tree operations and its layout engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

#include "host/headless/control_tree.hpp"

namespace {

using host::ControlRecord;
using host::ControlTable;
using host::ControlValue;
using host::HeadlessControls;

// A `ControlTable` has a named part and a list part. This fills the named one, as used for layouts
// and fonts; `pair` below fills the list, as used for ratios and positions.
std::shared_ptr<ControlTable> record(host::ControlFields fields) {
  auto table = std::make_shared<ControlTable>();
  table->fields = std::move(fields);
  return table;
}

std::shared_ptr<ControlTable> pair(double a, double b) {
  auto table = std::make_shared<ControlTable>();
  table->list = {a, b};
  return table;
}

ControlRecord control(std::string id, std::string parent,
                      host::ControlFields layout = {}) {
  ControlRecord r;
  r.type = "panel";
  r.id = std::move(id);
  r.parent = std::move(parent);
  // An empty layout adds no property at all, so such a control has no `layout` entry to look up or
  // change.
  if (!layout.empty()) r.properties["layout"] = record(std::move(layout));
  return r;
}

std::vector<std::string> children(const HeadlessControls& host, const char* id) {
  // The id must exist, since the result of `find` is used unchecked. The copy gives the tests a
  // plain vector to compare with.
  const auto& list = host.find(id)->children;
  return {list.begin(), list.end()};
}

std::string json(const ControlValue* value) {
  // A missing property gives a text that is not valid JSON, so it can't be mistaken for a stored
  // value, not even for a null.
  if (!value) return "<none>";
  std::string out;
  host::append_json(out, *value);
  return out;
}

TEST(ControlHost, ParentsOrderAndRemoval) {
  HeadlessControls host;
  host.create({control("p", ""), control("a", "p"), control("b", "p"), control("c", "p"),
               control("q", "")});
  struct Case {
    const char* id;
    const char* other;
    int position;
    std::vector<std::string> expected;
  };
  // The cases build on each other, each starting from the order the one before it left: a b c,
  // then c a b, a c b, b a c and b c a. Moving or dropping a case changes what the later ones must
  // expect.
  const Case cases[] = {
      {"c", "a", 0, {"c", "a", "b"}},  // before
      {"c", "a", 1, {"a", "c", "b"}},  // after
      {"b", "", 2, {"b", "a", "c"}},   // first
      {"a", "", 3, {"b", "c", "a"}},   // last
  };
  for (const auto& c : cases) {
    host.call("set_order", c.id, {std::string(c.other), std::int64_t{c.position}});
    EXPECT_EQ(children(host, "p"), c.expected) << c.id << " " << c.position;
  }
  host.call("set_parent", "c", {std::string("q")});
  EXPECT_EQ(children(host, "p"), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(host.find("c")->parent, "q");
  host.remove("p");
  EXPECT_EQ(host.find("a"), nullptr);
  EXPECT_EQ(host.find("b"), nullptr);
  host.remove("never");
  // The list records the calls, not their effect: `a` and `b` went with their parent and are not
  // named, while an id that never existed is.
  EXPECT_EQ(host.removals(), (std::vector<std::string>{"p", "never"}));
  EXPECT_EQ(std::vector<std::string>(host.top().begin(), host.top().end()),
            std::vector<std::string>{"q"});
}

TEST(ControlHost, AControlNeverMovesUnderItselfOrItsDescendants) {
  HeadlessControls host;
  host.create({control("p", ""), control("a", "p"), control("b", "a")});
  // Tries the control itself, its child and its grandchild. Accepting any of them would close a
  // loop cut off from the top level, and a walk along the parents would not end.
  for (const char* parent : {"p", "a", "b"}) {
    host.call("set_parent", "p", {std::string(parent)});
    EXPECT_EQ(host.find("p")->parent, "") << parent;
  }
  // Moving up to a grandparent is allowed, and the moved control goes behind the children already
  // there.
  host.call("set_parent", "b", {std::string("p")});
  EXPECT_EQ(children(host, "p"), (std::vector<std::string>{"a", "b"}));
  host.remove("p");
  EXPECT_EQ(host.find("b"), nullptr);
  EXPECT_TRUE(host.top().empty());
}

// Siblings stack by z_index, then by order; a child stays above its
// parent, and a raised parent lifts its subtree over its siblings'.
TEST(ControlHost, HitTestsFollowZIndexAmongSiblings) {
  // Every control gets the same size and so covers the same rectangle. The point tested lies in
  // all the shown ones, which leaves the stacking order alone to decide.
  const host::ControlFields full{{"width", 100.0}, {"height", 100.0}};
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, ControlValue>> z;  // id, z_index
    const char* expected;
  };
  // Expecting `a1` rather than `a` checks both halves of the rule: raising `a` lifts its whole
  // subtree above `b1`, and within that subtree the child still lies over its parent.
  const Case cases[] = {
      {"later sibling on top", {}, "b1"},
      {"higher z below in order", {{"a", std::int64_t{99}}}, "a1"},
      {"equal z: later wins", {{"a", std::int64_t{5}}, {"b", std::int64_t{5}}}, "b1"},
      {"negative z sinks", {{"b", std::int64_t{-1}}}, "a1"},
      {"fractional z", {{"a", 0.5}}, "a1"},
      {"non-finite z counts as 0", {{"a", std::numeric_limits<double>::quiet_NaN()}}, "b1"},
      {"top-level z", {{"q", std::int64_t{9999}}}, "q"},
  };
  for (const auto& c : cases) {
    HeadlessControls host;
    host.create({control("p", "", full), control("a", "p", full), control("a1", "a", full),
                 control("b", "p", full), control("b1", "b", full), control("q", "", full)});
    // q is a top-level control drawn after p: on top unless p is raised.
    host.set("q", "show", false);
    for (const auto& [id, value] : c.z) {
      // `q` stays hidden in the cases that don't name it, as it would otherwise cover the controls
      // under test.
      if (std::string_view(id) == "q") host.set("q", "show", true);
      host.set(id, "z_index", value);
    }
    const auto at = *host.rect("p");  // all the same rectangle
    EXPECT_EQ(host.control_at(at.x + 50, at.y + 50), c.expected) << c.name;
  }
}

// A chain deeper than the C++ stack would take in recursive walks.
TEST(ControlHost, AVeryDeepChainIsLaidOutDumpedAndRemoved) {
  HeadlessControls host;
  std::vector<ControlRecord> batch{control("0", "", {{"width", 100.0}, {"height", 100.0}})};
  constexpr int kDepth = 50000;
  for (int i = 1; i <= kDepth; ++i) {
    batch.push_back(control(std::to_string(i), std::to_string(i - 1), {{"grow_width", 0.5}, {"height", 10.0}}));
  }
  host.create(std::move(batch));
  // Each level takes half of its parent's width, so control 2 is 100 / 2 / 2 = 25 wide. After
  // 50000 halvings the value is far below the smallest double and has become exactly 0, hence the
  // plain comparison.
  EXPECT_EQ(host.rect(std::to_string(kDepth))->width, 0);
  EXPECT_EQ(host.rect("2")->width, 25);
  const std::string dump = host.dump_json();
  // The end of the text holds the brackets that close the outermost control, so finding them shows
  // that the dump came all the way back up from the deepest level.
  EXPECT_EQ(dump.substr(dump.size() - 4), "]}]\n");
  host.remove("0");
  EXPECT_EQ(host.find(std::to_string(kDepth)), nullptr);
}

TEST(ControlHost, WritesMergeRecordsAndReadsAnswer) {
  HeadlessControls host;
  host.create({control("x", "", {{"width", std::int64_t{10}}, {"height", std::int64_t{20}}})});
  // A record is merged into the one already there: `width` becomes 30 and the `height` of 20 from
  // the creation stays. A plain value such as the text below is replaced outright.
  host.set("x", "layout", record({{"width", std::int64_t{30}}}));
  host.set("x", "text", std::string("hi"));
  host.set("x", "text", std::string("again"));
  host.show("x", false);
  EXPECT_EQ(json(host.property("x", "layout")), R"({"height":20,"width":30})");
  EXPECT_EQ(json(host.property("x", "text")), R"("again")");
  EXPECT_EQ(json(host.property("x", "show")), "false");
  auto read = host.call("get_text", "x", {});
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(json(&read[0]), R"("again")");
  // A method the host does not know answers with an empty list instead of failing.
  EXPECT_TRUE(host.call("get_nothing", "x", {}).empty());
  host.set("x", "image", std::string("a.png"));
  // The size is stored for the image's name, not for the control; `get_image_wh` finds it through
  // the `image` property written just before.
  host.set_image_size("a.png", 64, 32);
  auto size = host.call("get_image_wh", "x", {});
  ASSERT_EQ(size.size(), 2u);
  EXPECT_EQ(json(&size[0]) + "," + json(&size[1]), "64,32");
  // Subscriptions are not counted: after subscribing twice, one unsubscribe is enough to remove
  // `on_click`.
  host.call("subscribe", "x", {std::string("on_click")});
  host.call("subscribe", "x", {std::string("on_click")});
  host.call("subscribe", "x", {std::string("on_drag")});
  host.call("unsubscribe", "x", {std::string("on_click")});
  EXPECT_EQ(host.find("x")->events, std::vector<std::string>{"on_drag"});
  host.set("gone", "text", std::string("t"));  // recorded, changes nothing
  // Counts five writes to `x` (layout, text twice, show and image) and the one to the missing
  // control. Creation, subscriptions and the image size are not among them.
  EXPECT_EQ(host.writes().size(), 6u);
  EXPECT_EQ(host.find("gone"), nullptr);
}

TEST(ControlHost, RepeatedIdTakesThePlaceOfTheEarlier) {
  HeadlessControls host;
  host.create({control("p", ""), control("x", "p"), control("y", "x")});
  // The new `x` names no parent, so it leaves the children of `p` and becomes a top-level control.
  // The old one's child `y` is not handed over but goes with it.
  host.create({control("x", "")});
  EXPECT_TRUE(children(host, "p").empty());
  EXPECT_EQ(host.find("y"), nullptr);
  EXPECT_EQ(host.find("x")->parent, "");
}

TEST(ControlHost, AnEmptyIdIsATopLevelControlThatParentsNothing) {
  HeadlessControls host;
  host.create({control("", "", {{"width", 10.0}, {"height", 10.0}}),
               control("x", "", {{"width", 20.0}, {"height", 10.0}})});
  EXPECT_EQ(std::vector<std::string>(host.top().begin(), host.top().end()),
            (std::vector<std::string>{"", "x"}));
  EXPECT_EQ(host.find("x")->parent, "");
  for (int pass = 0; pass < 2; ++pass) {  // each layout leaves the tree whole
    ASSERT_TRUE(host.rect("x").has_value());
    EXPECT_EQ(host.rect("x")->width, 20) << pass;
    ASSERT_NE(host.find(""), nullptr) << pass;
    // Changes the tree between the two passes, so the second one is not just a repeated read of an
    // untouched tree.
    host.set("x", "text", std::string("t"));
  }
  host.set("x", "layout", record({{"width", 30.0}}));
  EXPECT_EQ(host.rect("x")->width, 30) << "a layout write is laid out again";
  EXPECT_NE(host.dump_json().find("\"id\":\"x\""), std::string::npos);
}

// One child in a 200 x 100 parent that has `parent_layout`.
struct LayoutCase {
  const char* name;
  host::ControlFields parent_layout;
  host::ControlFields child_layout;
  host::Rect expected;
};

TEST(ControlHost, LayoutOfOneChild) {
  using F = host::ControlFields;
  // The parent fills the 200 x 100 screen. A 20 x 10 child is centred at (200 - 20) / 2 = 90 and
  // (100 - 10) / 2 = 45. A ratio of 2 to 1 turns a width of 40 into a height of 20, and a padding
  // of 10 leaves 180 x 80. A `position` replaces the centring and is measured from the parent's
  // corner, with `translate` as a share of the parent's size: x = 10 + 1 + 0.5 * 200 = 111 and y =
  // 20 + 2 + 0.1 * 100 = 32.
  const LayoutCase cases[] = {
      {"centred by default", {}, {{"width", 20.0}, {"height", 10.0}}, {90, 45, 20, 10}},
      {"start and end", {}, {{"width", 20.0}, {"height", 10.0}, {"row_self", std::string("start")},
                             {"col_self", std::string("end")}}, {0, 90, 20, 10}},
      {"grow shares", {}, {{"grow_width", 0.5}, {"grow_height", 1.0}}, {50, 0, 100, 100}},
      {"ratio gives the other side", {}, {{"width", 40.0}, {"ratio", pair(2, 1)}}, {80, 40, 40, 20}},
      {"negative size counts as absent", {}, {{"width", -1.0}, {"grow_width", 1.0}, {"height", 10.0}},
       {0, 45, 200, 10}},
      {"padding shrinks the inner box", {{"padding", 10.0}}, {{"grow_width", 1.0}, {"grow_height", 1.0}},
       {10, 10, 180, 80}},
      {"margin record on some sides", {}, {{"width", 20.0}, {"height", 10.0}, {"row_self", std::string("start")},
                                           {"col_self", std::string("start")},
                                           {"margin", record(F{{"left", 5.0}, {"top", 3.0}})}},
       {5, 3, 20, 10}},
      {"position, relative and translate", {}, {{"width", 20.0}, {"height", 10.0}, {"position", pair(10, 20)},
                                               {"relative", pair(1, 2)}, {"translate", pair(0.5, 0.1)}},
       {111, 32, 20, 10}},
  };
  for (const auto& c : cases) {
    HeadlessControls host;
    host.set_screen(200, 100);
    auto parent = control("p", "", c.parent_layout);
    auto& layout = parent.properties["layout"];
    // `control` adds no layout when the case has none, and the lookup above then makes an empty
    // value. It must become a record first, as `std::get` on the empty value would throw.
    if (std::holds_alternative<std::monostate>(layout)) layout = record({});
    auto* fields = &std::get<std::shared_ptr<ControlTable>>(layout)->fields;
    (*fields)["grow_width"] = 1.0;
    (*fields)["grow_height"] = 1.0;
    host.create({parent, control("c", "p", c.child_layout)});
    const auto rect = *host.rect("c");
    EXPECT_EQ(std::vector<double>({rect.x, rect.y, rect.width, rect.height}),
              std::vector<double>({c.expected.x, c.expected.y, c.expected.width, c.expected.height}))
        << c.name;
  }
}

TEST(ControlHost, LayoutOfAFlow) {
  struct Case {
    const char* content;
    std::vector<double> xs;
  };
  // Three children of 20 leave 140 of the 200 free. Centred, they start at 70. `space_between`
  // puts 140 / 2 = 70 into each of the two gaps, giving 0, 90 and 180. `space_around` gives each
  // child 140 / 3, half of it on either side, so the first starts at 140 / 6, about 23.3, and the
  // last ends as far from the right edge.
  const Case cases[] = {
      {"start", {0, 20, 40}},
      {"center", {70, 90, 110}},
      {"end", {140, 160, 180}},
      {"space_between", {0, 90, 180}},
      {"space_around", {140.0 / 6, 90, 200 - 140.0 / 6 - 20}},
  };
  for (const auto& c : cases) {
    HeadlessControls host;
    host.set_screen(200, 100);
    host.create({control("p", "", {{"grow_width", 1.0}, {"grow_height", 1.0}, {"direction", std::string("row")},
                                   {"row_content", std::string(c.content)}})});
    for (const char* id : {"a", "b", "c"}) {
      host.create({control(id, "p", {{"width", 20.0}, {"height", 10.0}})});
    }
    std::vector<double> xs;
    for (const char* id : {"a", "b", "c"}) xs.push_back(host.rect(id)->x);
    // Compared with a tolerance, since the sixths of `space_around` have no exact double.
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.xs[i], 1e-9) << c.content << " " << i;
    EXPECT_EQ(host.rect("a")->y, 45) << "the cross axis centres";
  }
  HeadlessControls host;
  host.set_screen(200, 100);
  // The margin of 5 counts above and below `a`, so `b` starts at 5 + 30 + 5 = 40. It does not
  // narrow the grow share, which stays at the full 200. `b` ends at the right edge, at 200 - 50 =
  // 150.
  host.create({control("p", "", {{"grow_width", 1.0}, {"grow_height", 1.0}, {"direction", std::string("col")}}),
               control("a", "p", {{"grow_width", 1.0}, {"height", 30.0}, {"margin", 5.0}}),
               control("b", "p", {{"width", 50.0}, {"height", 10.0}, {"row_self", std::string("end")}})});
  EXPECT_EQ(host.rect("a")->y, 5);
  EXPECT_EQ(host.rect("a")->width, 200);
  EXPECT_EQ(host.rect("b")->y, 40);
  EXPECT_EQ(host.rect("b")->x, 150);
}

// What the tree calls back: animation steps and released callbacks.
struct Sink : host::ControlEvents {
  // Keeps the steps in the order they arrive, so tests can compare the sequence as well as the
  // values.
  void animation_step(host::Callback callback, double value) override {
    steps.emplace_back(callback.handle, value);
  }
  void release(host::Callback callback) override { released.push_back(callback.handle); }
  std::vector<std::pair<std::int64_t, double>> steps;
  std::vector<std::int64_t> released;
};

void animate(HeadlessControls& host, const char* id, std::int64_t handle, double ms) {
  host.call("animate", id, {std::string("opacity"), host::Callback{handle}, 0.0, 1.0, std::string(), ms});
}

// Takes and returns the record by value, so it can wrap a `control` call right inside a creation
// list.
ControlRecord with(ControlRecord r, const char* property, ControlValue value) {
  r.properties[property] = std::move(value);
  return r;
}

TEST(ControlHost, AnimationsStepWithTheFrames) {
  Sink sink;
  HeadlessControls host;
  host.listen(&sink);
  host.create({control("x", "")});
  host.call("animate", "x", {std::string("opacity"), host::Callback{7}, 0.0, 10.0, std::string("ease_in"), 100.0});
  // Two frames of 50 ms complete the 100 ms, and the third must add no step. Halfway, `ease_in`
  // gives the square of 0.5, so the value is 10 * 0.25 = 2.5.
  for (int i = 0; i < 3; ++i) host.advance(50);
  EXPECT_EQ(sink.steps, (std::vector<std::pair<std::int64_t, double>>{{7, 2.5}, {7, 10.0}}));
  host.call("animate", "x", {std::string("opacity"), host::Callback{8}, 0.0, 1.0, std::string("linear"), 100.0});
  // Removed before its first frame, so callback 8 has no step at all and the count stays at the
  // two from before.
  host.remove("x");
  host.advance(50);
  EXPECT_EQ(sink.steps.size(), 2u) << "a removed control's animation stops";
}

TEST(ControlHost, ACustomTransitionPlaysItsValuesAndTheOthersAreOnlyRecorded) {
  Sink sink;
  HeadlessControls host;
  host.listen(&sink);
  host.create({control("x", "")});
  auto custom = std::make_shared<host::ControlTable>();
  custom->fields = {{"time", 100.0}, {"func", std::string("ease_in")}, {"from", 0.0}, {"to", 10.0},
                    {"callback", host::Callback{9}}};
  auto transition = std::make_shared<host::ControlTable>();
  transition->fields = {{"custom", custom}};
  host.set("x", "transition", transition);
  auto position = std::make_shared<host::ControlTable>();
  position->fields = {{"position", std::make_shared<host::ControlTable>()}};
  // This second record is merged into the first, so `custom` stays in the property and goes on
  // playing. The `position` entry produces no steps of its own.
  host.set("x", "transition", position);
  for (int i = 0; i < 3; ++i) host.advance(50);
  EXPECT_EQ(sink.steps, (std::vector<std::pair<std::int64_t, double>>{{9, 2.5}, {9, 10.0}}));
  EXPECT_TRUE(sink.released.empty()) << "the property still holds the callback";
}

TEST(ControlHost, CallbacksAreReleasedOnceNothingInTheTreeKeepsThem) {
  using host::Callback;
  using Handles = std::vector<std::int64_t>;
  const struct {
    const char* what;
    std::function<void(HeadlessControls&)> act;
    // The release order inside one action is left open; the results are sorted before they are
    // compared.
    Handles released;  // sorted
    size_t kept;
  } cases[] = {
      {"an animation's after its last step, a running one stays",
       [](HeadlessControls& h) {
         h.create({control("x", "")});
         animate(h, "x", 1, 100);
         animate(h, "x", 2, 300);
         // The two frames add up to 100 ms, which ends animation 1. Animation 2 has 200 ms to go
         // and accounts for the one callback kept.
         h.advance(50);
         h.advance(50);
       },
       {1}, 1},
      {"a removed control's, its children's and their animations'",
       [](HeadlessControls& h) {
         // Callback 2 sits inside a record on a child, so removing `p` has to search nested values
         // down the subtree. The animation on `other` is untouched and keeps callback 4.
         h.create({with(control("p", ""), "on_click", Callback{1}),
                   with(control("c", "p"), "handlers", record({{"a", Callback{2}}})),
                   control("other", "")});
         animate(h, "c", 3, 100);
         animate(h, "other", 4, 100);
         h.remove("p");
       },
       {1, 2, 3}, 1},
      {"a replaced property's; a merged record keeps what it still holds",
       [](HeadlessControls& h) {
         h.create({with(control("x", ""), "h", Callback{1})});
         h.set("x", "h", Callback{2});
         h.set("x", "r", record({{"a", Callback{3}}, {"b", Callback{4}}}));
         // Merging replaces `a`, which frees 3, but leaves `b` with 4. Together with 2 in `h` and
         // the new 5, that makes three kept.
         h.set("x", "r", record({{"a", Callback{5}}}));
       },
       {1, 3}, 3},
      {"what the tree never keeps, at once",
       [](HeadlessControls& h) {
         h.create({control("x", "")});
         // Three ways in which a callback arrives but finds no place: a write to a missing
         // control, an argument of a call that stores nothing, and an animation on a missing
         // control. If they were not released here, no later event would do it.
         h.set("missing", "h", Callback{1});
         h.call("focus", "x", {Callback{2}});
         animate(h, "missing", 3, 100);
       },
       {1, 2, 3}, 0},
      {"a control replaced by one of the same id",
       [](HeadlessControls& h) {
         h.create({with(control("x", ""), "h", Callback{1})});
         h.create({with(control("x", ""), "h", Callback{2})});
       },
       {1}, 1},
      {"one kept in two places goes with the last",
       [](HeadlessControls& h) {
         h.create({with(control("x", ""), "h", Callback{1}), with(control("y", ""), "h", Callback{1})});
         // `y` still holds the same handle, so releasing it with `x` would leave `y` with a dead
         // callback.
         h.remove("x");
       },
       {}, 1},
  };
  for (const auto& c : cases) {
    // Declared before the host, which keeps a pointer to it, so the sink is still there while the
    // host is destroyed.
    Sink sink;
    HeadlessControls host;
    host.listen(&sink);
    c.act(host);
    std::sort(sink.released.begin(), sink.released.end());
    EXPECT_EQ(sink.released, c.released) << c.what;
    EXPECT_EQ(host.callbacks_kept(), c.kept) << c.what;
  }
}

TEST(ControlHost, AnimationsStepOnThePumpItWasGiven) {
  Sink sink;
  host::Pump pump;
  {
    HeadlessControls host(&pump);
    host.listen(&sink);
    host.create({control("x", "")});
    animate(host, "x", 1, 100);
    // Half of the 100 ms from 0 to 1 gives the 0.5 expected below. The test doesn't call
    // `advance`; the pump given at construction drives the step.
    pump.run(50);
    EXPECT_EQ(sink.steps, (std::vector<std::pair<std::int64_t, double>>{{1, 0.5}}));
  }
  pump.run(50);  // the tree that ended no longer steps
  EXPECT_EQ(sink.steps.size(), 1u);
}

}  // namespace

namespace {

ControlRecord label(std::string id, std::string parent, std::string text, host::ControlFields layout,
                    std::optional<double> font_size = {}) {
  ControlRecord r = control(std::move(id), std::move(parent), std::move(layout));
  r.type = "label";
  r.properties["text"] = std::move(text);
  // Without a size the label gets no `font` property, and its text is measured with the default,
  // which the sizes expected below put at 14.
  if (font_size) r.properties["font"] = record({{"size", *font_size}});
  return r;
}

}  // namespace

// A side of -1 takes the content's size: a label's text by its characters
// and font size, a panel's children with their margins and its padding.
TEST(ControlHost, FitContentSizes) {
  using F = host::ControlFields;
  HeadlessControls host;
  // `fill` has no width of its own to offer, so `p` is fitted to the others first: `b` with its
  // margins needs 10 + 50 + 30 = 90, and the padding makes it 94. `fill` then takes the 90 left
  // inside the padding. The width of `b` comes from two wide characters at 20 and one narrow one
  // at 10.
  host.create({control("p", "", {{"width", -1.0}, {"height", -1.0}, {"padding", 2.0},
                                 {"direction", std::string("col")}}),
               label("a", "p", "abcd", {{"width", -1.0}, {"height", -1.0}}),
               label("b", "p", "选择x", {{"width", -1.0}, {"height", 10.0},
                                        {"margin", record(F{{"left", 10.0}, {"right", 30.0}})}}, 20.0),
               control("fill", "p", {{"grow_width", 1.0}, {"height", 5.0}})});
  EXPECT_EQ(host.rect("a")->width, 28) << "half of 14 per character";
  EXPECT_EQ(host.rect("a")->height, 14);
  EXPECT_EQ(host.rect("b")->width, 50) << "20 per wide character, 10 per narrow one";
  const auto p = *host.rect("p");
  EXPECT_EQ(p.width, 2 + 10 + 50 + 30 + 2) << "the widest child with its margins, and the padding";
  EXPECT_EQ(p.height, 2 + 14 + 10 + 5 + 2) << "a column adds its children up";
  EXPECT_EQ(host.rect("fill")->width, 90) << "a grow share takes the fitted size";
  // Twenty characters at 7 each make 140, more than the 90 of `b`, so `a` now decides the width of
  // the panel.
  host.set("a", "text", std::string("abcdefghijklmnopqrst"));
  EXPECT_EQ(host.rect("p")->width, 2 + 140 + 2) << "a new text is laid out again";
}
