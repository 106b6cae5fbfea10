// What the developer console and the automated-test hooks ask of the host:
// its render and display switches, its frame statistics, the test
// service's reports and the remote script debugger. Each is a small
// interface; the console only passes its arguments on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The switches behind the console's render and display commands.
enum class DevSwitch {
  skin_type,               // (type)
  function_key,            // (number 1..12): a click of the virtual key
  render_mask,             // (on)
  max_frame_rate,          // (frames per second)
  bake_shadow,             // ()
  show_radius,             // () each flips unit radii,
  show_selection,          // () selection marks,
  show_bounding_box,       // () bounding boxes
  toggle_ui,               // () the flips of a display or render switch
  toggle_vsync,
  toggle_instance,
  toggle_terrain,
  toggle_particle,
  toggle_background,
  toggle_shadow,
  toggle_animated_model,
  toggle_animation,
  toggle_postprocess,
  toggle_cluster,
  cluster,                 // (on)
  merge_light,             // (on)
  merge_mesh,              // (on)
  sound_volume,            // (volume)
  background_texture,      // (index)
  background_texture_uv,   // (start u, start v, end u, end v)
  clear_resource_cache,    // (flag)
  logic_view,              // (width, height)
  scene_view_lock,         // (on)
};

class DevSwitches {
 public:
  virtual ~DevSwitches() = default;
  // `values` are the command's numbers as given (absent ones are NaN).
  virtual void apply(DevSwitch which, const std::vector<double>& values) = 0;
};

class FrameStats {
 public:
  virtual ~FrameStats() = default;
  virtual double frame_rate() const = 0;
  virtual double ping() const = 0;
  virtual std::int64_t draw_calls() const = 0;
};

// The automated-test service of the host.
class TestReports {
 public:
  virtual ~TestReports() = default;
  virtual void report(std::string_view test_id, std::string_view log_url,
                      std::string_view map, std::string_view launch_time) = 0;
  virtual void profile_detail(std::string_view description, bool flag) = 0;
  // The graphics frame-capture trigger.
  virtual void capture() = 0;
  // The host's profile report by name ("low_fps"), which only some hosts
  // offer; the host gathers the report itself.
  virtual bool offers_profile_report() const = 0;
  virtual void send_profile_report(std::string_view name) = 0;
  // The developer test hook: any number of tables, each as a JSON object
  // text.
  virtual std::vector<std::string> test_tables() = 0;
};

// The remote script debugger (offered by the desktop host only).
class RemoteDebugger {
 public:
  virtual ~RemoteDebugger() = default;
  virtual void listen(std::string_view address, int port) = 0;
  virtual void wait_for_attach() = 0;
  virtual void start() = 0;
};

struct DevTools {
  DevSwitches& switches;
  FrameStats& stats;
  TestReports& reports;
  RemoteDebugger& debugger;
};

}  // namespace host
