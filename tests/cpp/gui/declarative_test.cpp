// Declarative components across the host boundary: server method calls on
// the map-server pipe, editor pages loaded from the open map's folder, the
// editor metadata outside game states, and copy-on-write classes over the
// template compiler. The name rules are plain C++.
#include <fstream>

#include "game_facade_test.hpp"
#include "gui/declarative/names.hpp"
#include "gui/package/page_names.hpp"
#include "temp_root.hpp"
#include "test_state.hpp"

namespace {

using testing_support::TestState;

// A plain name consists of ASCII letters, digits and underscores and is not empty; a dot, an @ or
// a Chinese character rules it out.
TEST(DeclarativeNames, PlainNamesEventNamesAndFlatParents) {
  namespace d = gui::declarative;
  for (auto [key, plain] : {std::pair{"clr", true}, {"p3_width", true}, {"A9", true}, {"", false},
                            {"@a.color", false}, {"a.b", false}, {"名字", false}}) {
    EXPECT_EQ(d::is_plain_name(key), plain) << key;
  }
  EXPECT_EQ(d::change_event_name({"text"}), "on_prop_change_text");
  EXPECT_EQ(d::change_event_name({"outer", "inner", "z"}), "on_prop_change_outer_inner_z");
  EXPECT_EQ(d::path_text({"layout", "width"}), "layout.width");
  // Each entry is the 1-based index of the node's parent, with 0 for the root: in {0, 1, 1, 2}
  // nodes 2 and 3 hang under node 1 and node 4 under node 2. The refused lists have a first node
  // with a parent, a parent beyond the list and a negative one.
  EXPECT_EQ(d::flat_parents({0, 1, 1, 2}).parents, (std::vector<long long>{0, 1, 1, 2}));
  for (const auto& bad : std::vector<std::vector<long long>>{{1}, {0, 3}, {0, -1}}) {
    EXPECT_FALSE(d::flat_parents(bad).error.empty());
  }
}

// A page name becomes one folder in a path, so both kinds of slash and the dot names are refused,
// since they could lead out of the page root. Spaces are fine.
TEST(PageNames, OnlyOneFolderUnderThePageRoot) {
  namespace p = gui::package;
  for (auto [name, allowed] : {std::pair{"main", true}, {"my page", true}, {"..", false}, {".", false},
                               {"", false}, {"a/b", false}, {"a\\b", false}, {"../x", false}}) {
    EXPECT_EQ(p::page_name_allowed(name), allowed) << name;
  }
  EXPECT_EQ(p::page_script_path("/maps/m", "hud", "component"), "/maps/m/ui/script/page/hud/component.lua");
}

TEST(ServerMethodCaller, SendsTheFirstValueInAGameStateOnly) {
  {
    TestState t;
    t.start_up();
    // Only the first argument travels. A call without arguments still sends a message, but one
    // without the args key, so the receiver can tell it from a call with a value.
    t.run(R"(
      local com = require 'Res/script/common/base/gui/component'
      local call = com.make_server_method_caller(7)
      call({hp = 3}, 'dropped')
      call()
    )");
    const auto& sent = t.stand_ins.map_server.sent();
    ASSERT_EQ(sent.size(), 2u);
    auto first = testing_support::unpack_sent(sent[0]);
    EXPECT_EQ(first.type, "call_ui_response");
    EXPECT_EQ(first.args.at("id").as<int>(), 7);
    auto args = first.args.at("args").as<std::map<std::string, int>>();
    EXPECT_EQ(args, (std::map<std::string, int>{{"hp", 3}}));
    auto second = testing_support::unpack_sent(sent[1]);
    EXPECT_EQ(second.args.count("args"), 0u);
    EXPECT_TRUE(t.lines(host::Level::warn).empty());
  }
  // Outside a game state the call is dropped with a warning and raises no error, so pages with
  // server methods can still run in the editor. Two calls give two warnings: the message is not
  // limited to the first time.
  for (auto kind : {host::StateKind::application, host::StateKind::editor}) {
    TestState t({.info = {.kind = kind, .main_map_name = "common"}});
    t.start_up();
    t.run(R"(
      local call = require('Res/script/common/base/gui/component').make_server_method_caller(7)
      call(1)
      call(2)
    )");
    EXPECT_TRUE(t.stand_ins.map_server.sent().empty());
    auto warnings = t.lines(host::Level::warn);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "server_method only work in Game context"), 2);
  }
}

// Locations start with the node's number, counted from 1 in the order of the template: the outer
// panel is 1, the three empty panels are 2 to 4 and the label is 5. The rest is the path of the
// field within that node. One-way and two-way binds are kept in separate tables.
TEST(EditorMetadata, BoundLocationsAreKeptOutsideGameStates) {
  TestState t({.info = {.kind = host::StateKind::editor, .main_map_name = "common"}});
  t.start_up();
  t.run(R"(
    local com = require 'Res/script/common/base/gui/component'
    local ui = base.ui
    cls = com {ui.panel {ui.panel {}, ui.panel {}, ui.panel {}, ui.label {layout = {width = com.bind.p3_width},
      text = com.bibind.text}}}
  )");
  EXPECT_EQ(t.eval("next(cls.__template_metadata.bind.p3_width)"), "5.layout.width");
  EXPECT_EQ(t.eval("next(cls.__template_metadata.bibind.text)"), "5.text");
}

