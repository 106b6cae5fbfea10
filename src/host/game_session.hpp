// The running game as the game facade reaches it: the hot-key settings,
// chat, the game clock shown to the player, the scene, the camera, the
// ground under the cursor, unit selection and the unit searches.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/game_state.hpp"

namespace host {

// One group of the hot-key settings: action names to host key names, or,
// for a list (the skill and item key lists), the key names in slot order,
// counted from 1 (their action texts are not read).
struct HotKeyGroup {
  std::string name;
  std::vector<std::pair<std::string, std::string>> keys;
  bool list = false;
};

class GameSession {
 public:
  virtual ~GameSession() = default;
  virtual std::vector<HotKeyGroup> hot_keys() const = 0;
  // Channel 0 reaches everyone, 1 the player's team.
  virtual void send_chat(std::string_view text, int channel) = 0;
  // The game time shown to the player (signed).
  virtual std::int64_t show_time() const = 0;
  // Changes the scene; `values` are the text forms of the script's values.
  virtual bool set_game_scene(const std::vector<std::string>& values) = 0;
  virtual void lock_camera_move(bool locked) = 0;
  // The world location under the cursor.
  virtual WorldXYZ cursor_ground() const = 0;
  // Selects the unit as a click on it would.
  virtual void touch_unit(std::int64_t unit_id) = 0;
  // Focuses the camera on a unit; 0 for none.
  virtual void camera_focus(std::int64_t unit_id) = 0;
  // Unit ids matching `tag` in a circle, a line or a sector.
  virtual std::vector<std::int64_t> circle_units(double x, double y, double radius,
                                                 std::string_view tag) = 0;
  virtual std::vector<std::int64_t> line_units(double x, double y, double length, double width,
                                               double facing_x, double facing_y,
                                               std::string_view tag) = 0;
  virtual std::vector<std::int64_t> sector_units(double x, double y, double radius, double degree,
                                                 double facing_x, double facing_y,
                                                 std::string_view tag) = 0;
};

}  // namespace host
