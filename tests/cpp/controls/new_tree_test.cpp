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
  rows_made = 0
  Row.__component.init = function(self) rows_made = rows_made + 1 row_init(self) end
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
  function said()
    local out = {}
    for _, h in ipairs(heard) do
      local e, parts = h[2], {}
      for _, k in ipairs{'ui', 'data', 'dragged_data', 'dropped_data', 'new_data', 'old_data', 'mouse', 'expand'} do
        if e[k] ~= nil then parts[#parts + 1] = k .. '=' .. name_of(e[k]) end
      end
      out[#out + 1] = h[1] .. '(' .. table.concat(parts, ' ') .. ')'
    end
    heard = {}
    return table.concat(out, '; ')
  end
)";

struct TreeState : LibraryState {
  explicit TreeState(testing_support::Setup setup = editor_state()) : LibraryState(std::move(setup)) { run(kTree); }

  void frames(int n = 2) {
    for (int i = 0; i < n; ++i) driver->frame(16);
  }
  void wheel(double amount) { stand_ins.editor.event_manager().wheel({amount, 0, 0, "scene"}); }

  host::InputInjector input{*state, controls, stand_ins.screen};
};

TEST(NewTree, OutsideTheEditorTheModulesDefineNothingAndTheIndexHasNoEntry) {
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
  t.run("make(flat(100), 600)");
  // Until measured: 1200 pixels, 40 rows.
  EXPECT_EQ(t.eval("tree.ui_height .. ' ' .. tree.capacity"), "1200 40");
  t.frames();
  EXPECT_EQ(t.eval("tree.ui_height .. ' ' .. tree.capacity .. ' ' .. tree.total_count"), "600 20 100");
  EXPECT_EQ(t.eval("window()"), "n1..n20 20");
  EXPECT_EQ(t.eval("rows_made"), "20");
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
  t.run("local rect = tree.ui.rect tree.ui.rect = function() return nil end");
  t.frames();
  EXPECT_EQ(t.eval("tree.ui_height .. ' ' .. tree.capacity .. ' ' .. window()"), "1200 40 n1..n40 40");
  EXPECT_EQ(t.lines(host::Level::error), std::vector<std::string>{"tree_ui: error in getting ui's height"});
}

}  // namespace
