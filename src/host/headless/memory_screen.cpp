#include "host/headless/memory_screen.hpp"

#include "host/script_state.hpp"

namespace host {

void MemoryScreen::set_resolution(int width, int height) {
  window_sizes.push_back({width, height});
  size = {width, height};
}

Pointer MemoryScreen::touch(int id) const {
  const auto found = touches.find(id);
  return found == touches.end() ? Pointer{} : found->second;
}

void resize(ScriptState& state, MemoryScreen& screen, Resolution size) {
  screen.size = size;
  state.callback("game_events", "on_screen_resolution_changed", size.width, size.height);
}

void rotate(ScriptState& state, MemoryScreen& screen, std::string_view orientation,
            Resolution size) {
  screen.orientation_name = orientation;
  screen.size = size;
  state.callback("game_events", "on_orientation_changed", orientation);
}

}  // namespace host
