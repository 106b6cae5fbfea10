// Client-side units: units the host shows on this client alone, made by a
// unit type name and steered by the id it gives (place, facing, scale,
// buffs by name, an animation), apart from the units the game state
// synchronises.
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

struct ClientUnitMade {
  bool ok = false;
  std::int64_t id = 0;
};

class ClientUnits {
 public:
  virtual ~ClientUnits() = default;
  virtual ClientUnitMade create_client_unit(std::string_view type_name) = 0;
  virtual void set_client_unit_location(std::int64_t id, double x, double y, double height) = 0;
  virtual void set_client_unit_facing(std::int64_t id, double degrees) = 0;
  virtual void set_client_unit_scale(std::int64_t id, double scale) = 0;
  virtual void add_client_unit_buff(std::int64_t id, std::string_view buff) = 0;
  virtual void remove_client_unit_buff(std::int64_t id, std::string_view buff) = 0;
  virtual void play_client_unit_animation(std::int64_t id, std::string_view animation) = 0;
  virtual void remove_client_unit(std::int64_t id) = 0;
};

}  // namespace host
