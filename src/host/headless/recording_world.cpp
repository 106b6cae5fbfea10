#include "host/headless/recording_world.hpp"

#include <cmath>
#include <cstdio>

#include "host/json_string.hpp"

namespace host {

namespace {

// One argument as the request line writes it.
std::string arg(std::int64_t value) { return std::to_string(value); }
std::string arg(bool value) { return value ? "true" : "false"; }
std::string arg(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<std::int64_t>(value)) + ".0";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.14g", value);
  return text;
}
std::string arg(std::string_view value) { return json_string(value); }

template <typename... Args>
std::string line(const char* request, const Args&... args) {
  std::string text = std::string(request) + "(";
  bool first = true;
  ((text += (first ? "" : ", ") + arg(args), first = false), ...);
  return text + ")";
}

}  // namespace

ActorMade RecordingWorld::create_actor(std::string_view name, bool skip_birth) {
  requests.push_back(line("create_actor", name, skip_birth));
  if (refuse_actors) return {};
  return {true, next_actor_++, actor_slot};
}

void RecordingWorld::remove_actor(std::int64_t id, bool force) {
  requests.push_back(force ? line("remove_actor", id, true) : line("remove_actor", id));
}

void RecordingWorld::set_actor_owner(std::int64_t id, std::int64_t slot) {
  requests.push_back(line("set_actor_owner", id, slot));
}

void RecordingWorld::set_actor_shadow(std::int64_t id, bool shadow) {
  requests.push_back(line("set_actor_shadow", id, shadow));
}

void RecordingWorld::set_actor_location(std::int64_t id, double x, double y, double z, bool now) {
  requests.push_back(line("set_actor_location", id, x, y, z, now));
}

void RecordingWorld::set_actor_ground_z(std::int64_t id, double z) {
  requests.push_back(line("set_actor_ground_z", id, z));
}

void RecordingWorld::set_actor_rotation(std::int64_t id, double x, double y, double z) {
  requests.push_back(line("set_actor_rotation", id, x, y, z));
}

void RecordingWorld::set_actor_scale(std::int64_t id, double scale, bool now) {
  requests.push_back(line("set_actor_scale", id, scale, now));
}

void RecordingWorld::set_actor_asset(std::int64_t id, std::string_view asset) {
  requests.push_back(line("set_actor_asset", id, asset));
}

void RecordingWorld::play_actor(std::int64_t id) { requests.push_back(line("play_actor", id)); }

void RecordingWorld::play_actor_animation(std::int64_t id, std::string_view animation, bool loop,
                                          double speed) {
  requests.push_back(line("play_actor", id, animation, loop, speed));
}

void RecordingWorld::stop_actor(std::int64_t id, bool fade) {
  requests.push_back(line("stop_actor", id, fade));
}

void RecordingWorld::pause_actor(std::int64_t id) { requests.push_back(line("pause_actor", id)); }

void RecordingWorld::resume_actor(std::int64_t id) {
  requests.push_back(line("resume_actor", id));
}

void RecordingWorld::set_actor_volume(std::int64_t id, double volume) {
  requests.push_back(line("set_actor_volume", id, volume));
}

void RecordingWorld::attach_to_socket(std::int64_t id, std::int64_t target,
                                      std::optional<std::string_view> socket) {
  requests.push_back(socket ? line("attach_to_socket", id, target, *socket)
                            : line("attach_to_socket", id, target));
}

}  // namespace host
