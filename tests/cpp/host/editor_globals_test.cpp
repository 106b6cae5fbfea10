// What the editor host gives the scripts of an editor state: its context
// and main window, whose drags it records, its main frame, its modules by
// name; and the property panel reading a control's editor metadata. Other
// states have none of them.
#include <string>

#include "host/editor_globals.hpp"
#include "host/headless/property_panel.hpp"
#include "test_state.hpp"

namespace {

using testing_support::Setup;
using testing_support::TestState;

// TheMainWindowsDrags and the other editor tests build on this; the kind alone turns the editor
// globals on, since OtherStatesHaveNoEditor finds neither of them in a default state.
Setup editor_setup() {
  Setup setup;
  setup.info.kind = host::StateKind::editor;
  return setup;
}

TEST(EditorGlobals, TheMainWindowsDragsReachTheEditorInOrder) {
  TestState t(editor_setup());
  // `again` and `frame` are left global on purpose: the later `eval` calls are separate chunks and
  // could not see a local such as `window`.
  t.run(R"(
    local window = ImportVornContext().GetMainWindow()
    window:on_begin_drag()
    window:on_end_drag()
    again = ImportVornContext().GetMainWindow() == window
    frame = GetMainFrame()
  )");
  EXPECT_EQ(t.stand_ins.editor.window_drags(), (std::vector<std::string>{"begin", "end"}));
  EXPECT_EQ(t.eval("again"), "true");
  EXPECT_EQ(t.eval("type(frame)"), "table");
}

TEST(EditorGlobals, TheEditorsModulesLoadByName) {
  TestState t(editor_setup());
  for (const char* name : host::kEditorModules) {
    // Gives an expression such as type(require 'x'), so a name holding a single quote would break
    // the chunk.
    const std::string require = std::string("require '") + name + "'";
    EXPECT_EQ(t.eval("type(" + require + ")"), "table") << name;
  }
}

TEST(EditorGlobals, OtherStatesHaveNoEditor) {
  TestState t;
  // rawget goes past a metatable on _G, so an __index that raises or invents a value cannot change
  // the answer.
  EXPECT_EQ(t.eval("rawget(_G, 'ImportVornContext') == nil and rawget(_G, 'GetMainFrame') == nil"), "true");
  EXPECT_EQ(t.eval("pcall(require, '@veruzevuri.global')"), "false");
}

TEST(PropertyPanel, ReadsTheMetadataALabelCarries) {
  TestState t(editor_setup());
  t.start_up();
  t.run(R"(
    kSelf = require('Res/script/common/base/gui/metadata').kSelf
    label = base.ui.create(base.ui.label {text = 'x'})
    plain = base.ui.create(base.ui.panel {})
  )");
  lua_State* L = t.L();
  lua_getglobal(L, "label");
  lua_getglobal(L, "kSelf");
  // The label was pushed first and kSelf second, so the control is at -2 and its metadata key at
  // -1.
  const auto panel = host::read_property_panel(L, -2, -1);
  lua_getglobal(L, "plain");
  // With the plain panel on top, kSelf has moved from -1 to -2. The pop of three below then
  // removes label, key and panel together.
  const auto none = host::read_property_panel(L, -1, -2);
  lua_pop(L, 3);
  ASSERT_EQ(panel.fields.size(), 1u);
  EXPECT_EQ(panel.fields[0].prop, "text");
  const auto& settings = panel.fields[0].settings;
  // Copied into an ordered map, so the comparison does not depend on the order in which the
  // settings are held.
  EXPECT_EQ((std::map<std::string, std::string>(settings.begin(), settings.end())),
            (std::map<std::string, std::string>{{"advance", "false"}, {"category", "label"}, {"input_type", "string"},
                                                {"placeholder", "请输入"}, {"text", "文本"}, {"type", "input"}}));
  EXPECT_TRUE(panel.builtin.empty());
  EXPECT_TRUE(none.fields.empty());
}

}  // namespace
