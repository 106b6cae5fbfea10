// The component library's base: library-relative module names, the theme
// model, the icon table, the math table, the mask image rule and the base
// component `appui_basic`.
#include <string>

#include "controls/library_test_state.hpp"

namespace {

using testing_support::LibraryState;

// A module reached by its short name and by its full name must be one table. Two copies would
// split state such as the current theme.
TEST(Library, RelativeNamesLoadTheSameModulesAsTheirFullNames) {
  LibraryState t;
  EXPECT_EQ(t.eval("require('theme.themes') == themes and require('utils.math') == lmath and "
                   "require('components.basic.basic') == basic"),
            "true");
  // The loaded module is stored under its full name even when a short name asks for it.
  EXPECT_EQ(t.eval("package.loaded['Res/appui/ui/script/theme/icons'] == require('theme.icons')"), "true");
  // The message must hold the name as the caller wrote it. The last argument makes find() compare
  // plain text, so the dot is not a pattern.
  EXPECT_EQ(t.eval("select(2, pcall(require, 'theme.nothing')):find('theme.nothing', 1, true) ~= nil"), "true");
}

// The default theme ignores writes, while a theme made by name keeps its own values over the
// shared defaults.
TEST(Theme, DefaultAndNamedThemesReadTheDefaultsAndOnlyNamedOnesTakeWrites) {
  LibraryState t;
  t.run(R"(
    d = themes.get_theme()
    d.color_primary = 'red'
    light = themes.get_theme('light')
    light.color_primary = '#ffffff'
  )");
  // Neither nil nor false names a theme, and both give the default one, which is current at the
  // start.
  EXPECT_EQ(t.eval("d == themes.get_current_theme() and d == themes.get_theme(false)"), "true");
  EXPECT_EQ(t.eval("d.color_primary .. ' ' .. d.font_size_regular .. ' ' .. d.scroll_width .. ' ' .. d.invisible_color"),
            "#08858C 14 5 #494949");
  // Asking for a name again returns the theme made first, so earlier writes are kept.
  EXPECT_EQ(t.eval("light == themes.get_theme('light')"), "true");
  // The write to light stays in light: its panel colour still comes from the defaults, and dark
  // still has the default primary colour.
  EXPECT_EQ(t.eval("light.color_primary .. ' ' .. light.panel_color .. ' ' .. themes.get_theme('dark').color_primary"),
            "#ffffff #232323 #08858C");
}

// A subscription lives as long as its handle is held, and a callback subscribed twice is called
// once per switch. Switching to a name that get_theme() never made, or to the current theme, calls
// nobody.
TEST(Theme, SwitchesNotifyLiveSubscribersOnceAndOnlyToMadeThemes) {
  LibraryState t;
  // The collection must run before the first switch, so that the subscription without a handle is
  // gone by then. The reports are sorted because the order of calls is not part of the check.
  t.run(R"(
    heard = {}
    function listener(name) return function(theme) heard[#heard + 1] = name .. ':' .. theme.color_primary end end
    kept = themes.on_theme_change(listener('kept'))
    gone = themes.on_theme_change(listener('gone'))
    themes.on_theme_change(listener('dropped'))  -- nothing keeps its handle
    cb = listener('twice')
    twice1 = themes.on_theme_change(cb) twice2 = themes.on_theme_change(cb)
    none = themes.on_theme_change()
    none:remove()
    gone:remove()
    collectgarbage() collectgarbage()
    themes.change_theme('light')   -- never made: nothing happens
    first = #heard
    themes.get_theme('light').color_primary = '#010203'
    themes.change_theme('light')
    table.sort(heard)
    second = table.concat(heard, ' ')
    themes.change_theme('light')   -- already current
    twice1:remove()
    themes.get_theme('dark')
    themes.change_theme('dark')
  )");
  EXPECT_EQ(t.eval("first"), "0");
  EXPECT_EQ(t.eval("second"), "kept:#010203 twice:#010203");
  // The switch to light gave two reports and the switch to dark one. Removing `twice1` ended the
  // shared callback although `twice2` is still held, so the third report is from `kept`.
  EXPECT_EQ(t.eval("#heard .. ' ' .. heard[3]"), "3 kept:#08858C");
  EXPECT_EQ(t.eval("themes.get_current_theme() == themes.get_theme('dark')"), "true");
}

// The new theme becomes current before the subscribers are called. An error in one of them reaches
// the caller of change_theme() but does not undo the switch.
TEST(Theme, AFailingSubscriberEndsTheRoundAndTheThemeStaysCurrent) {
  LibraryState t;
  // The handle is kept in a global, or the subscription could be collected before the switch.
  t.run(R"(
    h = themes.on_theme_change(function() error('boom') end)
    themes.get_theme('light')
    ok, err = pcall(themes.change_theme, 'light')
  )");
  EXPECT_EQ(t.eval("tostring(ok) .. ' ' .. tostring(err:find('boom') ~= nil)"), "false true");
  EXPECT_EQ(t.eval("themes.get_current_theme() == themes.get_theme('light')"), "true");
}

// An icon has one or two image layers. A missing layer gives the transparent image, and so does an
// unknown or nil id, so callers get a usable path in each case.
TEST(Icons, LayersComeFromTheTableAndUnknownIdsAreTransparent) {
  LibraryState t;
  struct Case {
    const char* id;
    const char* primary;
    const char* secondary;
  } cases[] = {
      {"'edit'", "image/icon/编辑-主.png", "image/icon/编辑-辅.png"},
      {"'function'", "image/icon/函数-主.png", "image/icon/函数-辅.png"},
      {"'sounds'", "image/icon/声音-主.png", "image/icon/声音-辅.png"},
      {"'check'", "image/icon/check.png", "image/transparent.png"},
      {"'selected'", "image/icon/check.png", "image/icon/AI-主.png"},
      {"'unselected'", "image/icon/AI-主.png", "image/transparent.png"},
      {"'no_such_icon'", "image/transparent.png", "image/transparent.png"},
      {"nil", "image/transparent.png", "image/transparent.png"},
  };
  for (const auto& c : cases) {
    // The id is pasted in as Lua source, which is why the table's strings bring their own quotes
    // and nil can stand without them.
    EXPECT_EQ(t.eval(std::string("icons.get_primary(") + c.id + ")"), c.primary) << c.id;
    EXPECT_EQ(t.eval(std::string("icons.get_secondary(") + c.id + ")"), c.secondary) << c.id;
  }
  // The keys are names, so the length operator would not count them. Adding or removing an icon
  // changes this number.
  t.run("n = 0 for _ in pairs(icons.get_icons()) do n = n + 1 end");
  EXPECT_EQ(t.eval("n"), "146");
  // get_icons() hands out the table that the lookups read, so an added entry works at once.
  // Entries hold bare file names, and the lookup puts the icon folder in front.
  t.run("icons.get_icons().mine = {'a.png'}");
  EXPECT_EQ(t.eval("icons.get_primary('mine')"), "image/icon/a.png");
}

// lerp holds its factor to 0 to 1, so -1 and 2 give the two ends. clamp accepts its bounds in
// either order.
TEST(LibraryMath, LerpClampAndTheStandardNames) {
  LibraryState t;
  EXPECT_EQ(t.eval("lmath.lerp(0, 10, -1) .. ' ' .. lmath.lerp(0, 10, 2) .. ' ' .. lmath.lerp(0, 10, 0.25)"),
            "0 10 2.5");
  EXPECT_EQ(t.eval("lmath.clamp(5, 10, 0) .. ' ' .. lmath.clamp(-1, 10, 0) .. ' ' .. lmath.clamp(11, 10, 0)"),
            "5 0 10");
  // NaN is below neither bound and above neither: it comes back unchanged.
  EXPECT_EQ(t.eval("(function(v) return tostring(v ~= v) end)(lmath.clamp(0/0, 0, 10))"), "true");
  EXPECT_EQ(t.eval("lmath.max(1, 3) .. ' ' .. lmath.floor(2.5) .. ' ' .. tostring(lmath.pi == math.pi)"), "3 2 true");
}

// Channels are mixed by the source's alpha and cut down to whole numbers: 8 * 0.9 + 255 * 0.1 is
// 32.7 and gives 32. The result takes the destination's alpha, as in the row with red over
// half-transparent black. If one colour cannot be read, the other comes back as it was written.
TEST(LibraryMath, MergeColorPaintsSourceOverDestination) {
  LibraryState t;
  struct Case {
    const char* dst;
    const char* src;
    const char* merged;
  } cases[] = {
      {"'#08858C'", "'rgba(255,255,255,0.1)'", "rgba(32,145,151,1.000000)"},
      {"'#000000'", "'rgba(255,255,255,0.5)'", "rgba(127,127,127,1.000000)"},
      {"'rgba(0,0,0,0.5)'", "'#ff0000'", "rgba(255,0,0,0.500000)"},
      {"'#000000'", "'not a colour'", "#000000"},
      {"'not a colour'", "'#ffffff'", "#ffffff"},
      {"'#000000'", "nil", "#000000"},
      {"'#000000'", "'#08858CFF'", "rgba(8,133,140,1.000000)"},
      {"'#000000'", "'rgb( 1 ,2, 3 )tail'", "rgba(1,2,3,1.000000)"},
      {"'#000000'", "'rgba(255,255,255, .5 )'", "rgba(127,127,127,1.000000)"},
      {"'#000000'", "'rgba(255,255,255,1.)'", "#000000"},
      {"'#000000'", "'#fff'", "#000000"},
      {"'#000000'", "'RGB(1,2,3)'", "#000000"},
      {"'rgba(10,20,30,0)'", "'rgba(110,120,130,0)'", "rgba(10,20,30,0.000000)"},
      // Channels past the integer range take its nearest end.
      {"'#000000'", "'rgb(99999999999999999999,5,2147483648)'", "rgba(2147483647,5,2147483647,1.000000)"},
      {"string.format('rgb(%s,0,0)', string.rep('9', 400))", "string.format('rgba(%s,0,0,0.5)', string.rep('9', 400))",
       "rgba(0,0,0,1.000000)"},
  };
  // Both arguments are pasted as Lua source, so a row can pass nil or an expression that builds a
  // long string.
  for (const auto& c : cases) {
    EXPECT_EQ(t.eval(std::string("lmath.merge_color(") + c.dst + ", " + c.src + ")"), c.merged)
        << c.dst << " " << c.src;
  }
}

// The masks are 1, 2, 4, 8 and 16. A radius takes the next one up: 1.5 gives 2 and 8.5 gives 16.
// Larger radii stay at 16, while nil, 0 and negative ones use 1.
TEST(RoundCornerImage, RadiiTakeTheFirstMaskNotSmaller) {
  LibraryState t;
  struct Case {
    const char* radius;
    int mask;
  } cases[] = {{"nil", 1}, {"0", 1}, {"-3", 1}, {"1", 1}, {"1.5", 2}, {"3", 4},
               {"8", 8}, {"8.5", 16}, {"16", 16}, {"17", 16}, {"40", 16}};
  for (const auto& c : cases) {
    EXPECT_EQ(t.eval(std::string("corner(") + c.radius + ")"),
              "image/basic/radius_" + std::to_string(c.mask) + ".png")
        << c.radius;
  }
}

// A component on the base that records what its props and views do.
constexpr const char* kProbe = R"(
  Probe = ui.component('probe', basic)
  function Probe:define()
    self.props = {
      on_pick = self:event_prop(),
      caption = self:proxy_prop('caption_field', 'hello'),
      quiet = self:proxy_prop('quiet_field'),
    }
    self.template = ui.panel({ui.label({bind = {text = 'caption_field'}}),
                              ui.panel({array = 2, ui.label({bind = {text = 'rows'}})})})
  end
  function make(args) local c = Probe(args or {}) local root = ui.create(c) tick() return root end
)";

// Every call takes the next number of one counter shared by the state's components. The numbers
// follow the order of the calls, not of creation, and a component that asks twice gets two.
TEST(Basic, ZIndicesCountUpPerStateFrom101) {
  LibraryState t;
  t.run(kProbe);
  // make() returns the root control, so the init hook collects the component objects themselves.
  t.run(R"(
    made = {}
    Probe.init = function(self) made[#made + 1] = self end
    make() make()
    z = made[2]:get_z_index() .. ' ' .. made[1]:get_z_index() .. ' ' .. made[2]:get_z_index()
  )");
  EXPECT_EQ(t.eval("z"), "101 102 103");
  auto other = t.another_state();
  ASSERT_TRUE(other->require("base").ok);
  // The function is called without a component, as it needs none. It gives 101 because the new
  // state has a counter of its own.
  auto outcome = other->run_string("b = require('components.basic.basic') z = b.__component.get_z_index()");
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(testing_support::eval_in(other->lua(), "z"), "101");
}

// An event prop can be called whatever was assigned to it, so components need no check before
// reporting. A proxy prop passes its value on to the bind field it names.
TEST(Basic, EventPropsAlwaysCallAndProxyPropsWriteTheirField) {
  LibraryState t;
  t.run(kProbe);
  t.run(R"(
    made = {}
    Probe.init = function(self) made[#made + 1] = self end
    make({caption = 'given'})
    make({quiet = 'q'})
    probe = made[1]
  )");
  // The first component was given a caption; the second takes the default 'hello'.
  EXPECT_EQ(t.eval("probe.bind.caption_field .. ' ' .. made[2].bind.caption_field"), "given hello");
  EXPECT_EQ(t.eval("tostring(probe.bind.quiet_field) .. ' ' .. made[2].bind.quiet_field"), "nil q")
      << "a proxy prop without a value is not set";
  // The default handler is one shared function, not a new one for each prop.
  EXPECT_EQ(t.eval("probe.props.on_pick == basic.__component.event_prop().default"), "true");
  // Call 1 goes to the default handler and call 2 to the function. After false and after nil the
  // default is back, so calls 3 and 4 leave no trace and `got` holds just 2.
  t.run(R"(
    got = {}
    probe.props.on_pick({ui = 1})
    probe.props.on_pick = function(r) got[#got + 1] = r.ui end
    probe.props.on_pick({ui = 2})
    probe.props.on_pick = false
    probe.props.on_pick({ui = 3})
    probe.props.on_pick = function(r) got[#got + 1] = r.ui end
    probe.props.on_pick = nil
    probe.props.on_pick({ui = 4})
    probe.props.caption = nil
  )");
  EXPECT_EQ(t.eval("table.concat(got, ',')"), "2");
  // Writing nil later does not bring back the default 'hello'; the field itself becomes nil.
  EXPECT_EQ(t.eval("tostring(probe.bind.caption_field)"), "nil") << "an absent value is written too";
}

// Writes through `change_bind` reach the bind field only when the value differs from the present
// one, which spares the host repeated writes.
TEST(Basic, ChangeBindWritesOnlyChanges) {
  LibraryState t;
  t.run(kProbe);
  t.run(R"(
    made = {}
    Probe.init = function(self) made[#made + 1] = self end
    make()
    probe = made[1]
    label = probe.ui.child[1]
    tick()
  )");
  const std::string label = t.eval("tostring(label.id)");
  // Counts the host's text writes for this one label, so those for the rows in the same panel stay
  // out.
  auto writes = [&] {
    int n = 0;
    for (const auto& w : t.controls.writes()) n += w.id == label && w.property == "text";
    return n;
  };
  // Creation has already written the caption, so the count is taken as a difference.
  const int before = writes();
  // Three of the five caption writes go through: 'a', `tbl` and the new {1}. Tables are compared
  // by identity, so an equal but new table is a change. For the nested rows, 'y' is already there
  // and 'z' is new. Reading through `change_bind` gives nil; values are read through `bind`.
  t.run(R"(
    probe.change_bind.caption_field = 'a'
    probe.change_bind.caption_field = 'a'
    tbl = {1}
    probe.change_bind.caption_field = tbl
    probe.change_bind.caption_field = tbl
    probe.change_bind.caption_field = {1}
    tick()
    probe.bind.rows = {'x', 'y'}
    probe.change_bind.rows[2] = 'y'
    same = probe.bind.rows[2]
    probe.change_bind.rows[2] = 'z'
    inner_read = probe.change_bind.rows[2]
    tick()
  )");
  EXPECT_EQ(writes() - before, 3);
  EXPECT_EQ(t.eval("same .. ' ' .. probe.bind.rows[2] .. ' ' .. tostring(inner_read)"), "y z nil");
}

// A callback queued with safe_next() is dropped if its component has been removed by the time it
// is due.
TEST(Basic, SafeNextRunsOnlyForComponentsStillPresent) {
  LibraryState t;
  t.run(kProbe);
  // The first callback also records how many arguments it got, which is the 0 in "a0".
  t.run(R"(
    made = {}
    Probe.init = function(self) made[#made + 1] = self end
    a = make() b = make()
    ran = {}
    made[1]:safe_next(function(...) ran[#ran + 1] = 'a' .. select('#', ...) end)
    made[2]:safe_next(function() ran[#ran + 1] = 'b' end)
    b:remove()
  )");
  // The callbacks run with the frames, after `b` was removed above.
  t.driver->frame(16);
  t.driver->frame(16);
  t.driver->frame(16);
  EXPECT_EQ(t.eval("table.concat(ran, ' ')"), "a0");
}

// Outside the editor the root is found by climbing the parents. In the editor a view registered
// for the control itself comes first, then one for its top-most ancestor, and after that the
// ancestor itself.
TEST(Basic, RootUiFollowsParentsUnlessTheEditorKnowsTheView) {
  // Every control made lies under the tree's root control.
  constexpr const char* kTree = R"(
    made = {}
    Probe.init = function(self) made[#made + 1] = self end
    top = ui.create(ui.panel({name = 'top'}))
    mid = ui.create(ui.panel({name = 'mid'}))
    c = make()
    lone = make()
    top:add_child(mid) mid:add_child(c)
    root = top.parent
  )";
  LibraryState t;
  t.run(kProbe);
  t.run(kTree);
  // `made[1]` sits two panels deep and `made[2]` directly under the root, yet both must arrive at
  // the same control.
  EXPECT_EQ(t.eval("root ~= nil and root.parent == nil and made[1]:get_root_ui() == root and "
                   "made[2]:get_root_ui() == root"),
            "true");
  t.run("lone:remove()");
  EXPECT_EQ(t.eval("tostring(made[2]:get_root_ui())"), "nil") << "a removed component has no root";

  // The editor part needs a state of its own, because the kind of state is fixed when it is set
  // up.
  LibraryState editor({.info = {.kind = host::StateKind::editor, .main_map_name = "common"}});
  editor.run(kProbe);
  editor.run(kTree);
  editor.run("view = ui.create(ui.panel({name = 'view'})) other = ui.create(ui.panel({name = 'other'})) tick()");
  auto id = [&](const char* e) { return editor.eval(std::string("tostring(") + e + ".id)"); };
  // set_root() links a control's id to the id of its view. `made[2]` gets no entry and so still
  // climbs to the root.
  editor.stand_ins.editor.set_root(id("made[1].ui"), id("view"));
  EXPECT_EQ(editor.eval("made[1]:get_root_ui() == view"), "true") << "the control's own view first";
  EXPECT_EQ(editor.eval("made[2]:get_root_ui() == root"), "true") << "a control the editor does not know";
  // A registered id that belongs to no control counts as no view, so `made[1]` now goes on to its
  // top-most ancestor, as `made[2]` does.
  editor.stand_ins.editor.set_root(id("made[1].ui"), "no such control");
  editor.stand_ins.editor.set_root(id("root"), id("other"));
  EXPECT_EQ(editor.eval("made[1]:get_root_ui() == other and made[2]:get_root_ui() == other"), "true")
      << "then the top-most ancestor's view";
}

}  // namespace
