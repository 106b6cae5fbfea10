// The stand-in editor's event manager: wheel steps reach the handlers
// registered when they are fired, oldest first; a handler withdrawn during
// a step hears nothing more.
#include <gtest/gtest.h>

#include <string>

#include "host/headless/editor_host.hpp"

namespace {

TEST(EditorEvents, WheelStepsReachTheHandlersRegisteredThen) {
  host::HeadlessEditorHost editor;
  auto& events = editor.event_manager();
  std::string heard;
  std::uint64_t second = 0;
  const auto first = events.add_wheel_handler([&](const host::WheelStep& step) {
    heard += "a" + std::to_string(static_cast<int>(step.amount)) + step.window + " ";
    events.remove_wheel_handler(second);  // the later one hears nothing of this step
  });
  second = events.add_wheel_handler([&](const host::WheelStep&) { heard += "b "; });
  events.wheel({-2, 1, 4, "scene"});
  EXPECT_EQ(heard, "a-2scene ");
  EXPECT_EQ(events.wheel_handlers(), 1u);
  events.remove_wheel_handler(first);
  events.remove_wheel_handler(first);  // twice: nothing
  events.wheel({1, 0, 0, ""});
  EXPECT_EQ(heard, "a-2scene ");
  EXPECT_EQ(editor.left_button(), 1);
}

}  // namespace
