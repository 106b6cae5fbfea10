// The stand-in host's settings for a run, read from a JSON file. Every key
// is optional and defaults to what the stand-in host does without it:
//
//   {
//     "screen": {"width": 1280, "height": 720, "resolutions": [[1920, 1080], [1280, 720]]},
//     "orientation_switch": true,
//     "app_data": {"lobby_to_start_game_name": "arena"},
//     "app_folder": "/opt/client/",
//     "packages": "served",
//     "file_workers": 2,
//     "lobby": {
//       "login_codes": [1004, 0],
//       "entrance": [{"at_ms": 0, "error": 3, "message": "refused"},
//                    {"at_ms": 2000, "error": 0}, {"at_ms": 9000, "drop": true}],
//       "rejoin": {"can": true, "record": "room-7"},
//       "remote_login_ms": 20000
//     }
//   }
//
// With "orientation_switch" the host offers the switch and turns the
// screen for real: a turn to the other orientation swaps the screen's
// sides and reports the new orientation and size at the next frame
// boundary. "app_data" is the record the host keeps for the app (texts,
// numbers, true and false). "packages" is the folder the loopback package service serves (relative
// to the settings file; the file root's "Packages" by default).
// "file_workers" is how many of the file service's background jobs (unpacking,
// packing) run at once, 1 to 64 (as many as the machine runs at once, at
// most 4, by default). Lobby
// login codes answer the logins in order (0 succeeds; later logins
// succeed); entrance entries take effect when the virtual clock reaches
// `at_ms`: an error code makes connections fail from then on (0 lets them
// succeed again), a drop ends the connection held.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/headless/stand_ins.hpp"

namespace runner {

struct HostSettings {
  struct EntranceStep {
    double at_ms = 0;
    bool drop = false;
    std::int64_t error = 0;
    std::string message;
  };

  std::optional<int> screen_width;
  std::optional<int> screen_height;
  std::optional<std::vector<host::Resolution>> screen_resolutions;  // the device's first
  bool orientation_switch = false;
  std::optional<host::Record> app_data;
  std::optional<std::string> app_folder;
  std::optional<std::filesystem::path> packages;
  std::optional<int> file_workers;
  std::vector<std::int64_t> login_codes;
  std::vector<EntranceStep> entrance;  // in the order of `at_ms`
  std::optional<bool> rejoin_can;
  std::string rejoin_record;
  std::optional<double> remote_login_ms;
};

struct HostSettingsResult {
  std::optional<HostSettings> settings;
  std::string error;  // names the key at fault
};

// Reads the settings from JSON text; `folder` is where relative folders
// are taken from.
HostSettingsResult parse_host_settings(const std::string& text, const std::filesystem::path& folder);

// Applies a run's settings to the stand-ins before any state is made, and
// then, frame by frame, what is due by the virtual clock's `now_ms`.
class HostSchedule {
 public:
  HostSchedule(const HostSettings& settings, host::StandIns& stand_ins);
  ~HostSchedule() { stand_ins_.app.turn = nullptr; }
  HostSchedule(const HostSchedule&) = delete;
  HostSchedule& operator=(const HostSchedule&) = delete;
  // `state` hears what is due of it (a turn of the screen), when there is one.
  void advance(double now_ms, host::ScriptState* state);

 private:
  const HostSettings& settings_;
  host::StandIns& stand_ins_;
  size_t next_entrance_ = 0;
  bool remote_login_sent_ = false;
  std::optional<bool> turn_to_landscape_;  // asked, not yet reported
};

}  // namespace runner
