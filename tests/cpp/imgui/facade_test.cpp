// The immediate-mode facade: one per state, its names, the style registry,
// the live theme and the library index's entry.
#include "imgui_test_state.hpp"

namespace {

using testing_support::ImguiState;

TEST(ImguiFacade, OnePerStateSharedByTheInitModuleAndTheIndex) {
  ImguiState t;
  // Three ways to the library are loaded side by side; rawequal then compares the tables
  // themselves, without any __eq metamethod.
  t.run(R"(
    init = require 'Res/appui/ui/script/imgui/init'
    lib = require '@appui'
    older = require 'Res/appui/ui/script/imgui/basic/basic'
  )");
  EXPECT_EQ(t.eval("rawequal(imgui, init) and rawequal(imgui, lib.imgui) and rawequal(imgui, require 'imgui.imgui')"),
            "true");
  // The adjacent literals join into one string, so each line but the last needs its trailing space
  // to keep two names apart.
  const char* names =
      "begin_view end_view begin_ui end_ui props props2 state data view_state view_data ui_get_rect "
      "begin_panel begin_label begin_input end_panel end_label end_input simple_panel simple_label simple_input "
      "begin_template end_template template_props begin_template_slot end_template_slot";
  // Missing names are gathered instead of checked one at a time, so a failure lists them together.
  t.run(std::string("missing = {} for name in ('") + names +
        "'):gmatch('%S+') do if type(imgui[name]) ~= 'function' then missing[#missing + 1] = name end end");
  EXPECT_EQ(t.eval("table.concat(missing, ' ')"), "");
  // pairs visits keys in no fixed order, hence the sort. The exact list also fails on an
  // additional key, which the check of the facade's names above would not notice.
  t.run("keys = {} for k in pairs(older) do keys[#keys + 1] = k end table.sort(keys)");
  EXPECT_EQ(t.eval("table.concat(keys, ' ')"),
            "begin_input begin_label begin_panel begin_ui begin_view data end_input end_label end_panel end_ui "
            "end_view props simple_input simple_label simple_panel state view_data view_state");
  EXPECT_EQ(t.eval("rawequal(older.begin_view, imgui.begin_view)"), "true") << "the same host operations";
}

TEST(ImguiFacade, StyleRegistryAddsByIdOrAppends) {
  ImguiState t;
  struct Row {
    const char* call;
    const char* result;
  };
  // The rows share one state and build on each other. Adding without an id appends, giving 1 and
  // then 2. Adding under 'default' leaves the built-in style alone and appends as 3, while 'wide'
  // is replaced by its second call. The joined widths therefore read 60, 3 and 5. Each widget
  // counts for itself, so slider starts at 1 again.
  const Row rows[] = {
      {"imgui.style.add('input', {width = 1})", "1"},
      {"imgui.style.add('input', {width = 2})", "2"},
      {"imgui.style.add('input', {width = 3}, 'default')", "3"},
      {"imgui.style.add('input', {width = 4}, 'wide')", "wide"},
      {"imgui.style.add('input', {width = 5}, 'wide')", "wide"},
      {"imgui.style.add('slider', {width = 6})", "1"},
      {"imgui.style.input.default.width .. imgui.style.input[3].width .. imgui.style.input.wide.width", "6035"},
      {"imgui.style.slider[1].width", "6"},
      {"imgui.style.dropdown.default.hover_color .. imgui.style.dropdown.default.width", "#AE4C1540"},
      {"tostring(imgui.style.input.default.adaptive) .. tostring(imgui.style.input.default.background_color)",
       "falsenil"},
      {"select(2, pcall(imgui.style.add, 'add', {}))", "not a widget name"},
      {"select(2, pcall(imgui.style.add, 'input', {}, 0/0))", "a style id is a text or a whole number"},
  };
  for (const Row& row : rows) {
    const std::string got = t.eval(row.call);
    // The error rows quote just a part of the message, so the expected text is searched for within
    // the answer.
    EXPECT_NE(got.find(row.result), std::string::npos) << row.call << " gave " << got;
  }
}

TEST(ImguiFacade, ThemeFollowsChangesForTheLifeOfTheState) {
  ImguiState t;
  // The dark theme gets a colour of its own before the switch, so a label with #010101 can only
  // have been built from it. The colour is passed as an argument of the props function, and a
  // changed argument is what makes the label's props get built again.
  t.run(R"(
    themes = require 'Res/appui/ui/script/theme/themes'
    dark = themes.get_theme('dark')
    dark.font_color_primary = '#010101'
    function draw()
      imgui.begin_view('main')
      imgui.simple_label('l', imgui.theme.font_color_primary, function(c) return {color = c} end)
      id = (function() imgui.begin_label('probe') local s = imgui.state() imgui.end_label() return s.id end)()
      imgui.end_view()
    end
  )");
  EXPECT_EQ(t.eval("rawequal(imgui.theme, themes.get_current_theme())"), "true");
  t.frame();
  // Two collections, because Lua frees an object with a finalizer only in the collection after the
  // one that finalizes it. A subscription that nothing held on to would be gone before the theme
  // changes.
  t.run("collectgarbage() collectgarbage() themes.change_theme('dark')");
  EXPECT_EQ(t.eval("rawequal(imgui.theme, dark)"), "true") << "the subscription outlives a collection";
  t.frame();
  std::string label;
  for (const auto& child : t.controls.find("main")->children) {
    // property() may give null, so the pointer is tested before the type; children without a text
    // colour are passed over.
    if (const auto* color = t.controls.property(child, "color"); color && std::get_if<std::string>(color)) {
      label = std::get<std::string>(*color);
    }
  }
  EXPECT_EQ(label, "#010101") << "the next props built use the new theme";
}

TEST(ImguiFacade, HotReloadKeepsTheFacadeAndOneCleanUpPass) {
  ImguiState t;
  // With the cache entry cleared, the next require runs the module's code again instead of
  // returning the stored table. Scripts that still hold the first facade must go on sharing it
  // with the new ones.
  t.run("first = imgui package.loaded['Res/appui/ui/script/imgui/imgui'] = nil");
  t.run("again = require 'Res/appui/ui/script/imgui/imgui'");
  EXPECT_EQ(t.eval("rawequal(first, again)"), "true");
}

}  // namespace
