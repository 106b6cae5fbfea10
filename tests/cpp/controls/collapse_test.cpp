// The collapsible section: toggled by its arrow and its head, coloured by
// the theme.
#include <string>

#include "controls/library_test_state.hpp"
#include "host/headless/input_injector.hpp"

namespace {

using testing_support::LibraryState;

// make leaves the parts in globals. The arrow is found by position, as the first child of the
// head's first child, so a change in that nesting breaks the tests. toggled() empties the list it
// returns, and a '?' in it would mean an event without its ui.
constexpr const char* kCollapse = R"(
  Collapse = require 'components.basic.collapse'
  toggles = {}
  function make(args)
    args.layout = {width = 300, position = {0, 0}}
    args.bind = {open = 'o'}
    args.on_toggle = function(e) toggles[#toggles + 1] = tostring(e.open) .. (e.ui and '' or '?') end
    root, outer = ui.create(Collapse(args))
    tick()
    head = find(root, 'collapse_head')
    area = head.child[1]
    arrow = area.child[1]
    body = find(root, 'toggle_panel_body')
  end
  function toggled() local s = table.concat(toggles, ' ') toggles = {} return s end
)";

// The helpers are loaded here, but head, arrow and body stay unset until a test calls make.
struct CollapseState : LibraryState {
  CollapseState() { run(kCollapse); }
  host::InputInjector input{*state, controls, stand_ins.screen};
};

// The steps build on each other: open at creation, closed by the arrow, reopened by the head, then
// closed through the binding.
TEST(Collapse, ArrowClicksAndHeadDoubleClicksToggleTheBody) {
  CollapseState t;
  t.run("make{title = 'Section', ui.label{name = 'first'}, ui.label{name = 'second'}}");
  EXPECT_EQ(t.eval("toggled()"), "true") << "creation reports the first state once";
  EXPECT_EQ(t.read("body", "show"), "true");
  // The number of children joined with the first one's name, so 1first also proves that the second
  // label was left out.
  EXPECT_EQ(t.eval("#body.child .. body.child[1].name"), "1first") << "only the first child";
  EXPECT_EQ(t.read("find(root, 'tail_icon')", "show"), "false");
  EXPECT_EQ(t.read("find(root, 'collapse_text')", "text"), "\"Section\"");

  t.input.move(5, 20);  // over the arrow area
  EXPECT_EQ(t.read("arrow", "color"), "\"#08858C\"");
  t.input.click(5, 20);
  EXPECT_EQ(t.eval("toggled()"), "false");
  EXPECT_EQ(t.read("body", "show"), "false");
  // The arrow is turned by -90 while closed and returns to 0 when open.
  EXPECT_EQ(t.read("arrow", "rotate"), "-90");
  t.input.move(200, 300);
  EXPECT_EQ(t.read("arrow", "color"), "\"#494949\"");

  // Sent straight to the head's id, so this does not depend on where the pointer is, which was
  // just moved away.
  t.input.report("on_double_click", t.eval("head.id"), 0, 0, 0);
  EXPECT_EQ(t.eval("toggled()"), "true");
  EXPECT_EQ(t.read("arrow", "rotate"), "0");
  // The double click has already opened the section, so true is its present value.
  t.run("outer.o = true");
  EXPECT_EQ(t.eval("toggled()"), "") << "setting open to its value raises nothing";
  t.run("outer.o = false");
  EXPECT_EQ(t.eval("toggled()"), "false");
}

// A missing child list and an empty one must give the same result: a body that is still attached
// to the root and still toggles.
TEST(Collapse, WithoutAChildTheBodyIsEmpty) {
  for (const char* args : {"{title = 'Empty'}", "{title = 'Empty', children = {}}"}) {
    CollapseState t;
    // The arguments are a table literal, so Lua accepts them right after make without parentheses.
    t.run(std::string("make") + args);
    EXPECT_EQ(t.eval("#body.child"), "0") << args;
    EXPECT_EQ(t.eval("tostring(body.parent == root)"), "true") << args;
    EXPECT_EQ(t.read("find(root, 'collapse_text')", "text"), "\"Empty\"") << args;
    t.input.click(5, 20);
    // toggled() was not called before the click, so the list holds the report from creation
    // followed by the one from the click.
    EXPECT_EQ(t.eval("toggled()"), "true false") << args;
  }
}

}  // namespace
