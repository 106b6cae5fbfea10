/*
 * Gathers a frame's errors from the app's deliveries and the two script callbacks into one list; a
 * failing "on_update" does not keep "on_post_update" from running.
 */
#include "host/frame_driver.hpp"

namespace host {

std::vector<std::string> FrameDriver::frame(double ms) {
  std::vector<std::string> errors;
  if (app_) errors = app_->deliver();
  clock_.advance_ms(ms);
  state_.services().pump.run(ms);
  const double seconds = ms / 1000.0;
  for (const char* name : {"on_update", "on_post_update"}) {
    if (auto outcome = state_.callback("game_events", name, seconds); !outcome.ok) {
      errors.push_back(std::move(outcome.error));
    }
  }
  return errors;
}

}  // namespace host
