// The client-side units for tests and the runner: ids handed out from 1
// upwards, and every request written down in order as one line,
// "request(arguments)", each argument as Lua's tostring writes it.
#pragma once

#include <string>
#include <vector>

#include "host/client_units.hpp"
#include "host/value.hpp"

namespace host {

class RecordingClientUnits final : public ClientUnits {
 public:
  ClientUnitMade create_client_unit(std::string_view type_name) override {
    note("create_client_unit", {std::string(type_name)});
    if (refuse) return {};
    return {true, next_++};
  }
  void set_client_unit_location(std::int64_t id, double x, double y, double height) override {
    note("set_client_unit_location", {id, x, y, height});
  }
  void set_client_unit_facing(std::int64_t id, double degrees) override {
    note("set_client_unit_facing", {id, degrees});
  }
  void set_client_unit_scale(std::int64_t id, double scale) override {
    note("set_client_unit_scale", {id, scale});
  }
  void add_client_unit_buff(std::int64_t id, std::string_view buff) override {
    note("add_client_unit_buff", {id, std::string(buff)});
  }
  void remove_client_unit_buff(std::int64_t id, std::string_view buff) override {
    note("remove_client_unit_buff", {id, std::string(buff)});
  }
  void play_client_unit_animation(std::int64_t id, std::string_view animation) override {
    note("play_client_unit_animation", {id, std::string(animation)});
  }
  void remove_client_unit(std::int64_t id) override { note("remove_client_unit", {id}); }

  bool refuse = false;                 // every create request fails
  std::vector<std::string> requests;   // what was asked, oldest first

 private:
  void note(const char* request, const Values& args) {
    std::string line = std::string(request) + "(";
    for (std::size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + text_of(args[i]);
    requests.push_back(line + ")");
  }
  std::int64_t next_ = 1;
};

}  // namespace host
