// Changes of the device's screen as the host makes them: the screen and the
// control host take the new size, then the state hears of it through the
// host's matching callback in `game_events`.
#pragma once

#include <string_view>

#include "host/headless/stand_ins.hpp"
#include "host/script_state.hpp"

namespace host {

// The window or the device was resized: "on_screen_resolution_changed"
// (width, height).
void resize(ScriptState& state, StandIns& stand_ins, Resolution size);

// The device turned: "on_orientation_changed" (orientation).
void rotate(ScriptState& state, StandIns& stand_ins, std::string_view orientation,
            Resolution size);

}  // namespace host
