// The virtualised tree in an editor state of the headless host: its model
// (loading, adding, removing, the window, the search), the view (viewport,
// knob, wheel, drag of the knob), selection, pending clicks, rows' drag and
// drop, and its rows' looks.
#include <string>

#include "controls/library_test_state.hpp"
#include "controls/new_tree/view_math.hpp"
#include "host/headless/input_injector.hpp"

namespace {

using testing_support::LibraryState;

// The tree modules yield false outside an editor state, so the tree states below start from this
// setup; its other fields keep their defaults.
testing_support::Setup editor_state() {
  testing_support::Setup setup;
  setup.info.kind = host::StateKind::editor;
  return setup;
}

// `make(root, height, args)` puts a tree over a 300 x height page at the
// screen's corner and keeps its instance in `tree`; `heard` lists the
// events raised, `said()` tells them and forgets them. Nodes: `flat(n)`
// (texts n1..nN), `deep()` (a, its children b and c, and b's child d).
constexpr const char* kTree = R"(
  Tree = require 'Res/appui/ui/script/components/new_tree/new_tree'
  Row = require 'Res/appui/ui/script/components/new_tree/new_tree_component'
  local init = Tree.__component.init
  Tree.__component.init = function(self) tree = self init(self) end
  local row_init = Row.__component.init
  rows_made, rows_live, most_rows = 0, 0, 0
  Row.__component.init = function(self)
    rows_made, rows_live = rows_made + 1, rows_live + 1
    most_rows = math.max(most_rows, rows_live)
    row_init(self)
  end
  Row.__component.on_remove = function() rows_live = rows_live - 1 end
  heard = {}
  local events = {'on_node_click', 'on_double_click', 'on_click_right_icon', 'on_drag', 'on_drop', 'on_hover',
                  'hover_off', 'on_expand_change', 'on_select'}
  function make(root, height, args)
    args = args or {}
    args.data = root
    for _, name in ipairs(events) do
      args[name] = args[name] or function(e) heard[#heard + 1] = {name, e} end
    end
    page = ui.create(ui.panel{layout = {width = 300, height = height or 600, position = {0, 0}}, Tree(args)})
  end
  function flat(n)
    local root = {}
    for i = 1, n do root[i] = {text = 'n' .. i} end
    return root
  end
  function texts(list)
    local out = {}
    for i, node in ipairs(list) do out[i] = node.text or '?' end
    return table.concat(out, ',')
  end
  -- The first and last of the rows shown, and how many.
  function window()
    local s = tree.showed_nodes
    if #s == 0 then return 'none' end
    return s[1].text .. '..' .. s[#s].text .. ' ' .. #s
  end
  local function name_of(v)
    if type(v) ~= 'table' then return tostring(v) end
    if v == tree.ui then return 'tree' end
    if v.text then return v.text end
    if #v > 0 or next(v) == nil then return '{' .. texts(v) .. '}' end
    return 'row'
  end
  -- The pointer's comings and goings only when `with_hover`.
  function said(with_hover)
    local out = {}
    for _, h in ipairs(heard) do
      local e, parts = h[2], {}
      if not with_hover and (h[1] == 'on_hover' or h[1] == 'hover_off') then goto next end
      for _, k in ipairs{'ui', 'data', 'dragged_data', 'dropped_data', 'new_data', 'old_data', 'mouse', 'expand'} do
        if e[k] ~= nil then parts[#parts + 1] = k .. '=' .. name_of(e[k]) end
      end
      out[#out + 1] = h[1] .. '(' .. table.concat(parts, ' ') .. ')'
      ::next::
    end
    heard = {}
    return table.concat(out, '; ')
  end
)";

// kTree runs in the constructor, before a tree can be made, because it wraps the init functions of
// Tree and Row: from then on the global tree names the instance made last, and the rows count
// themselves as they come and go.
struct TreeState : LibraryState {
  explicit TreeState(testing_support::Setup setup = editor_state()) : LibraryState(std::move(setup)) { run(kTree); }

  // The measurement runs at the end of the next frame; the rows it binds
  // are made by the host at the frame after.
  void frames(int n = 3) {
    for (int i = 0; i < n; ++i) driver->frame(16);
  }
  // Goes to the editor's event manager and not through the injector, so a test sets the pointer
  // first with input.move. A negative amount moves the knob down, by five pixels a unit: -3 gives
  // 15.
  void wheel(double amount) { stand_ins.editor.event_manager().wheel({amount, 0, 0, "scene"}); }

  host::InputInjector input{*state, controls, stand_ins.screen};
};

TEST(NewTree, OutsideTheEditorTheModulesDefineNothingAndTheIndexHasNoEntry) {
  // Modules that yield false must not break the index: the entry new_tree is absent while
  // label_group and select are still offered. The editor state further down then shows the entry,
  // identical to the module required directly.
  LibraryState t;
  t.run(R"(
    tree = require 'Res/appui/ui/script/components/new_tree/new_tree'
    row = require 'Res/appui/ui/script/components/new_tree/new_tree_component'
    index = require '@appui'
  )");
  EXPECT_EQ(t.eval("tostring(tree) .. ' ' .. tostring(row) .. ' ' .. tostring(index.ui.new_tree)"),
            "false false nil");
  EXPECT_EQ(t.eval("index.ui.label_group ~= nil and index.ui.select ~= nil"), "true");
  TreeState editor;
  editor.run("index = require '@appui'");
  EXPECT_EQ(editor.eval("index.ui.new_tree == Tree and Tree.__component.__cname"), "cui_appui_new_tree");
}

TEST(NewTree, TheViewportIsMeasuredTheFrameAfterDataAndHoldsItsRows) {
  TreeState t;
  // A row is 30 pixels high, so the 1200 assumed at first give a capacity of 40, and the measured
  // 600 then give 20.
  t.run("make(flat(100), 600)");
  // Until measured: 1200 pixels, 40 rows.
  EXPECT_EQ(t.eval("tree.ui_height .. ' ' .. tree.capacity"), "1200 40");
  t.frames();
  EXPECT_EQ(t.eval("tree.ui_height .. ' ' .. tree.capacity .. ' ' .. tree.total_count"), "600 20 100");
  EXPECT_EQ(t.eval("window()"), "n1..n20 20");
  // Twenty and not forty: no row was created for the capacity that was assumed before the
  // measurement.
  EXPECT_EQ(t.eval("rows_made"), "20");
  // The knob's share of the viewport is that of the rows among the nodes: 600 * 20 / 100 = 120.
  EXPECT_EQ(t.read("find(page, 'new_tree_knob')", "layout.height"), "120");
  // 610 pixels round up to 21 rows.
  TreeState odd;
  odd.run("make(flat(100), 610)");
  odd.frames();
  EXPECT_EQ(odd.eval("tree.capacity .. ' ' .. window()"), "21 n1..n21 21");
}

TEST(NewTree, AHostWithoutAHeightIsLoggedAndTakenAs1200) {
  TreeState t;
  t.run("make(flat(100), 600)");
  // The height is made unreadable before the first frame, because the measurement runs at the end
  // of it and would otherwise find the real 600.
  t.run("local rect = tree.ui.rect tree.ui.rect = function() return nil end");
  t.frames();
  EXPECT_EQ(t.eval("tree.ui_height .. ' ' .. tree.capacity .. ' ' .. window()"), "1200 40 n1..n40 40");
  // The comparison is with a list of exactly one line: three frames have run, and the failure is
  // not logged again in each of them.
  EXPECT_EQ(t.lines(host::Level::error), std::vector<std::string>{"tree_ui: error in getting ui's height"});
}

// ---- the model ----------------------------------------------------------------------

TEST(NewTree, LoadingTheDataMarksLevelsParentsAndShow) {
  TreeState t;
  // The root is a container and not a row: it gets level -1 so that its children stand at 0, and
  // it counts as shown and open. Values present in the data win, so d keeps show = false and
  // real_expand = true, whereas a, which has no show, gets true.
  t.run(R"(
    root = {{text = 'a', {text = 'b', {text = 'c'}}}, {text = 'd', show = false, real_expand = true, selected = true}}
    make(root)
  )");
  EXPECT_EQ(t.eval("root.node_level .. ' ' .. tostring(root.show) .. ' ' .. tostring(root.real_expand)"),
            "-1 true true");
  EXPECT_EQ(t.eval("root[1].node_level .. root[1][1].node_level .. root[1][1][1].node_level"), "012");
  EXPECT_EQ(t.eval("root[1].parent == root and root[1][1].parent == root[1] and root[1][1][1].parent == root[1][1]"),
            "true");
  EXPECT_EQ(t.eval("tostring(root[1].show) .. ' ' .. tostring(root[2].show) .. ' ' .. tostring(root[2].real_expand)"),
            "true false true");
  EXPECT_EQ(t.eval("tostring(root[1].real_expand)"), "nil");  // left for the row to set
}

TEST(NewTree, TheWindowTakesTheVisibleNodesInDisplayOrder) {
  TreeState t;
  t.run("make(flat(100), 600)");
  t.frames();
  // top_count is the number of rows skipped, so 40 puts n41 first. The write to reset has the
  // window built from the new value.
  t.run("tree.top_count = 40 tree.props.reset = true");
  EXPECT_EQ(t.eval("window() .. ' ' .. tree.total_count"), "n41..n60 20 100");
  // A node loaded hidden is left out with its subtree; shown again, it counts.
  t.run(R"(
    root = flat(10)
    root[3].show = false
    root[3][1] = {text = 'under3'}
    root[4].real_expand = true
    root[4][1] = {text = 'under4', {text = 'deeper4'}}
    root[4][1].real_expand = true
    root[5][1] = {text = 'under5'}  -- closed
    tree.props.data = root
  )");
  t.frames();
  // Writing data has also gone back to the first node, for the window stood at n41. deeper4 shows
  // because both nodes above it are open; under5 does not, its parent being closed.
  EXPECT_EQ(t.eval("texts(tree.showed_nodes)"), "n1,n2,n4,under4,deeper4,n5,n6,n7,n8,n9,n10");
  // The fields are changed by hand, and the write to reset has them read again. under3 appears at
  // once, so loading gave it a show of its own while its parent was hidden.
  t.run("root[3].show = true root[3].real_expand = true tree.props.reset = true");
  EXPECT_EQ(t.eval("texts(tree.showed_nodes)"), "n1,n2,n3,under3,n4,under4,deeper4,n5,n6,n7,n8,n9,n10");
}

TEST(NewTree, AddingAndRemovingNodes) {
  struct Case {
    const char* change;
    const char* rows;  // after the change; empty: no refresh
  };
  // n1 is open with the child c1; n2 is closed with the child c2.
  const Case cases[] = {
      // Added without `show`, it stays hidden; its parent is open, so the rows refresh.
      {"tree.props.add = {node = {text = 'x'}, parent = root[1]}", "n1,c1,n2,n3"},
      {"tree.props.add = {node = {text = 'x', show = true}, parent = root[1]}", "n1,c1,x,n2,n3"},
      {"tree.props.add = {node = {text = 'x', show = true}, parent = root}", "n1,c1,n2,n3,x"},
      {"tree.props.add = {node = {text = 'x', show = true}, parent = root[2]}", ""},
      {"tree.props.add = {node = {text = 'x', show = true}}", ""},
      {"tree.props.add = {parent = root}", ""},
      {"tree.props.remove = {node = root[1][1]}", "n1,n2,n3"},
      {"tree.props.remove = {node = root[2]}", "n1,c1,n3"},
      {"root[1][1].show = false tree.props.remove = {node = root[1][1]}", ""},
      {"tree.props.remove = {node = {text = 'stranger'}}", ""},
      {"tree.props.remove = {}", ""},
  };
  // A new tree for each case, since the change alters the nodes themselves.
  for (const auto& c : cases) {
    TreeState t;
    t.run(R"(
      root = flat(3)
      root[1].real_expand = true
      root[1][1] = {text = 'c1'}
      root[2][1] = {text = 'c2'}
      make(root)
    )");
    t.frames();
    ASSERT_EQ(t.eval("texts(tree.showed_nodes)"), "n1,c1,n2,n3");
    // Emptying the list is the probe: a change that refreshes fills it with the current rows, and
    // one that does not leaves the empty text. Adding under the closed n2 or removing a node that
    // is hidden alters no visible row, so those cases expect the empty text.
    t.run("tree.showed_nodes = {}");  // a refresh fills it again
    t.run(c.change);
    EXPECT_EQ(t.eval("texts(tree.showed_nodes)"), c.rows) << c.change;
  }
  TreeState t;
  t.run("root = flat(3) make(root)");
  t.frames();
  // n3 stands at level 0, so its child gets level 1. The closed parent leaves the rows as they
  // are, yet its arrow has to appear a frame later, for n3 now has something to open; n2 has no
  // children and shows none.
  t.run("x = {text = 'x', show = true} tree.props.add = {node = x, parent = root[3]}");
  EXPECT_EQ(t.eval("x.parent == root[3] and x.node_level"), "1");
  EXPECT_EQ(t.eval("texts(tree.showed_nodes)"), "n1,n2,n3");  // n3 is closed
  t.frames(1);
  EXPECT_EQ(t.read("find(find(page, 'new_tree_rows').child[3], 'new_tree_arrow')", "show"), "true");
  EXPECT_EQ(t.read("find(find(page, 'new_tree_rows').child[2], 'new_tree_arrow')", "show"), "false");
  // A removed node keeps its links and its selection.
  t.run("root[1].selected = true removed = root[1] tree.props.remove = {node = removed}");
  // Removal takes the node out of its parent's list and leaves these fields on the node alone:
  // level 0 and selected true join to "0true". A script still holding the node can read where it
  // was.
  EXPECT_EQ(t.eval("removed.parent == root and removed.node_level .. tostring(removed.selected)"), "0true");
  EXPECT_EQ(t.eval("texts(root)"), "n2,n3");
}

// Runs a search and tells the rows, or the error that the write raised.
constexpr const char* kSearch = R"(
  function search(value)
    local ok, err = pcall(function() tree.props.search = value end)
    if not ok then return 'error: ' .. tostring(err):gsub('^.-:%d+: ', '') end
    return texts(tree.showed_nodes)
  end
)";

TEST(NewTree, SearchingByPattern) {
  struct Case {
    const char* search;
    const char* rows;
  };
  // A node is listed if it matches or if something below it does: the last one has no text, shows
  // as ? and comes along with its matching child. The node with show = false stays out though its
  // text contains abc. Without an anchor a match may lie inside the text, so 'a.c' finds the a-c
  // in xa-cx.
  const Case cases[] = {
      {"'a.c'", "abc,xa-cx,a.c,?,abc under no text"},
      {"'a%.c'", "a.c"},
      {"'^ab'", "abc,?,abc under no text"},
      {"'^$'", "?"},  // a node without text is searched as the empty text
      {"'C'", ""},   // case-sensitive
      {"'[xy]a'", "xa-cx"},
      {"'(a)b'", "abc,cab,?,abc under no text"},
      {"''", "abc,xa-cx,a.c,cab,?"},  // no search: every visible node
      {"42", "abc,xa-cx,a.c,cab,?"},
  };
  for (const auto& c : cases) {
    TreeState t;
    t.run(kSearch);
    t.run(R"(
      root = {{text = 'abc'}, {text = 'xa-cx'}, {text = 'a.c'}, {text = 'cab'}, {text = 'hidden abc', show = false}, {}}
      root[6][1] = {text = 'abc under no text'}
      make(root)
    )");
    t.frames();
    // The Lua function search returns the rows, or the error's text when the write raised, so a
    // refused pattern would show as a mismatch. For '' and 42 the last node stays closed and its
    // child is not listed.
    EXPECT_EQ(t.eval(std::string("search(") + c.search + ")"), c.rows) << c.search;
  }
}

TEST(NewTree, TheSearchMatchesWithLuasOwnFindWhateverAScriptDidToString) {
  TreeState t;
  t.run(kSearch);
  // A find that answers 1 to everything would make both nodes match. Getting xyz alone shows that
  // the search does not go through the replaced function.
  t.run(R"(
    getmetatable('').marked = true
    string.find = function() return 1 end
    make({{text = 'abc'}, {text = 'xyz'}})
  )");
  t.frames();
  EXPECT_EQ(t.eval("search('y')"), "xyz");
  // The strings' metatable is the one the script had.
  EXPECT_EQ(t.eval("getmetatable('').marked and getmetatable('').__index == string"), "true");
  // All strings of a Lua state share one metatable, so a search that swapped it without putting it
  // back would break method calls like this one for the other scripts of that state.
  EXPECT_EQ(t.eval("('abc'):upper()"), "ABC");
}

TEST(NewTree, ASearchShowsTheMatchesWithTheirAncestorsOpenedAndClosesThemAfter) {
  TreeState t;
  t.run(kSearch);
  t.run(R"(
    root = {{text = 'top', {text = 'mid', {text = 'target'}, {text = 'other'}}, {text = 'side'}},
            {text = 'open', real_expand = true, {text = 'x'}},
            {text = 'hidden', show = false, {text = 'target too'}},
            {text = 'matching parent target', {text = 'child'}}}
    make(root)
  )");
  t.frames();
  // The only match at level 2: three rows, its ancestors opened, closed again after.
  EXPECT_EQ(t.eval("search('^target$')"), "top,mid,target");
  // The ordinary rows are back: top is closed once more, while the node open was open in the data
  // and still shows x.
  EXPECT_EQ(t.eval("search('')"), "top,open,x,matching parent target");
  // Neither node had real_expand in the data; after the search both hold false and not nil.
  EXPECT_EQ(t.eval("tostring(root[1].real_expand) .. ' ' .. tostring(root[1][1].real_expand)"), "false false");
  // The node target too is not found because its parent is hidden. The fourth node matches by its
  // own text, so it is listed without being opened.
  EXPECT_EQ(t.eval("search('target')"), "top,mid,target,matching parent target");
  EXPECT_EQ(t.eval("tostring(root[1].real_expand) .. ' ' .. tostring(root[1][1].real_expand)"), "true true");
  // The match's own subtree does not join: opening it adds no rows.
  EXPECT_EQ(t.eval("tostring(root[4].real_expand)"), "false");
  // The flag set by hand has no effect on the rows while the search stands, but it is kept: child
  // is listed once the search is cleared further down.
  t.run("root[4].real_expand = true tree.props.reset = true");
  EXPECT_EQ(t.eval("texts(tree.showed_nodes)"), "top,mid,target,matching parent target");
  // A search that goes through a node open before it leaves it open.
  EXPECT_EQ(t.eval("search('^x$')"), "open,x");
  // The new search has closed what the last one opened, top and mid, although no empty search was
  // run between the two.
  EXPECT_EQ(t.eval("tostring(root[1].real_expand) .. ' ' .. tostring(root[1][1].real_expand)"), "false false");
  EXPECT_EQ(t.eval("search('')"), "top,open,x,matching parent target,child");
  EXPECT_EQ(t.eval("tostring(root[2].real_expand)"), "true");
  // A snapshot: nodes added later do not show, removed ones still do.
  EXPECT_EQ(t.eval("search('i')"), "top,mid,side,matching parent target,child");
  // Both changes would alter the result if the search ran again: the new node's text contains an
  // i, and the removed one is side, which is in the list.
  t.run("tree.props.add = {node = {text = 'new i', show = true}, parent = root}");
  t.run("tree.props.remove = {node = root[1][2]}");
  EXPECT_EQ(t.eval("texts(tree.showed_nodes)"), "top,mid,side,matching parent target,child");
}

TEST(NewTree, APredicateIsCalledBottomUpAndNeverOnAnAncestorOfAMatch) {
  TreeState t;
  t.run(kSearch);
  t.run(R"(
    root = {{text = 'a', {text = 'b', {text = 'c'}}, {text = 'd'}}, {text = 'e'}, {text = 'f', show = false}}
    make(root)
    asked = {}
  )");
  t.frames();
  // Children are asked before their parent. Once c matches, b and a are taken as its ancestors
  // without a call; d and e are asked, and the hidden f is not. A predicate can't be used to count
  // the nodes, since it does not see them all.
  EXPECT_EQ(t.eval("search(function(node) asked[#asked + 1] = node.text return node.text == 'c' end)"), "a,b,c");
  EXPECT_EQ(t.eval("table.concat(asked, ',')"), "c,d,e");
}

TEST(NewTree, AMalformedPatternIsRefusedBeforeAnythingChanges) {
  // Each of these breaks Lua's pattern syntax: an unclosed set, an unclosed capture, a % at the
  // end, a closing bracket without its opening one, %b without its two characters, and %f without
  // a set.
  const char* patterns[] = {"'a['", "'(a'", "'a%'", "'a)'", "'%b'", "'%f'"};
  for (const char* pattern : patterns) {
    TreeState t;
    t.run(kSearch);
    t.run("root = {{text = 'top', {text = 'target'}}, {text = 'other'}} make(root)");
    t.frames();
    // A valid search has to stand first. Without its rows, a refused pattern could not be told
    // apart from one that ended the search before it failed.
    ASSERT_EQ(t.eval("search('target')"), "top,target");
    const std::string said = t.eval(std::string("search(") + pattern + ")");
    EXPECT_EQ(said.substr(0, 7), "error: ") << pattern;
    // The previous search stands, its nodes still open.
    EXPECT_EQ(t.eval("texts(tree.showed_nodes) .. ' ' .. tostring(root[1].real_expand)"), "top,target true")
        << pattern;
    // The search still standing knows that it opened top, so clearing it closes the node again and
    // target disappears.
    EXPECT_EQ(t.eval("search('')"), "top,other");
  }
}

TEST(NewTree, APredicateThatRaisesClosesWhatItOpenedAndEndsTheSearch) {
  TreeState t;
  t.run(kSearch);
  t.run(R"(
    root = {{text = 'top', {text = 'target'}}, {text = 'boom'}, {text = 'last'}}
    make(root)
  )");
  t.frames();
  // By the time boom raises, target has matched below top. The level 0 given to error keeps Lua
  // from putting a position before the message, so the text comes through as written.
  EXPECT_EQ(t.eval("search(function(node) if node.text == 'boom' then error('no such node', 0) end "
                   "return node.text == 'target' end)"),
            "error: no such node");
  // Unlike a malformed pattern, which leaves the search before it in force, a predicate that
  // raises ends with no search at all: top is closed, searched_nodes is nil and the ordinary rows
  // return.
  EXPECT_EQ(t.eval("tostring(root[1].real_expand) .. ' ' .. tostring(tree.searched_nodes)"), "false nil");
  EXPECT_EQ(t.eval("texts(tree.showed_nodes)"), "top,boom,last");
  // next on a table gives nil when it is empty, so no saved state of a node is left behind.
  EXPECT_EQ(t.eval("next(tree.status_map)"), "nil");
}

TEST(NewTree, ARefreshLowersTheFirstRowToTheLastReachable) {
  TreeState t;
  t.run(R"(
    root = flat(60)
    root[1].real_expand = true
    for i = 1, 40 do root[1][i] = {text = 'c' .. i} end
    make(root)
  )");
  t.frames();
  // The highest first row is total - capacity + 1, here 100 - 20 + 1 = 81. That leaves one place
  // free below the last node, so 19 rows are shown. Row 82 is n42, because the forty children of
  // n1 stand before n2.
  t.run("tree.top_count = 81 tree.props.reset = true");
  EXPECT_EQ(t.eval("tree.total_count .. ' ' .. tree.top_count .. ' ' .. window()"), "100 81 n42..n60 19");
  // Closing n1 takes 40 rows away and the limit falls to 60 - 20 + 1 = 41. Left at 81, the window
  // would start past the last node. n42 stays first because the rows that went were above it.
  t.run("root[1].real_expand = false tree.props.reset = true");
  EXPECT_EQ(t.eval("tree.total_count .. ' ' .. tree.top_count .. ' ' .. window()"), "60 41 n42..n60 19");
}

// ---- the view ---------------------------------------------------------------------

TEST(NewTreeMath, KnobAndFirstRow) {
  using controls::new_tree::knob_for;
  using controls::new_tree::move_knob;
  // The expected first row is the offset's share of the knob's travel, applied to total - capacity
  // + 1 and rounded down. With 100 nodes the knob is 120 high and travels 480, so 240 / 480 * 81 =
  // 40.5 gives 40. With 1000 nodes its proportional height would be 12 but 50 is expected, so it
  // travels 550, and 5 / 550 * 981 = 8.9 gives 8.
  struct Case {
    std::int64_t total;
    double offset, by;
    double knob;  // height
    bool can_show;
    double new_offset;
    std::int64_t first;
  };
  // A viewport of 600 pixels and 20 rows.
  const Case cases[] = {
      {100, 0, 240, 120, true, 240, 40},  {100, 0, 480, 120, true, 480, 81},   {100, 0, 9999, 120, true, 480, 81},
      {100, 240, -999, 120, true, 0, 0},   {1000, 0, 5, 50, true, 5, 8},       {1000, 0, 550, 50, true, 550, 981},
      {20, 0, 5, 600, false, 0, 0},        {15, 0, 5, 800, false, 0, 0},       {0, 0, 5, 600, false, 0, 0},
      {21, 0, 1e300, 571.4285714285714, true, 28.571428571428555, 2},
  };
  // Nodes that fit need no knob: for 15 of them the computed height of 800 exceeds the viewport,
  // can_show is false and the offset stays 0. A move past either end is clamped, even one of
  // 1e300: with 21 nodes the knob can travel 600 - 571.43 = 28.57, and its end leads to row 2.
  for (const auto& c : cases) {
    const auto knob = knob_for(20, c.total, 600);
    EXPECT_DOUBLE_EQ(knob.height, c.knob) << c.total;
    EXPECT_EQ(knob.can_show, c.can_show) << c.total;
    const auto move = move_knob(c.offset, c.by, knob.height, 600, c.total, 20);
    EXPECT_DOUBLE_EQ(move.offset, c.new_offset) << c.total << " by " << c.by;
    EXPECT_EQ(move.first_row, c.first) << c.total << " by " << c.by;
  }
  EXPECT_EQ(controls::new_tree::capacity_for(600), 20);
  // One pixel more than 20 full rows asks for a 21st. A height of 0 is a valid answer of no rows,
  // while a negative one, a NaN or one as large as 1e300 gives no value, so a caller has to tell 0
  // and nullopt apart.
  EXPECT_EQ(controls::new_tree::capacity_for(601), 21);
  EXPECT_EQ(controls::new_tree::capacity_for(0), 0);
  EXPECT_EQ(controls::new_tree::capacity_for(-1), std::nullopt);
  EXPECT_EQ(controls::new_tree::capacity_for(std::nan("")), std::nullopt);
  EXPECT_EQ(controls::new_tree::capacity_for(1e300), std::nullopt);
}

// Row i's control, its background, text colour and status.
constexpr const char* kRows = R"(
  function row(i) return find(page, 'new_tree_rows').child[i] end
  function row_id(i) return tostring(row(i).id) end
  knob = function() return find(page, 'new_tree_knob') end
)";

// The Lua helpers look their control up through page on each call. They can therefore be loaded
// before a tree exists, are usable once make has run, and follow rows that scrolling replaces.
struct ViewState : TreeState {
  ViewState() { run(kRows); }
  std::string row_id(int i) { return eval("row_id(" + std::to_string(i) + ")"); }
  std::string knob(const char* path) { return read("knob()", path); }
};

TEST(NewTree, TheKnobDragMovesTheRows) {
  ViewState t;
  t.run("make(flat(100), 600)");
  t.frames();
  EXPECT_EQ(t.knob("show"), "false");
  t.input.move(305, 300);  // into the slider column: the knob shows
  t.frames(1);
  EXPECT_EQ(t.knob("show"), "true");
  EXPECT_EQ(t.knob("layout.height"), "120");
  // The drag is relative: pressed at 10 and moved to 250, the knob goes 240 down from where it
  // was. That is half of its travel of 480, and 40.5 rounds down to 40 rows skipped.
  t.input.press(305, 10);
  t.input.move(305, 250);
  EXPECT_EQ(t.eval("tree.knob_offset .. ' ' .. tree.top_count .. ' ' .. window()"), "240 40 n41..n60 20");
  t.input.move(100, 300);  // off the knob and the column: the drag goes on
  // The distance is still counted from the press at 10, so 300 gives 290; 290 / 480 * 81 = 48.9
  // skips 48 rows and puts n49 first.
  EXPECT_EQ(t.eval("tree.knob_offset .. ' ' .. window()"), "290 n49..n68 20");
  // 490 is the whole travel of 480 away from the press. At the end 81 rows are skipped, and the
  // window holds 19 rows with one place free.
  t.input.move(305, 490);
  EXPECT_EQ(t.eval("tree.knob_offset .. ' ' .. window()"), "480 n82..n100 19");
  // The offset and the rows change with the event itself; the position of the knob's control is
  // read after a frame.
  t.frames(1);
  EXPECT_EQ(t.knob("layout.position"), "[0,480]");
  t.input.release(305, 490);  // the click on the knob ends the drag
  t.frames(1);
  EXPECT_EQ(t.knob("show"), "false");
  t.input.move(305, 200);
  EXPECT_EQ(t.eval("tree.knob_offset"), "480");
  // Writing data goes back to the first node and leaves the knob; the next
  // move places the rows by it again.
  t.run("tree.props.data = flat(100)");
  t.frames();
  EXPECT_EQ(t.eval("tree.knob_offset .. ' ' .. window()"), "480 n1..n20 20");
  // The wheel acts while the pointer is over the tree, so it is moved there first. One unit up
  // takes the kept offset from 480 to 475, and 475 / 480 * 81 = 80.2 puts n81 first, far from the
  // n1 shown just before.
  t.input.move(100, 100);
  t.wheel(1);
  EXPECT_EQ(t.eval("tree.knob_offset .. ' ' .. window()"), "475 n81..n100 20");
}

TEST(NewTree, TheWheelMovesTheKnobFivePixelsAStepWhileThePointerIsOverTheTree) {
  struct Case {
    int nodes;
    double amount;
    const char* after;  // knob offset, first row, rows
  };
  // With 1000 nodes the knob travels 550, so 15 pixels give 15 / 550 * 981 = 26.8 and n27 comes
  // first. With 100 nodes, 50 pixels of 480 give 8.4, so n9. A step up at the top stays at 0, and
  // trees of 20 or 15 nodes fit the viewport and do not move.
  const Case cases[] = {
      {1000, -1, "5 8 n9..n28 20"},
      {1000, -3, "15 26 n27..n46 20"},
      {1000, 1, "0 0 n1..n20 20"},
      {100, -10, "50 8 n9..n28 20"},
      {20, -1, "0 0 n1..n20 20"},
      {15, -1, "0 0 n1..n15 15"},
  };
  for (const auto& c : cases) {
    ViewState t;
    t.run("make(flat(" + std::to_string(c.nodes) + "), 600)");
    t.frames();
    t.wheel(c.amount);  // the pointer is elsewhere: nothing
    EXPECT_EQ(t.eval("tree.knob_offset .. ' ' .. tree.top_count"), "0 0");
    t.input.move(100, 100);
    t.wheel(c.amount);
    EXPECT_EQ(t.eval("tree.knob_offset .. ' ' .. tree.top_count .. ' ' .. window()"), c.after) << c.nodes;
    t.frames(1);
    // The pointer is over the tree in all these cases, so the knob's absence for 20 and 15 nodes
    // comes from their fitting the 20 rows.
    EXPECT_EQ(t.knob("show"), c.nodes > 20 ? "true" : "false") << c.nodes;
  }
}

TEST(NewTree, RowComponentsNeverExceedTheViewportWhileALargeTreeScrolls) {
  ViewState t;
  // A thousand open groups of one node and 99 children make 100000 visible nodes. The knob's
  // proportional height would be a fraction of a pixel, and it is held at 50.
  t.run(R"(
    root = {}
    for i = 1, 1000 do
      local group = {text = 'g' .. i, real_expand = true}
      for k = 1, 99 do group[k] = {text = 'g' .. i .. '.' .. k} end
      root[i] = group
    end
    make(root, 600)
  )");
  t.frames();
  EXPECT_EQ(t.eval("tree.total_count .. ' ' .. tree.knob_height"), "100000 50");
  t.input.move(100, 100);
  // 120 steps of 5 pixels are 600, more than the travel of 550, so the window reaches the end. The
  // search then swaps the rows for others, its end brings the full tree back, and the last 30
  // steps of 25 pixels run to the end once more.
  for (int step = 0; step < 120; ++step) t.wheel(-1);
  t.run("tree.props.search = 'g7'");
  for (int step = 0; step < 30; ++step) t.wheel(1);
  t.run("tree.props.search = nil");
  for (int step = 0; step < 30; ++step) t.wheel(-5);
  t.frames(1);
  // most_rows is raised in the init of each row, so it also catches rows that live for less than a
  // frame: even then there were no more than the capacity of 20. The window holds the last 19 of
  // 100000 nodes, which are g1000.81 to g1000.99.
  EXPECT_EQ(t.eval("most_rows .. ' ' .. rows_live .. ' ' .. #find(page, 'new_tree_rows').child .. ' ' .. window()"),
            "20 19 19 g1000.81..g1000.99 19");
}

TEST(NewTree, SelectingRows) {
  ViewState t;
  t.run("nodes = flat(15) make(nodes, 600)");
  t.frames();
  // With rows 30 pixels high, y 45 falls in row 2 and y 75 in row 3. The 15 rows end at 450, so
  // 500 is empty ground. In the events of a click, on_select comes before on_node_click.
  t.input.click(100, 45, 1);  // row 2
  EXPECT_EQ(t.eval("said()"), "on_select(ui=tree new_data={n2} old_data={}); on_node_click(ui=row data=n2 mouse=1)");
  EXPECT_EQ(t.eval("tostring(nodes[2].selected) .. ' ' .. texts(tree.selected_nodes)"), "true n2");
  // on_select is raised although nothing changes, with the same node as old and new; a listener
  // that cares about real changes has to compare the two.
  t.input.click(100, 45, 1);  // the selected row again
  EXPECT_EQ(t.eval("said()"), "on_select(ui=tree new_data={n2} old_data={n2}); on_node_click(ui=row data=n2 mouse=1)");
  t.input.click(100, 75, 3);  // another button: no selection change
  EXPECT_EQ(t.eval("said()"), "on_node_click(ui=row data=n3 mouse=3)");
  EXPECT_EQ(t.eval("texts(tree.selected_nodes)"), "n2");
  t.input.click(100, 500, 1);  // below the last row
  EXPECT_EQ(t.eval("said()"), "on_select(ui=tree new_data={} old_data={n2})");
  EXPECT_EQ(t.eval("tostring(nodes[2].selected) .. ' ' .. texts(tree.selected_nodes)"), "false ");
  t.input.click(100, 500, 1);  // nothing selected: nothing to tell
  EXPECT_EQ(t.eval("said()"), "");
}

TEST(NewTree, ASelectedNodeScrolledOutOfViewIsUnmarkedSilently) {
  ViewState t;
  // n50 is marked in the data but lies outside the first window, so the tree does not yet count it
  // as selected: the click on n1 below reports an empty old_data.
  t.run("nodes = flat(100) nodes[50].selected = true make(nodes, 600)");
  t.frames();
  t.input.click(100, 15, 1);
  EXPECT_EQ(t.eval("said()"), "on_select(ui=tree new_data={n1} old_data={}); on_node_click(ui=row data=n1 mouse=1)");
  // Scrolled to the bottom, the preselected node joins the selection.
  t.input.move(305, 300);
  t.input.press(305, 10);
  // One move takes the knob from top to bottom and skips the rows between, so n50 has not been in
  // a window and the list still holds n1 alone.
  t.input.move(305, 490);
  t.input.release(305, 490);
  EXPECT_EQ(t.eval("window() .. ' ' .. texts(tree.selected_nodes)"), "n82..n100 19 n1");
  // Skipping 45 rows shows n46 to n65. n50 is among them and joins the list behind n1, which keeps
  // its place although it is out of view.
  t.run("tree.top_count = 45 tree.props.reset = true");
  EXPECT_EQ(t.eval("texts(tree.selected_nodes)"), "n1,n50");
  t.run("tree.props.reset = true");
  // The function written here is called with the current list. The reset before it has gone over
  // n50 a second time, which must not put it in the list twice.
  t.run("got = nil tree.props.selected_response = function(list) got = texts(list) end");
  EXPECT_EQ(t.eval("got"), "n1,n50");  // once each
  t.run("tree.top_count = 81 tree.props.reset = true");
  // The 19 rows end at 570, so 590 is below them. Both selected nodes lie outside the window n82
  // to n100, and they are cleared without an on_select.
  t.input.click(100, 590, 1);  // the empty place below the last row
  EXPECT_EQ(t.eval("said()"), "");
  EXPECT_EQ(t.eval("tostring(nodes[1].selected) .. tostring(nodes[50].selected) .. texts(tree.selected_nodes)"),
            "falsefalse");
}

TEST(NewTree, APendingClickIsDeliveredWhenItsNodeIsBound) {
  ViewState t;
  // n30 lies beyond the first 20 rows, so its click flag is still true after the frames and
  // nothing has been raised.
  t.run("nodes = flat(100) nodes[30].click = true make(nodes, 600)");
  t.frames();
  EXPECT_EQ(t.eval("said() .. tostring(nodes[30].click)"), "true");
  // Skipping 15 rows puts n30 in row 15. The events are those of a left click, except that
  // on_node_click names the tree and not a row as its ui. The flag is then cleared to nil, so a
  // later refresh finds no click to deliver.
  t.run("tree.top_count = 15 tree.props.reset = true");
  EXPECT_EQ(t.eval("said()"),
            "on_select(ui=tree new_data={n30} old_data={}); on_node_click(ui=tree data=n30 mouse=1)");
  EXPECT_EQ(t.eval("tostring(nodes[30].click) .. ' ' .. tostring(nodes[30].selected)"), "nil true");
  t.frames(1);
  EXPECT_EQ(t.read("find(row(15), 'cui_appui_basic_round_corner')", "color"), "\"#08858C\"");
}

TEST(NewTree, DraggingARowOntoAnother) {
  ViewState t;
  t.run("make(flat(15), 600)");
  t.frames();
  // Taken before the drag, because bubble needs the id of the row that was pressed and not of the
  // one under the pointer.
  const std::string a = t.row_id(1);
  t.input.press(100, 15, 1);
  t.input.move(100, 75);  // onto row 3
  // The host delivers the release to the row where the press began.
  t.input.bubble("on_click", a, 100, 75, 1);
  // said(true) keeps the hover events in, since their order matters here: on_drag comes when the
  // pointer leaves the pressed row, ahead of hover_off. The release raises on_drop and no
  // on_node_click.
  EXPECT_EQ(t.eval("said(true)"),
            "on_hover(ui=row data=n1); on_drag(ui=row data=n1); hover_off(ui=row data=n1); "
            "on_hover(ui=row data=n3); on_drop(ui=row dragged_data=n1 dropped_data=n3)");
  EXPECT_EQ(t.eval("#tree.selected_nodes"), "0");
  // Ends the press that the injector still holds. What this release raises is thrown away, so it
  // can't show up in the next part.
  t.input.release(100, 75, 1);
  t.run("heard = {}");
  // Released over the slider column, the drop has no target.
  t.input.press(100, 15, 1);
  t.input.move(305, 75);
  t.input.bubble("on_click", a, 305, 75, 1);
  // The first event belongs to the part before: the pointer was still over row 3. on_drop is
  // raised even without a target and then carries no dropped_data, so a listener has to allow for
  // nil.
  EXPECT_EQ(t.eval("said(true)"),
            "hover_off(ui=row data=n3); on_hover(ui=row data=n1); on_drag(ui=row data=n1); "
            "hover_off(ui=row data=n1); on_drop(ui=row dragged_data=n1)");
  t.input.release(305, 75, 1);
  // A press and release on one row is a click.
  t.input.click(100, 15, 1);
  EXPECT_EQ(t.eval("said(true)"),
            "on_hover(ui=row data=n1); on_select(ui=tree new_data={n1} old_data={}); "
            "on_node_click(ui=row data=n1 mouse=1)");
  // Leaving and coming back before the release: drag, leave, enter, drop, click.
  t.input.press(100, 15, 1);
  // The drag starts as row 1 is left and is not called off by coming back: on_drop names n1 on
  // both sides. A listener that moves nodes has to allow for dragged and dropped being the same.
  t.input.move(100, 45);
  t.input.move(100, 15);
  t.input.release(100, 15, 1);
  EXPECT_EQ(t.eval("said(true)"),
            "on_drag(ui=row data=n1); hover_off(ui=row data=n1); on_hover(ui=row data=n2); "
            "hover_off(ui=row data=n2); on_hover(ui=row data=n1); on_drop(ui=row dragged_data=n1 dropped_data=n1)");
}

TEST(NewTree, TheWheelHandlerEndsWithTheTree) {
  ViewState t;
  auto& events = t.stand_ins.editor.event_manager();
  // The difference is tested and not a fixed number, so handlers that were there before the tree
  // do not matter. The wheel event after the removal would reach a handler left behind, which
  // would then work on a tree that is gone.
  const size_t before = events.wheel_handlers();
  t.run("make(flat(100), 600)");
  t.frames();
  EXPECT_EQ(events.wheel_handlers(), before + 1);
  t.run("page:remove()");
  t.frames();
  EXPECT_EQ(events.wheel_handlers(), before);
  t.wheel(-1);
  EXPECT_TRUE(t.lines(host::Level::error).empty());
}

// ---- rows -----------------------------------------------------------------------

// Row i's look: background, text, secondary text and icon colour.
constexpr const char* kLooks = R"(
  function parts(i)
    local r = row(i)
    return find(r, 'cui_appui_basic_round_corner'), find(r, 'new_tree_text'), find(r, 'new_tree_secondary_text'),
           find(r, 'new_tree_arrow').child[1].child[1]
  end
)";

struct RowState : ViewState {
  RowState() { run(kLooks); }
  // Joined in the order of the constants below, so that one comparison checks the whole look.
  // Colours keep the quotes in which read returns them, which is why the constants contain quotes
  // too.
  std::string look(int i) {
    const std::string at = std::to_string(i);
    return read("select(1, parts(" + at + "))", "color") + " " + read("select(2, parts(" + at + "))", "font.color") +
           " " + read("select(3, parts(" + at + "))", "font.color") + " " +
           read("select(4, parts(" + at + "))", "color");
  }
  // Two answers in one text: whether the arrow is shown, and the image its icon holds. The image
  // is set even where the arrow is hidden.
  std::string arrow(int i) {
    const std::string at = std::to_string(i);
    return read("find(row(" + at + "), 'new_tree_arrow')", "show") + " " +
           read("select(4, parts(" + at + "))", "image");
  }
};

// Four values: background, text, secondary text and arrow icon. The raw string needs its delimiter
// L, because the closing bracket and quote of the rgba value would end a plain one.
constexpr const char* kNormal = R"L("rgba(0,0,0,0)" "#CCCCCC" "#7A7A7A" "#797979")L";
constexpr const char* kLight = R"L("#08858C" "#0E0E0E" "#0E0E0E" "#0E0E0E")L";
// A selected row of a tree without focus: the texts and the icon keep the colours of kLight, and
// the background alone differs.
constexpr const char* kUnfocused = R"L("rgba(255,255,255,0.137)" "#0E0E0E" "#0E0E0E" "#0E0E0E")L";

TEST(NewTreeRow, ShowsItsNodeIndentedWithItsArrowTextsAndIcons) {
  RowState t;
  // Four levels, each open down to the last: top at 0, one at 1, a node without text at 2 and
  // three at 3. With leaf, again at level 0, this makes five rows.
  t.run(R"(
    nodes = {{text = 'top', secondary_text = 'more', bold = true, real_expand = true,
              {text = 'one', real_expand = true, {real_expand = true, {text = 'three', icon_left = 'add', icon_right = 'check'}}}},
             {text = 'leaf', secondary_text = 7}}
    make(nodes)
  )");
  t.frames();
  EXPECT_EQ(t.eval("window()"), "top..leaf 5");
  // The four values are joined without separators; text properties come in quotes, while the true
  // and the 14 do not.
  EXPECT_EQ(t.read("find(row(1), 'new_tree_text')", "text") + t.read("find(row(1), 'new_tree_secondary_text')", "text") +
                t.read("find(row(1), 'new_tree_text')", "font.bold") + t.read("find(row(1), 'new_tree_text')", "font.size"),
            "\"top\"\"more\"true14");
  EXPECT_EQ(t.read("find(row(3), 'new_tree_text')", "text"), "\"\"");  // no text
  // The secondary text was given as the number 7 and is shown as text; a node without bold reads
  // as false.
  EXPECT_EQ(t.read("find(row(5), 'new_tree_secondary_text')", "text") + t.read("find(row(5), 'new_tree_text')", "font.bold"),
            "\"7\"false");
  // Indented by level; a leaf keeps the arrow box's place (5 + 15 + 10).
  EXPECT_EQ(t.controls.rect(t.eval("tostring(find(row(4), 'new_tree_text').id)"))->x, 60 + 30 + 15 + 6);
  // leaf has no children, yet the box around its hidden arrow still takes 15 pixels from x 5, so
  // its text lines up with that of a node at the same level that has an arrow.
  const auto leaf_box = t.controls.rect(t.eval("tostring(find(row(5), 'new_tree_arrow_box').id)"));
  ASSERT_TRUE(leaf_box);
  EXPECT_EQ(leaf_box->x, 5);
  EXPECT_EQ(leaf_box->width, 15);
  EXPECT_EQ(t.read("find(row(4), 'new_tree_left_icon')", "show") + t.read("find(row(4), 'new_tree_right_icon')", "show") +
                t.read("find(row(5), 'new_tree_left_icon')", "show"),
            "truetruefalse");
  EXPECT_EQ(t.arrow(1), R"(true "image/icon/triditional_arrow_down.png")");
  // The node three has no children, so its arrow is hidden and the image behind it does not
  // matter; the expected text takes the image from the row itself.
  EXPECT_EQ(t.arrow(4), "false " + t.read("select(4, parts(4))", "image"));
  // A node shown without `real_expand` gets false and the closed arrow.
  EXPECT_EQ(t.eval("tostring(nodes[2].real_expand)"), "false");
  EXPECT_EQ(t.read("select(4, parts(5))", "image"), R"("image/icon/triditional_arrow_right.png")");
}

TEST(NewTreeRow, TheArrowOpensAndClosesWithoutSelecting) {
  RowState t;
  t.run("nodes = flat(3) nodes[1][1] = {text = 'child'} make(nodes)");
  t.frames();
  EXPECT_EQ(t.arrow(1), R"(true "image/icon/triditional_arrow_right.png")");
  // Measured once and used for both clicks: the child opens below row 1, so the arrow stays where
  // it is.
  const auto box = t.controls.rect(t.eval("tostring(find(row(1), 'new_tree_arrow').id)"));
  ASSERT_TRUE(box);
  t.input.click(static_cast<int>(box->x) + 5, static_cast<int>(box->y) + 5, 1);
  EXPECT_EQ(t.eval("said()"), "on_expand_change(ui=row data=n1 expand=true)");
  EXPECT_EQ(t.eval("tostring(nodes[1].real_expand) .. ' ' .. texts(tree.showed_nodes)"), "true n1,child,n2,n3");
  // Button 3 works the arrow as button 1 does. The event carries the new state in expand, and the
  // rows have changed by the time the click returns.
  t.input.click(static_cast<int>(box->x) + 5, static_cast<int>(box->y) + 5, 3);
  EXPECT_EQ(t.eval("said()"), "on_expand_change(ui=row data=n1 expand=false)");
  EXPECT_EQ(t.eval("tostring(nodes[1].real_expand) .. ' ' .. texts(tree.showed_nodes)"), "false n1,n2,n3");
  // Had either click on the arrow gone on to its row, n1 would be selected now.
  EXPECT_EQ(t.eval("#tree.selected_nodes"), "0");
  // A leaf's empty arrow box and the left icon take the click and do nothing.
  t.run("nodes[2].icon_left = 'add' nodes[2].icon_right = 'check' tree.props.reset = true");
  t.frames(1);
  for (const char* part : {"new_tree_arrow_box", "new_tree_left_icon"}) {
    const auto at = t.controls.rect(t.eval(std::string("tostring(find(row(2), '") + part + "').id)"));
    ASSERT_TRUE(at) << part;
    t.input.click(static_cast<int>(at->x) + 5, static_cast<int>(at->y) + 5, 1);
    EXPECT_EQ(t.eval("said()"), "") << part;
  }
  // The right icon, unlike the left one and the arrow box, reports its click with an event of its
  // own; no on_select or on_node_click joins it.
  const auto right = t.controls.rect(t.eval("tostring(find(row(2), 'new_tree_right_icon').id)"));
  t.input.click(static_cast<int>(right->x) + 5, static_cast<int>(right->y) + 5, 1);
  EXPECT_EQ(t.eval("said()"), "on_click_right_icon(ui=row data=n2 mouse=1)");
  // Both clicks are told in full before the double click. The first has an empty old_data, which
  // also shows that none of the clicks on the icons selected a row.
  t.input.double_click(100, 45, 1);
  EXPECT_EQ(t.eval("said()"),
            "on_select(ui=tree new_data={n2} old_data={}); on_node_click(ui=row data=n2 mouse=1); "
            "on_select(ui=tree new_data={n2} old_data={n2}); on_node_click(ui=row data=n2 mouse=1); "
            "on_double_click(ui=row data=n2)");
}

TEST(NewTreeRow, LooksFollowHoverSelectionAndFocus) {
  RowState t;
  t.run("make(flat(5))");
  t.frames();
  EXPECT_EQ(t.look(1), kNormal);
  t.input.move(100, 15);
  t.frames(1);
  EXPECT_EQ(t.look(1), kLight);
  t.input.move(100, 45);
  t.frames(1);
  EXPECT_EQ(t.look(1), kNormal);
  EXPECT_EQ(t.look(2), kLight);
  // Selected and then left by the pointer, so the accent that remains comes from the selection and
  // not from hovering.
  t.input.click(100, 45, 1);
  t.input.move(100, 200);
  t.frames(1);
  EXPECT_EQ(t.look(2), kLight);  // selected, focused
  t.run("tree.props.is_focus = false");
  t.frames(2);
  EXPECT_EQ(t.look(2), kUnfocused);
  t.input.move(100, 45);  // hovering the selected row of an unfocused tree shows the accent
  t.frames(1);
  EXPECT_EQ(t.look(2), kLight);
  t.input.move(100, 200);  // and leaving keeps it until the next status write
  t.frames(1);
  EXPECT_EQ(t.look(2), kLight);
  // The write to reset renews the status of the rows, and the unfocused look returns although the
  // pointer has not moved.
  t.run("tree.props.reset = true");
  t.frames(1);
  EXPECT_EQ(t.look(2), kUnfocused);
  // Another accent reaches every row.
  t.run("tree.props.style = 'color_regular_1'");
  // Row 1 is neither selected nor hovered when the style is written; hovering it now shows the new
  // accent as its background.
  t.input.move(100, 15);
  t.frames(1);
  EXPECT_EQ(t.read("select(1, parts(1))", "color"), "\"#589B39\"");
}

TEST(NewTreeRow, AThemeChangeShowsAtTheNextLookChange) {
  RowState t;
  t.run("make(flat(5))");
  t.frames();
  // Row 1 is hovered before the theme changes, so it holds a look made with the colours of the
  // theme in force until then.
  t.input.move(100, 15);
  t.frames(1);
  EXPECT_EQ(t.read("knob().child[1]", "color"), "\"#0E0E0E\"");
  // The theme's table is altered before the theme is chosen, with two colours that are easy to
  // tell apart: the knob takes up background_color1, and the text of a row font_color_primary.
  t.run("light = themes.get_theme('light') light.font_color_primary = '#010101' light.background_color1 = '#333333' "
        "themes.change_theme('light') tick()");
  t.frames(1);
  EXPECT_EQ(t.look(1), kLight);
  // The knob takes the new theme at once.
  EXPECT_EQ(t.read("knob().child[1]", "color"), "\"#333333\"");
  // Leaving the row makes it take its normal look again, this time with the text colour of the new
  // theme.
  t.input.move(100, 45);
  t.frames(1);
  EXPECT_EQ(t.read("select(2, parts(1))", "font.color"), "\"#010101\"");
}

TEST(NewTreeRow, ARightButtonPressPreparesNoDrag) {
  RowState t;
  t.run("make(flat(5))");
  t.frames();
  // Button 3 is pressed on row 1 and released on row 2, the path on which button 1 would drag and
  // drop. said() is called without an argument here, so hover events are left out of the
  // comparison.
  t.input.press(100, 15, 3);
  t.input.move(100, 45);
  t.input.release(100, 45, 3);
  EXPECT_EQ(t.eval("said()"), "");
}

TEST(NewTree, NodesAScriptMisbuiltAreRefusedOrSkipped) {
  struct Case {
    const char* change;
    const char* said;  // the error, or the rows after the change
  };
  // Two cases are loops, a node inside itself and a node that is its own parent; a limit of 10000
  // turns each into an error instead of an endless walk. In other cases the rows survive: list
  // items that are no tables are skipped, and a level of NaN or 1e300 does not disturb the order.
  const Case cases[] = {
      {"a = {text = 'a'} a[1] = a tree.props.data = {a}", "tree_ui: nodes nested deeper than 10000 levels"},
      {"root[1].real_expand = true root[1].parent = root[1] tree.props.reset = true",
       "tree_ui: parent links longer than 10000 steps"},
      {"tree.props.data = {{text = 'a'}, 5, 'x', {text = 'b', 1, {text = 'c'}, real_expand = true}}", "a,b,c"},
      {"root[1].node_level = 0/0 root[2].node_level = 1e300 tree.props.reset = true", "n1,n2,n3"},
      {"tree.props.add = {node = {text = 'x', show = true}, parent = setmetatable({node_level = 0/0, show = true, "
       "real_expand = true}, {__index = error})}",
       "n1,n2,n3"},
      {"tree.props.data = 'no table'", ""},
  };
  for (const auto& c : cases) {
    ViewState t;
    t.run("root = flat(3) make(root)");
    t.frames();
    // On success pcall returns true alone, so err is nil and the rows are told below; on failure
    // err is the message.
    t.run(std::string("err = select(2, pcall(function() ") + c.change + " end))");
    t.frames();
    const std::string said = t.eval("err or texts(tree.showed_nodes)");
    // Looked for inside the answer and not compared as a whole, since a Lua error may carry a
    // position before its text.
    EXPECT_NE(said.find(c.said), std::string::npos) << c.change << ": " << said;
    // Whatever the change did, the same tree has to take good data afterwards: two nodes, and two
    // row controls on the screen.
    t.run("tree.props.data = flat(2)");
    t.frames();
    EXPECT_EQ(t.eval("texts(tree.showed_nodes)"), "n1,n2") << c.change;
    EXPECT_EQ(t.eval("#find(page, 'new_tree_rows').child"), "2") << c.change;
  }
}

}  // namespace
