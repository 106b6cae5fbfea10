// The library's sample declarative component "Test": the icon's props
// through the component's binds, its defaults from the theme current when
// the module loaded, and the editor metadata the property panel reads.
#include <string>

#include "host/headless/property_panel.hpp"
#include "imgui/library_scripts_state.hpp"

namespace {

using testing_support::LibraryScriptsState;

// Checks a declarative component from three sides: controls created from a template, an instance
// whose props change later, and the metadata read for the property panel. The constructor only
// fetches the Lua helpers; each test loads the component itself, because its defaults are fixed at
// that moment. The drawing tests then run a frame and read values back from the host's control
// tree rather than from the Lua objects.
struct SampleState : LibraryScriptsState {
  SampleState() {
    run(R"(
      ui = base.ui
      themes = require 'Res/appui/ui/script/theme/themes'
      kSelf = require('Res/script/common/base/gui/metadata').kSelf
    )");
  }
  void load_sample() { run("Test = require 'Res/appui/ui/script/new_components/test'"); }
  // The host's value of the control `control`'s property, as JSON; a dotted
  // path reads one level into a record.
  std::string read(const std::string& control, const std::string& path) {
    // `control` is any Lua expression that yields a control, such as "plain.child[1]"; only its id
    // is carried over to the host side.
    const std::string id = eval("tostring((" + control + ").id)");
    // "layout.width" splits into the property "layout" and the field "width". Without a dot,
    // substr takes the whole path as the property.
    const size_t dot = path.find('.');
    const host::ControlValue* value = controls.property(id, path.substr(0, dot));
    if (value != nullptr && dot != std::string::npos) {
      const auto* table = std::get_if<std::shared_ptr<host::ControlTable>>(value);
      if (table == nullptr || !*table) return "none";
      auto it = (*table)->fields.find(path.substr(dot + 1));
      value = it == (*table)->fields.end() ? nullptr : &it->second;
    }
    // Strings come back as JSON with their quotes, so a bare none can only mean an absent value.
    if (value == nullptr) return "none";
    std::string json;
    host::append_json(json, *value);
    return json;
  }
};

TEST(SampleComponent, DefaultsComeFromTheThemeCurrentAtLoad) {
  SampleState t;
  t.load_sample();
  // A theme made current after the load changes nothing of the defaults.
  t.run(R"(
    local other = themes.get_theme('other')
    other.icon_color_primary = '#111111'
    other.icon_color_secondary = '#222222'
    themes.change_theme('other')
    plain = ui.create(Test {})
    hidden = ui.create(Test {show = false})
    given = ui.create(Test {icon = 'edit', size = 'mini', color = '#333333'})
  )");
  t.frames(1);
  EXPECT_EQ(t.read("plain", "layout.width"), "32");
  EXPECT_EQ(t.read("plain", "color"), "\"#494949\"") << "the default theme's secondary icon colour";
  EXPECT_EQ(t.read("plain.child[1]", "color"), "\"#797979\"");
  EXPECT_EQ(t.read("plain", "show"), "true");
  // A default filled in with a plain Lua `or` would turn this false into true.
  EXPECT_EQ(t.read("hidden", "show"), "false") << "false from the template stays false";
  EXPECT_EQ(t.read("given", "layout.width"), "20");
  // The colour prop goes to the icon, the first child, and not to the outer control, whose own
  // colour is checked separately above.
  EXPECT_EQ(t.read("given.child[1]", "color"), "\"#333333\"");
  EXPECT_EQ(t.read("given.child[1]", "image"), "\"image/icon/编辑-主.png\"");
}

TEST(SampleComponent, PropsReachTheIconThroughItsBinds) {
  SampleState t;
  t.load_sample();
  t.run("inst = Test:new() root = inst.ui");
  t.frames(1);
  EXPECT_EQ(t.eval("inst.icon .. ' ' .. inst.size"), "unit medium");
  // Props set on the instance after its creation must reach the existing controls through the
  // binds by the next frame.
  t.run("inst.size = 'large' inst.color = '#123456'");
  t.frames(1);
  EXPECT_EQ(t.read("root", "layout.width"), "64");
  EXPECT_EQ(t.read("root", "layout.height"), "64");
  EXPECT_EQ(t.read("root.child[1]", "color"), "\"#123456\"");
  EXPECT_EQ(t.eval("inst.size"), "large");
  // 300 frames of 16 ms are 4.8 seconds; an error in any of them fails the test, so this shows
  // that the changed component keeps running.
  t.frames(300);
}

TEST(SampleComponent, ThePropertyPanelOffersTheColourAndTheSize) {
  SampleState t;
  t.load_sample();
  t.run("root = ui.create(Test {})");
  lua_State* L = t.L();
  lua_getglobal(L, "root");
  lua_getglobal(L, "kSelf");
  // The reader takes stack positions: the control pushed first is at -2, the key at -1. Both are
  // popped afterwards to leave the stack as it was.
  const auto panel = host::read_property_panel(L, -2, -1);
  lua_pop(L, 2);
  EXPECT_EQ(panel.builtin, (std::map<std::string, std::string>{{"layout.size", "hide"}}));
  // An assertion that stops the test, since the lines below index both fields.
  ASSERT_EQ(panel.fields.size(), 2u);
  EXPECT_EQ(panel.fields[0].prop, "color");
  EXPECT_EQ(panel.fields[0].settings,
            (std::map<std::string, std::string>{{"advance", "false"}, {"category", "icon"}, {"input_type", "string"},
                                                {"placeholder", "请输入"}, {"text", "颜色"}, {"type", "input"}}));
  EXPECT_EQ(panel.fields[1].prop, "size");
  EXPECT_EQ(panel.fields[1].settings.at("type"), "select");
  EXPECT_EQ(panel.fields[1].settings.at("text"), "大小");
  EXPECT_EQ(panel.fields[1].options, (std::vector<std::pair<std::string, std::string>>{
                                         {"小", "mini"}, {"中", "medium"}, {"大", "large"}}));
}

}  // namespace
