// The host's presentation objects as the game-map object model steers
// them: actors (made by name, removed, placed, played) and the attaching
// of an actor's or unit's presentation to a socket of another object.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

// The host's answer to an actor create request.
struct ActorMade {
  bool ok = false;
  std::int64_t id = 0;
  std::int64_t slot = 0;  // the owner slot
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
};

}  // namespace host
