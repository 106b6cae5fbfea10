// The editor host's class registry as the class factory reports to it.
#include "test_state.hpp"

namespace {

using testing_support::TestState;

using Records = std::vector<std::pair<std::string, std::string>>;

TEST(ClassRegistry, AnEditorStateReportsEveryClassWithItsBaseName) {
  TestState state({.info = {.kind = host::StateKind::editor, .main_map_name = "common"}});
  state.start_up();
  state.run(
      "local A = class('A')\n"
      "class('B', A)\n"
      "class('C', 'B')\n"
      "class('Host', function() return {} end)\n"
      "class('HostChild', class('HostBase', function() return {} end))\n");
  // Records follow the order of creation. `Exception` is there before the chunk's own classes, and
  // `HostBase` comes before `HostChild` because Lua evaluates the inner call first. A base may be
  // given as a class or by name and is recorded by name; a creating function leaves the base name
  // empty.
  EXPECT_EQ(state.stand_ins.editor.class_registry().records(),
            (Records{{"Exception", ""}, {"A", ""}, {"B", "A"}, {"C", "B"}, {"Host", ""}, {"HostBase", ""},
                     {"HostChild", "HostBase"}}));
  for (const auto& line : state.logs.lines()) EXPECT_NE(line.text, "ImportVornContext is nil");
}

TEST(ClassRegistry, ANameTheEditorAlreadyKnowsIsAnnouncedAsRedefined) {
  TestState state({.info = {.kind = host::StateKind::editor, .main_map_name = "common"}});
  // Put straight into the registry, so the script's first `class('Known')` already finds the name
  // taken.
  state.stand_ins.editor.class_registry().record("Known", "");
  state.start_up();
  state.run("require 'Res/script/common/base/class'; class('Known'); class('Fresh')");
  EXPECT_EQ(state.lines(host::Level::warn), std::vector<std::string>{"redefine class:Known"});
}

// Both states define the same name without a warning, so neither sees the other's classes, and the
// editor's registry stays empty.
TEST(ClassRegistry, OtherStatesUseAPrivateRegistryOfTheirOwn) {
  TestState first;
  TestState second;
  for (TestState* state : {&first, &second}) {
    state->start_up();
    state->run("require 'Res/script/common/base/class'; class('Same')");
    EXPECT_TRUE(state->lines(host::Level::warn).empty());
    EXPECT_TRUE(state->stand_ins.editor.class_registry().records().empty());
  }
  // Only a repeat within the same state warns, and the other state's log stays free of it.
  first.run("class('Same')");
  EXPECT_EQ(first.lines(host::Level::warn), std::vector<std::string>{"redefine class:Same"});
  EXPECT_TRUE(second.lines(host::Level::warn).empty());
}

}  // namespace