// The stream is a temporary, so the file is flushed and closed at the end of the statement, before
// a script can read it.
void write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(EditorPages, LoadFromTheOpenMapsPageFolder) {
  // Declared before the TestState, so the folder is still there while the state is torn down.
  testing_support::TempRoot map;
  const auto pages = map.path / "ui/script/page";
  // Page scripts use component and load_flatten_template without requiring them, so the loader has
  // to supply these names.
  write(pages / "hud/component.lua", R"(
    return component 'page_hud' {flatten_template = load_flatten_template('hud'), prop = {title = 'x'}}
  )");
  // The flat form alternates a node with its parent's index: root has 0, and caption has 1 and
  // becomes the child of root.
  write(pages / "hud/template.lua", R"(
    return {get_flatten_template = function()
      return {panel {name = 'root'}, 0, label {name = 'caption'}, 1}
    end}
  )");
  write(pages / "menu/component.lua", "return {page = 'menu', sees_base = base ~= nil, caller = make_server_method_caller(1).__type}");
  write(pages / "broken/component.lua", "error('broken page')");
  TestState t({.info = {.kind = host::StateKind::editor, .main_map_name = "common"}});
  t.stand_ins.editor.open_map(map.path.string());
  t.start_up();
  t.run(R"(
    package_loader = require 'Res/script/common/base/gui/package'
    pages = package_loader.load_component({'hud', 'menu'})
  )");
  // The results follow the order of the names asked for.
  EXPECT_EQ(t.eval("#pages"), "2");
  EXPECT_EQ(t.eval("pages[1].name"), "page_hud");
  EXPECT_EQ(t.eval("pages[1][1].name .. ' ' .. pages[1][1][1].name"), "root caption");
  EXPECT_EQ(t.eval("pages[2].page .. ' ' .. tostring(pages[2].sees_base) .. ' ' .. pages[2].caller"),
            "menu true server_method");
  EXPECT_EQ(t.eval("#package_loader.load_component({})"), "0");
  // The name itself is judged, not the path it leads to: 'hud/../menu' is refused although it
  // would end at an existing page.
  for (const char* refused : {"'..'", "'.'", "'hud/../menu'", "'a/b'"}) {
    EXPECT_EQ(t.eval(std::string("select(2, pcall(package_loader.load_component, {") + refused +
                     "})):match('page name refused') or 'loaded'"),
              "page name refused")
        << refused;
  }
  // An error in one page's script reaches the caller with its text and ends the whole call, even
  // though hud by itself would load.
  EXPECT_EQ(t.eval("select(2, pcall(package_loader.load_component, {'broken', 'hud'})):match('broken page')"),
            "broken page");
  EXPECT_EQ(t.eval("select(2, pcall(package_loader.load_component, {'absent'})) ~= nil"), "true");
}

TEST(CopyOnWriteClasses, StoreOnlyValuesThatDifferFromTheDefaults) {
  TestState t;
  t.start_up();
  // The accessors of twice keep their value under half with rawget and rawset, because an ordinary
  // write to a key that prop does not declare is dropped, as b.undeclared shows.
  t.run(R"(
    local opt = require 'Res/script/common/base/gui/component_opt'
    inits = 0
    Box = opt 'box' {__is_builtin = true, prop = {size = 1, twice = {__type = 'getset',
      get = function(self) return (rawget(self, 'half') or 0) * 2 end, set = function(self, v) rawset(self, 'half', v / 2) end}}}
    b = Box:new(5)
    b.size = 1
    stored_default = rawget(b, 'size')
    b.size = 2
    b.size = 1
    b.twice = 8
    b.undeclared = 3
    named = opt {__cxx_type = 'panel'}.__type
    anon = opt {}.__type
    tmpl = {}
    stamped = Box(tmpl) == tmpl
  )");
  // Writing a value equal to the default stores nothing, so the read falls through to the class.
  EXPECT_EQ(t.eval("stored_default"), "nil");
  // Once 2 has been stored, writing the default again replaces it with a stored 1. The comparison
  // with the default only spares the first write; it does not remove an existing value.
  EXPECT_EQ(t.eval("rawget(b, 'size')"), "1");
  EXPECT_EQ(t.eval("b.size"), "1");
  // The setter stores 8 / 2 = 4.0 and the getter doubles it; Lua's / yields a float, hence 8.0.
  // Nothing is stored under twice itself.
  EXPECT_EQ(t.eval("b.twice .. ' ' .. tostring(rawget(b, 'twice'))"), "8.0 nil");
  EXPECT_EQ(t.eval("tostring(b.undeclared) .. tostring(rawget(b, 'undeclared'))"), "nilnil");
  // Without a name the type is taken from __cxx_type, and failing that from a numbered
  // placeholder.
  EXPECT_EQ(t.eval("named .. ' ' .. anon"), "panel __unnamed_gui_type1");
  // Calling the class marks the given template table in place and returns that same table, not a
  // copy.
  EXPECT_EQ(t.eval("tostring(stamped) .. ' ' .. tmpl.__type .. ' ' .. tostring(tmpl.__is_builtin)"), "true box true");
  EXPECT_EQ(t.eval("b.__obj.compiled"), "1");
  // Only one template reaches the compiler, of type box: declaring the other two classes and
  // stamping tmpl compile nothing.
  ASSERT_EQ(t.controls.compiled().size(), 1u);
  EXPECT_EQ(t.controls.compiled()[0].type, "box");
  EXPECT_TRUE(t.controls.compiled()[0].builtin);
}

}  // namespace
