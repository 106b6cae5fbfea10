/*
 * Both entry points store the new size before calling into the state, so a script reading the
 * screen inside its callback meets the new values.
 */
#include "host/headless/screen_changes.hpp"

namespace host {

namespace {

void take_size(ScriptState& state, StandIns& stand_ins, Resolution size) {
  stand_ins.screen.size = size;
  // Resizes this state's tree alone, while the screen above belongs to the whole bundle.
  controls_of(state).set_screen(size.width, size.height);
}

}  // namespace

void resize(ScriptState& state, StandIns& stand_ins, Resolution size) {
  take_size(state, stand_ins, size);
  state.callback("game_events", "on_screen_resolution_changed", size.width, size.height);
}

void rotate(ScriptState& state, StandIns& stand_ins, std::string_view orientation,
            Resolution size) {
  stand_ins.screen.orientation_name = orientation;
  take_size(state, stand_ins, size);
  state.callback("game_events", "on_orientation_changed", orientation);
}

}  // namespace host
