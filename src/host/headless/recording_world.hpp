// The game's presentation objects for tests and the runner: actor ids
// handed out from 1 upwards, and every request written down in order as
// one line, "request(arguments)", numbers as Lua writes them and texts
// quoted.
#pragma once

#include <string>
#include <vector>

#include "host/game_objects.hpp"

namespace host {

class RecordingWorld final : public GameObjects {
 public:
  ActorMade create_actor(std::string_view name, bool skip_birth) override;
  void remove_actor(std::int64_t id, bool force) override;
  void set_actor_owner(std::int64_t id, std::int64_t slot) override;
  void set_actor_shadow(std::int64_t id, bool shadow) override;
  void set_actor_location(std::int64_t id, double x, double y, double z, bool now) override;
  void set_actor_ground_z(std::int64_t id, double z) override;
  void set_actor_rotation(std::int64_t id, double x, double y, double z) override;
  void set_actor_scale(std::int64_t id, double scale, bool now) override;
  void set_actor_asset(std::int64_t id, std::string_view asset) override;
  void play_actor(std::int64_t id) override;
  void play_actor_animation(std::int64_t id, std::string_view animation, bool loop,
                            double speed) override;
  void stop_actor(std::int64_t id, bool fade) override;
  void pause_actor(std::int64_t id) override;
  void resume_actor(std::int64_t id) override;
  void set_actor_volume(std::int64_t id, double volume) override;
  void attach_to_socket(std::int64_t id, std::int64_t target,
                        std::optional<std::string_view> socket) override;

  // What the host answers.
  bool refuse_actors = false;  // every create request fails
  std::int64_t actor_slot = 0;  // the owner slot of new actors

  // What the framework asked, oldest first.
  std::vector<std::string> requests;

 private:
  std::int64_t next_actor_ = 1;
};

}  // namespace host
