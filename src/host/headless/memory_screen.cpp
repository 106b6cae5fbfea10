/*
 * Records each requested window size, repeats included, and makes it the reported one; unlisted
 * touches give a default `Pointer`.
 */
#include "host/headless/memory_screen.hpp"

namespace host {

void MemoryScreen::set_resolution(int width, int height) {
  window_sizes.push_back({width, height});
  size = {width, height};
}

Pointer MemoryScreen::touch(int id) const {
  const auto found = touches.find(id);
  return found == touches.end() ? Pointer{} : found->second;
}

}  // namespace host
