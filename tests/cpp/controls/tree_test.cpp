// The recursive tree and the icon tree in the headless host: rows built
// from the caller's tables, the search and its marks, the events of the
// pointer, selection from outside with its scroll, and marking rows.
#include <string>

#include "controls/library_test_state.hpp"
#include "host/headless/input_injector.hpp"

namespace {

using testing_support::LibraryState;

// make(args) puts a tree on a page at (0, 0); `said()` lists the events
// heard since the last call; `row(t)` is the row control of a table's node;
// `shown()` lists the texts of the rows on view, depth first.
constexpr const char* kTree = R"(
  Tree = require 'Res/appui/ui/script/components/tree/tree'
  IconTree = require 'Res/appui/ui/script/components/tree/icon_tree'
  heard = {}
  local function note(name)
    return function(e)
      local parts = {name}
      if type(e) == 'table' then
        if e.data then parts[#parts + 1] = tostring(e.data.text) end
        if e.parent_data then parts[#parts + 1] = 'in ' .. tostring(e.parent_data.text) end
        if e.parent_data == false then parts[#parts + 1] = 'top' end
        if e.mouse then parts[#parts + 1] = 'mouse' end
      else
        parts[#parts + 1] = tostring(e)
      end
      heard[#heard + 1] = table.concat(parts, ' ')
    end
  end
  function make(args, kind)
    for _, name in ipairs{'on_node_click', 'on_node_double_click', 'on_node_press', 'on_node_change',
                          'on_node_expand', 'on_click', 'on_add_icon_click'} do
      args[name] = note(name)
    end
    args.bind = {data = 'data', search = 'search', select_node = 'select_node', style = 'style',
                 set_default_line_color = 'mark', reset_default_line_color = 'unmark'}
    args.layout = {height = 600}
    page, outer = ui.create(ui.panel{layout = {grow_width = 1, grow_height = 1}, (kind or Tree.appui_tree)(args)})
    tree = page.child[1]
    tick()
  end
  function said() local s = table.concat(heard, '; ') heard = {} return s end
  function node_of(t) return t.weak_node and t.weak_node[1] end
  function row(t) return find(node_of(t).ui, 'tree_node_row') end
  function arrow(t) return find(node_of(t).ui, 'tree_node_icon') end
  function shown()
    local out = {}
    local function walk(list)
      for _, t in ipairs(list) do
        local n = node_of(t)
        if n and n.ui and n.bind.node_show ~= false then
          out[#out + 1] = t.text .. (t.expand and '+' or '')
          if t.expand then walk(t) end
        end
      end
    end
    walk(outer.data.text and {outer.data} or outer.data)
    return table.concat(out, ' ')
  end
  function at(c) local x, y, w, h = c:rect() return string.format('%d %d', x + w / 2, y + h / 2) end
  -- The first layer's image of an icon component's control.
  function icon_image(c) return c.child[1] and c.child[1].image end
  -- a b (b1 (b11) b2) c.d
  function sample()
    return {{text = 'a'}, {text = 'b', {text = 'b1', {text = 'b11'}}, {text = 'b2'}}, {text = 'c.d'}}
  end
)";

// Constructing the state only defines the Lua helpers; a test has to call make() before it can
// address a row. Controls are named by Lua expressions, such as "row(d[2])", which are evaluated
// anew at each use.
struct TreeState : LibraryState {
  TreeState() { run(kTree); }
  host::InputInjector input{*state, controls, stand_ins.screen};
  // The centre of a control, from its rectangle.
  std::pair<int, int> centre(const std::string& control) {
    // at() answers with two whole numbers and a space between them, so "120 45" splits into 120
    // and 45.
    const std::string xy = eval("at(" + control + ")");
    const size_t space = xy.find(' ');
    return {std::stoi(xy.substr(0, space)), std::stoi(xy.substr(space + 1))};
  }
  // The position is looked up at the moment of the click. Tests therefore tick after rows were
  // built and before they click one of the new ones.
  void click(const std::string& control) {
    const auto [x, y] = centre(control);
    input.click(x, y);
  }
  void double_click(const std::string& control) {
    const auto [x, y] = centre(control);
    input.double_click(x, y);
  }
  // Each frame advances the host by 16 ms, so 40 frames are 640 ms.
  void frames(int n) {
    for (int i = 0; i < n; ++i) driver->frame(16);
  }
};

// A table with its own text is one root node; a table without text is a list of top-level nodes.
// Both forms go through the same data binding, so the second half swaps one for the other on a
// live tree.
TEST(Tree, OneNodeOrAList) {
  TreeState t;
  t.run("make({data = {text = 'solo', {text = 'kid'}}})");
  // The plus sign only reports the table's expand field. Without default_expand every node starts
  // open, so leaves such as kid carry it too.
  EXPECT_EQ(t.eval("shown()"), "solo+ kid+");
  EXPECT_EQ(t.eval("#tree.child[1].child"), "1");
  t.run("outer.data = sample() tick()");
  EXPECT_EQ(t.eval("#tree.child[1].child"), "3") << "three top-level rows";
  EXPECT_EQ(t.eval("shown()"), "a+ b+ b1+ b11+ b2+ c.d+") << "the whole tree built at once";
}

TEST(Tree, SearchAndItsMarks) {
  struct Case {
    // A Lua expression pasted into the call of make(), so sample() builds fresh tables for each
    // case.
    const char* data;
    bool default_expand;
    const char* searches;  // run in order; the last one is checked
    // A plus sign marks an open node. After 'b11' the result is "b+ b1+ b11": b and b1 are open
    // because a match lies below them, while b11 matched itself and is closed. A following ''
    // shows everything again, and b11 takes default_expand.
    const char* shown;
  };
  // The first two rows show that text is matched literally and by case: the dot in 'a.b' does not
  // match the x of "axb", and 'A' finds nothing. The last row shows that a number filters nothing.
  const Case cases[] = {
      {"{{text = 'a.b'}, {text = 'axb'}}", true, "'a.b'", "a.b"},
      {"sample()", true, "'A'", ""},
      {"sample()", true, "'b11'", "b+ b1+ b11"},
      {"sample()", true, "'b11', ''", "a+ b+ b1+ b11+ b2+ c.d+"},
      // Opened by the search stay open; closed by it take default_expand;
      // hidden ones keep their state.
      {"sample()", false, "'b11', ''", "a b+ b1+ b11 b2 c.d"},
      {"sample()", false, "'b', nil", "a b+ b1+ b11 b2 c.d"},
      {"sample()", true, "function(t) return t.text:sub(1, 1) == 'c' end", "c.d"},
      {"sample()", true, "42", "a+ b+ b1+ b11+ b2+ c.d+"},
  };
  for (const auto& c : cases) {
    // Searches change which nodes are open, so each case needs a tree of its own.
    TreeState t;
    t.run(std::string("make({data = ") + c.data + ", default_expand = " + (c.default_expand ? "true" : "false") +
          "})");
    // ipairs stops at the first nil, so for "'b', nil" this loop assigns only 'b'.
    t.run(std::string("for _, s in ipairs{") + c.searches + "} do outer.search = s end");
    // Picks the last value by count, which also works for nil: with "'b', nil" the count is 2 and
    // the second value is nil. For the other cases this assigns the last search once more, so
    // repeating a search must not alter the result.
    t.run(std::string("last = select(select('#', ") + c.searches + "), " + c.searches + ") outer.search = last");
    EXPECT_EQ(t.eval("shown()"), c.shown) << c.data << " " << c.searches;
  }
}

TEST(Tree, PredicateRunsChildrenFirst) {
  TreeState t;
  t.run("make({data = sample()}) calls = {} "
        "outer.search = function(n) calls[#calls + 1] = n.text return n.text == 'b1' end");
  // b11 is asked before its parent b1, and each node at most once. b2 is still asked after b1
  // matched, because a sibling's match does not decide whether b2 itself is shown.
  EXPECT_EQ(t.eval("table.concat(calls, ' ')"), "a b11 b1 b2 c.d") << "none for b, above a match";
  EXPECT_EQ(t.eval("shown()"), "b+ b1") << "b1 matched itself: shown, closed";
}

TEST(Tree, PointerEvents) {
  TreeState t;
  // The tables stay in the global d, so that later expressions can reach a row through its own
  // data table.
  t.run("d = sample() make({data = d, default_expand = false})");
  t.click("row(d[1])");
  // Selection happens between press and click, and the change event carries no mouse. said()
  // empties the list, so each check sees only the events since the one before.
  EXPECT_EQ(t.eval("said()"), "on_node_press a mouse; on_node_change a; on_node_click a mouse");
  t.click("row(d[1])");
  EXPECT_EQ(t.eval("said()"), "on_node_press a mouse; on_node_click a mouse") << "selected again: no change";
  t.frames(40);
  t.double_click("row(d[2])");
  // The first press and click select b; the second pair finds it selected and reports no change.
  // The node opens only after the second click, and expand is reported ahead of the double click.
  EXPECT_EQ(t.eval("said()"),
            "on_node_press b mouse; on_node_change b; on_node_click b mouse; "
            "on_node_press b mouse; on_node_click b mouse; on_node_expand b; on_node_double_click b");
  EXPECT_EQ(t.eval("tostring(d[2].expand)"), "true");
  // b has just opened, so its children need a tick before the arrow of b1 can be located and
  // clicked.
  t.run("tick()");
  // A single click on the arrow already opens the node and reports a double click, followed by one
  // node click.
  t.click("arrow(d[2][1])");
  EXPECT_EQ(t.eval("said()"),
            "on_node_press b1 in b mouse; on_node_change b1 in b; on_node_expand b1 in b; "
            "on_node_double_click b1 in b; on_node_click b1 in b mouse")
      << "the arrow's click; the row's own click is suppressed";
  EXPECT_EQ(t.eval("tostring(d[2][1].expand)"), "true");
  t.frames(1);
  // Two toggles bring b1 back to open, so the flag alone could not tell them from none. The event
  // order checked below can: the first toggle is reported before the second press.
  t.double_click("arrow(d[2][1])");
  EXPECT_EQ(t.eval("tostring(d[2][1].expand)"), "true") << "each click on the arrow toggles";
  EXPECT_EQ(t.eval("said():find('double_click b1 in b; on_node_click b1 in b mouse; on_node_press') ~= nil"),
            "true");
  t.frames(40);
  // The tree is 600 high and starts at the top of the page, so its centre lies at y = 300, below
  // the few rows.
  t.click("tree");
  EXPECT_EQ(t.eval("said()"), "on_click 0") << "the area outside the rows, with the button alone";
}

TEST(Tree, LeafArrowAndLaterBuilding) {
  TreeState t;
  t.run("d = sample() make({data = d, default_expand = false})");
  // A table has no node until its row is built, so nil here means that b1 has no controls yet.
  EXPECT_EQ(t.eval("tostring(node_of(d[2][1]))"), "nil") << "children are built at the first opening";
  // The leaf's arrow control exists and merely shows an empty image, which is why it can still be
  // clicked at the end of this test.
  EXPECT_EQ(t.read("arrow(d[1])", "image"), R"("image/transparent.png")");
  EXPECT_EQ(t.read("arrow(d[2])", "image"), R"("image/arrow_right.png")");
  t.click("arrow(d[2])");
  EXPECT_EQ(t.read("arrow(d[2])", "image"), R"("image/arrow_down.png")");
  EXPECT_EQ(t.eval("node_of(d[2][1]) ~= nil"), "true");
  // Opening b builds and shows one level; b1 itself stays closed.
  EXPECT_EQ(t.eval("shown()"), "a b+ b1 b2 c.d");
  t.run("tick()");
  t.frames(40);
  t.click("arrow(d[1])");
  EXPECT_EQ(t.eval("tostring(d[1].expand)"), "true") << "a leaf's empty arrow area still toggles";
}

TEST(Tree, SelectFromOutside) {
  TreeState t;
  t.run("d = sample() make({data = d, default_expand = false})");
  // A string selects by text and searches the whole data, including tables whose rows are not
  // built yet. To bring b11 into view, b and b1 are opened, while b11 itself stays closed.
  t.run("outer.select_node = 'b11'");
  EXPECT_EQ(t.eval("said()"), "on_node_change b11 in b1; on_node_click b11 in b1") << "no mouse";
  EXPECT_EQ(t.eval("shown()"), "a b+ b1+ b11 b2 c.d");
  t.run("tick()");
  EXPECT_EQ(t.read("row(d[2][1][1])", "color"), R"("#08858C")");
  EXPECT_EQ(t.read("tree", "scroll"), "none") << "the scroll waits for the next-frame queue";
  // The expected 0.7142 is the start of 5 / 7, that is (k + 1) / (n + 1) with the counts below.
  t.frames(2);
  // a, b, b1, b11 (k = 4) of a, b, b1, b11, b2, c.d (n = 6).
  EXPECT_EQ(t.read("tree", "scroll").substr(0, 6), "0.7142");
  // A table selects by identity, without comparing texts.
  t.run("outer.select_node = d[3]");
  EXPECT_EQ(t.eval("said()"), "on_node_change c.d; on_node_click c.d");
  // The content's font colour is read after a tick, so that the row has taken up the new
  // selection.
  t.run("tick()");
  EXPECT_EQ(t.read("find(node_of(d[3]).ui, 'appui_tree_content')", "font.color"), R"("#0E0E0E")")
      << "the default content on a selected row";
  EXPECT_EQ(t.read("find(node_of(d[1]).ui, 'appui_tree_content')", "font.color"), R"("#CCCCCC")");
  EXPECT_EQ(t.read("find(node_of(d[1]).ui, 'appui_tree_content')", "text"), R"("a")");
  t.run("outer.select_node = 'nobody'");
  EXPECT_EQ(t.eval("said()"), "") << "no match: the selection stays";
  // A number is neither a text nor a node table. Unlike a text without a match, it removes the
  // selection.
  t.run("outer.select_node = 5");
  EXPECT_EQ(t.eval("said()"), "") << "any other value clears without an event";
  // The raw string needs a delimiter of its own, because the colour contains a bracket followed by
  // a quote, which would end the plain form early.
  EXPECT_EQ(t.read("row(d[3])", "color"), R"x("rgba(0,0,0,0)")x");
  t.run("outer.select_node = 'c.d'");
  EXPECT_EQ(t.eval("said()"), "on_node_change c.d; on_node_click c.d") << "cleared: selecting again moves";
  t.run("outer.data = sample() tick()");
  EXPECT_EQ(t.eval("said()"), "") << "new data forgets the selection without an event";
  // The same text was assigned before the data was replaced, yet it must be acted on again: it now
  // names a different table.
  t.run("outer.select_node = 'c.d'");
  EXPECT_EQ(t.eval("said()"), "on_node_change c.d; on_node_click c.d");
}

TEST(Tree, MarkingRows) {
  TreeState t;
  // Three tables share the text x: one selected below, one inside y, and one nested in that second
  // x. Everything starts open, so each of them has a row.
  t.run("d = {{text = 'x'}, {text = 'y', {text = 'x', {text = 'x'}}}, {text = 'z'}} make({data = d})");
  t.run("outer.select_node = d[1]");
  // Marking by text reaches every matching branch, not just the first match. It stores the colour
  // in the caller's own tables as default_color, beside recolouring the rows.
  t.run("said() outer.mark = 'x'");
  EXPECT_EQ(t.read("row(d[1])", "color"), R"("#08858C")") << "a selected row keeps its colour";
  EXPECT_EQ(t.read("row(d[2][1])", "color"), R"("#9B30FF")");
  EXPECT_EQ(t.eval("tostring(d[2][1][1].default_color)"), "nil") << "a marked table is not searched further";
  // The selection hides the mark on the row, but the table already holds it. That stored colour is
  // what appears once the row is deselected.
  EXPECT_EQ(t.eval("d[1].default_color"), "#9B30FF");
  t.run("outer.select_node = 'z'");
  EXPECT_EQ(t.read("row(d[1])", "color"), R"("#9B30FF")") << "deselected: the mark shows";
  t.run("outer.unmark = 'x'");
  EXPECT_EQ(t.read("row(d[1])", "color"), R"x("rgba(0,0,0,0)")x");
  EXPECT_EQ(t.read("row(d[2][1])", "color"), R"x("rgba(0,0,0,0)")x");
  // Removing the mark also takes the field out of the caller's table, so no colour is left behind
  // in the data.
  EXPECT_EQ(t.eval("tostring(d[2][1].default_color)"), "nil");
}

TEST(Tree, HostileData) {
  TreeState t;
  // The node is its own child. It can be made only because default_expand is false: children are
  // built at the first opening, so one row is enough.
  t.run("d = {text = 'loop'} d[1] = d make({data = d, default_expand = false})");
  // None of these texts equals 'loop', so each walk has to descend and meets the same table again.
  // The error must come back as a failed outcome instead of an endless recursion.
  for (const char* snippet : {"outer.search = 'x'", "outer.select_node = 'nobody'", "outer.mark = 'nobody'"}) {
    auto outcome = t.state->run_string(snippet, "=(test)");
    EXPECT_FALSE(outcome.ok) << snippet;
    EXPECT_NE(outcome.error.find("tree data contains itself"), std::string::npos) << outcome.error;
  }
  // Opened, a cycle would build rows without end.
  auto outcome = t.state->run_string("make({data = d})", "=(test)");
  // Only the failure is required here, not a particular message.
  EXPECT_FALSE(outcome.ok);
  // A fresh tree in the same Lua state shows that the failed build left the library usable.
  t.run("make({data = sample()})");
  EXPECT_EQ(t.eval("shown()"), "a+ b+ b1+ b11+ b2+ c.d+") << "the state goes on";
}

}  // namespace

namespace {

// The icon content's type icon, text colour, assist label and add icon.
std::string icon_look(TreeState& t, const std::string& data) {
  // The argument is a Lua expression for a node's table. The five parts are joined by spaces: type
  // icon, text colour, assist colour, assist visibility, add icon. Values from read() are JSON, so
  // the colours are quoted, while the image paths from eval() are bare.
  const std::string content = "find(node_of(" + data + ").ui, 'appui_icon_tree_content')";
  return t.eval("icon_image(" + content + ".child[1])") + " " +
         t.read("find(" + content + ", 'icon_tree_text')", "font.color") + " " +
         t.read("find(" + content + ", 'icon_tree_assist')", "font.color") + " " +
         t.read("find(" + content + ", 'icon_tree_assist')", "show") + " " +
         t.eval("icon_image(find(" + content + ", 'icon_tree_add'))");
}

TEST(IconTree, RowContents) {
  const std::string closed = "image/icon/关闭的文件夹-主.png", open = "image/icon/打开的文件夹-主.png",
                    none = "image/transparent.png", add = "image/icon/添加-主.png";
  struct Case {
    const char* node;
    int status;  // 0 none, 1 selected, 2 hovered
    // Passed on as default_expand, so it also applies to nodes without children.
    bool open;
    std::string look;
  };
  // Folder images follow the open state, also for a node with neither type nor icon, while a named
  // icon or type picks its own image. The add icon appears only on a selected or hovered row that
  // asks for it. A selected row darkens its text unless custom_text_color is set, which wins in
  // every state.
  const Case cases[] = {
      {"{text = 'f', {text = 'k'}}", 0, false, closed + R"( "#CCCCCC" "#7A7A7A" false )" + none},
      {"{text = 'f', {text = 'k'}}", 0, true, open + R"( "#CCCCCC" "#7A7A7A" false )" + none},
      {"{text = 'f', type = 'folder'}", 0, true, open + R"( "#CCCCCC" "#7A7A7A" false )" + none},
      {"{text = 'u', icon = 'unit'}", 0, true, R"(image/icon/单位-主.png "#CCCCCC" "#7A7A7A" false )" + none},
      {"{text = 's', type = 'skill'}", 0, false, R"(image/icon/技能-主.png "#CCCCCC" "#7A7A7A" false )" + none},
      {"{text = 'p', icon = {open = 'image/o.png', close = 'image/c.png'}}", 0, false,
       R"(image/c.png "#CCCCCC" "#7A7A7A" false )" + none},
      {"{text = 'a', assist_text = ''}", 0, false, closed + R"( "#CCCCCC" "#7A7A7A" false )" + none},
      {"{text = 'a', assist_text = 'x'}", 0, false, closed + R"( "#CCCCCC" "#7A7A7A" true )" + none},
      {"{text = 'a', show_add_icon = true}", 0, false, closed + R"( "#CCCCCC" "#7A7A7A" false )" + none},
      {"{text = 'a', show_add_icon = true}", 1, false, closed + R"( "#0E0E0E" "#7A7A7A" false )" + add},
      {"{text = 'a', show_add_icon = true}", 2, false, closed + R"( "#CCCCCC" "#7A7A7A" false )" + add},
      {"{text = 'a'}", 1, false, closed + R"( "#0E0E0E" "#7A7A7A" false )" + none},
      {"{text = 'a', custom_text_color = '#123456'}", 0, false, closed + R"( "#123456" "#7A7A7A" false )" + none},
      {"{text = 'a', custom_text_color = '#123456'}", 1, false, closed + R"( "#123456" "#7A7A7A" false )" + none},
      {"{text = 'a', custom_text_color = '#123456'}", 2, false, closed + R"( "#123456" "#7A7A7A" false )" + none},
  };
  for (const auto& c : cases) {
    TreeState t;
    // The node is wrapped in a list, and IconTree takes the place of the plain tree as the
    // function that make() calls.
    t.run(std::string("d = ") + c.node + " make({data = {d}, default_expand = " + (c.open ? "true" : "false") +
          "}, IconTree)");
    if (c.status == 1) t.run("outer.select_node = d");
    // Hovering needs only a pointer move; a press would select the row and test another state.
    if (c.status == 2) {
      const auto [x, y] = t.centre("row(d)");
      t.input.move(x, y);
    }
    // Lets the row's content follow the selection or hover before its look is read.
    t.run("tick()");
    EXPECT_EQ(icon_look(t, "d"), c.look) << c.node << " " << c.status << " " << c.open;
  }
}

TEST(IconTree, AddIconClick) {
  TreeState t;
  t.run("d = {text = 'top', show_add_icon = true, {text = 'kid', show_add_icon = true}} make({data = {d}}, IconTree)");
  const std::string top_add = "find(node_of(d).ui, 'icon_tree_add')";
  // The row is neither selected nor hovered beforehand: the add icon's control is there even while
  // its image is transparent.
  t.click(top_add);
  // In "top top" the first word is the node's text and the second is the note for parent_data
  // being false. The icon's event comes between press and change, and the click still selects the
  // row.
  EXPECT_EQ(t.eval("said()"),
            "on_node_press top mouse; on_add_icon_click top top mouse; on_node_change top; on_node_click top mouse");
  t.run("tick()");
  // For a nested node the same event names the parent, so the listener can tell where the clicked
  // node belongs.
  t.click("find(node_of(d[1]).ui, 'icon_tree_add')");
  EXPECT_EQ(t.eval("said()"), "on_node_press kid in top mouse; on_add_icon_click kid in top mouse; "
                              "on_node_change kid in top; on_node_click kid in top mouse");
}

}  // namespace
