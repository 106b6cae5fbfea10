// The host's game objects as the game-map object model steers them:
// actors (made by name, removed, placed, played), the attaching of an
// actor's or unit's presentation to a socket of another object, the units'
// places and looks, and the players of the slots.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/game_state.hpp"
#include "host/value.hpp"

namespace host {

// The host's answer to an actor create request.
struct ActorMade {
  bool ok = false;
  std::int64_t id = 0;
  std::int64_t slot = 0;  // the owner slot
};

// A place with its turn, as the host gives a socket of a unit.
struct SocketPlace {
  double x = 0, y = 0, z = 0;
  double pitch = 0, yaw = 0, roll = 0;
};

// The host's player info of a slot, its fifteen values in the host's order.
struct PlayerInfo {
  std::optional<std::int64_t> user_id;  // none: no user in the slot
  std::string user_name;
  std::string title;
  std::string title_color;
  std::int64_t user_team = 0;
  bool online = false;
  std::int64_t type = 0;  // the player type code
  std::int64_t vip_level = 0;
  std::string border;
  double loading_progress = 0;
  std::string icon;
  bool self = false;
  std::int64_t slot = 0;
  std::int64_t clicked_hero = 0;
  std::int64_t hero = 0;
};

// The description texts of a skill at a level.
struct SkillTexts {
  std::string short_text;
  std::string tip;
  std::string upgrade;
};

class GameObjects {
 public:
  virtual ~GameObjects() = default;
  virtual ActorMade create_actor(std::string_view name, bool skip_birth) = 0;
  virtual void remove_actor(std::int64_t id, bool force) = 0;
  virtual void set_actor_owner(std::int64_t id, std::int64_t slot) = 0;
  virtual void set_actor_shadow(std::int64_t id, bool shadow) = 0;
  virtual void set_actor_location(std::int64_t id, double x, double y, double z, bool now) = 0;
  virtual void set_actor_ground_z(std::int64_t id, double z) = 0;
  virtual void set_actor_rotation(std::int64_t id, double x, double y, double z) = 0;
  virtual void set_actor_scale(std::int64_t id, double scale, bool now) = 0;
  virtual void set_actor_asset(std::int64_t id, std::string_view asset) = 0;
  virtual void play_actor(std::int64_t id) = 0;
  virtual void play_actor_animation(std::int64_t id, std::string_view animation, bool loop,
                                    double speed) = 0;
  virtual void stop_actor(std::int64_t id, bool fade) = 0;
  virtual void pause_actor(std::int64_t id) = 0;
  virtual void resume_actor(std::int64_t id) = 0;
  virtual void set_actor_volume(std::int64_t id, double volume) = 0;
  // Attaches the presentation of `id` (an actor or a unit) to `target`,
  // at `socket` when one is given.
  virtual void attach_to_socket(std::int64_t id, std::int64_t target,
                                std::optional<std::string_view> socket) = 0;

  // Units, by host unit id; nothing where the host knows no such unit.
  virtual std::optional<WorldXYZ> unit_location(std::int64_t id) = 0;
  virtual std::optional<SocketPlace> unit_socket_location(std::int64_t id,
                                                          std::string_view socket) = 0;
  virtual std::optional<double> unit_facing(std::int64_t id) = 0;
  virtual bool unit_highlight(std::int64_t id) = 0;
  // Turns the highlight on or off; `more` are the script's further values.
  virtual bool set_unit_highlight(std::int64_t id, bool on, const Values& more) = 0;
  virtual bool unit_xray(std::int64_t id) = 0;
  virtual bool set_unit_xray(std::int64_t id, bool on) = 0;
  virtual void attach_model(std::int64_t id, std::string_view model, std::string_view hand,
                            std::string_view hold) = 0;
  virtual void detach_model(std::int64_t id, std::string_view model) = 0;
  virtual void change_model(std::int64_t id, std::string_view model) = 0;

  // Players: the local player's slot, the info of a slot and the local
  // user's own info (nothing while the host does not know the user yet).
  virtual std::int64_t local_slot() = 0;
  virtual PlayerInfo player_info(std::int64_t slot) = 0;
  virtual std::optional<PlayerInfo> own_player_info() = 0;
  // Turns the hero's upper body, and releases it after `time`.
  virtual void set_hero_upper_body_facing(std::int64_t unit, double facing, bool sync) = 0;
  virtual void cancel_hero_upper_body_facing(std::int64_t unit, double time) = 0;

  // Skill requests, by host skill id or by slot id (slot type x 1000 +
  // index).
  virtual void cast_skill(std::int64_t id, bool smart) = 0;
  virtual void show_skill_range(std::int64_t slot_id, std::optional<std::string_view> indicator) = 0;
  virtual void hide_skill_range(std::int64_t slot_id) = 0;
  virtual void move_item(std::int64_t id, std::int64_t slot_id) = 0;
  virtual void upgrade_skill(std::int64_t id) = 0;
  virtual SkillTexts skill_texts(std::int64_t id, std::int64_t hash, std::int64_t level) = 0;

  // The hero pick, by unit type id (-1: a random hero).
  virtual void pick_hero(std::int64_t type_id, bool flag) = 0;
  virtual void click_hero(std::int64_t type_id, std::int64_t flag) = 0;
};

}  // namespace host
