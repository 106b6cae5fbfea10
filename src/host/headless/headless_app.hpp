// The app of a headless process: the one router of broadcasts between
// every live script state, owned by whoever runs the states. A broadcast
// is queued when sent and handed to the states by `deliver`, which the
// frame driver calls before each frame, so a state never re-enters itself
// from inside its own send. What the startup application asks of the app
// is recorded, in order, as one text per call.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "host/app_bridge.hpp"
#include "host/headless/memory_screen.hpp"
#include "host/script_state.hpp"

namespace host {

class HeadlessApp final : public AppBridge {
 public:
  // The notch height set through the app is what `screen` reports.
  explicit HeadlessApp(MemoryScreen* screen = nullptr) : screen_(screen) {}

  void attach(ScriptState& state) override;
  void detach(ScriptState& state) override;
  void broadcast(std::string_view text) override;
  void exit() override { ++exits_; }
  void force_exit() override { calls_.emplace_back("force_exit"); }
  void show_channel_exit_dialog() override { calls_.emplace_back("show_channel_exit_dialog"); }
  void store_hook(ScriptState& state, std::string_view name) override;
  double version() const override { return version_number; }
  Record app_data() const override { return data; }
  void clear_shader_cache() override { calls_.emplace_back("clear_shader_cache"); }
  bool has_orientation_switch() const override { return orientation_answer.has_value() || turn; }
  bool switch_orientation(bool landscape) override;
  void raise_window() override { calls_.emplace_back("raise_window"); }
  bool can_exclude_vertex_features() const override { return vertex_exclusion; }
  void exclude_vertex_features(std::string_view features) override;
  void set_particle_level(int level) override;
  bool offers_ui_sound() const override { return ui_sound; }
  void play_ui_sound(std::string_view name) override {
    calls_.push_back("play_ui_sound " + std::string(name));
  }

  // What `version` answers; tests set it.
  double version_number = 1;
  // What `app_data` answers.
  Record data;
  // What the orientation switch answers; without a value the app has no
  // switch. A turn changes nothing by itself: the test reports the new
  // size (host::rotate, host::resize).
  std::optional<bool> orientation_answer;
  // When set, the switch answers through it instead (a run that turns its
  // screen for real; `has_orientation_switch` is then true).
  std::function<bool(bool landscape)> turn;
  // Whether the app can leave vertex features out.
  bool vertex_exclusion = true;
  // Whether the app plays UI sounds.
  bool ui_sound = true;
  // The calls above, oldest first: "clear_shader_cache",
  // "switch_orientation landscape" / "switch_orientation portrait",
  // "raise_window", "exclude_vertex_features <features>",
  // "set_particle_level <level>", "play_ui_sound <name>", "force_exit",
  // "show_channel_exit_dialog".
  const std::vector<std::string>& calls() const { return calls_; }

  // Hands every broadcast sent before the call to "on_broadcast" of every
  // live state, in the order the states were made; a broadcast sent while
  // they are handled waits for the next call. Returns the errors that
  // escaped the callbacks (already logged by each state).
  std::vector<std::string> deliver();

  // The display and sound calls. Each call is recorded in `calls()`:
  // "set_screen_size <w> <h> fullscreen|window", "set_vsync on|off",
  // "apply_display_mode", "set_window_position <x> <y>",
  // "set_frame_cap <frames>", "set_bangs_height <height>",
  // "set_volume <class> <volume>" (numbers as "%g" gives them).
  bool offers(Call call) const override { return !absent.contains(call); }
  std::vector<Resolution> screen_resolutions() const override { return resolutions; }
  Resolution desktop_resolution() const override { return desktop; }
  bool is_fullscreen() const override { return fullscreen; }
  void set_screen_size(int width, int height, bool full) override;
  bool vsync() const override { return vsync_on; }
  void set_vsync(bool on) override;
  void apply_display_mode() override { calls_.emplace_back("apply_display_mode"); }
  void set_window_position(int x, int y) override;
  void set_frame_cap(int frames) override;
  void set_bangs_height(double height) override;
  void set_volume(std::string_view sound_class, double volume) override;

  // The calls this host lacks.
  std::set<Call> absent;
  // What the display calls answer; a screen size sets `fullscreen`.
  std::vector<Resolution> resolutions{{1920, 1080}, {1600, 900}, {1280, 720}};
  Resolution desktop{1920, 1080};
  bool fullscreen = false;
  bool vsync_on = true;

  // Every text broadcast so far, oldest first.
  const std::vector<std::string>& broadcasts() const { return broadcasts_; }
  int exits() const { return exits_; }

  // Calls the test hook `name` in every live state that stored it, in the
  // order they stored it; false when none has. What escapes is logged by
  // the state and returned in `errors`.
  bool call_hook(std::string_view name, std::vector<std::string>* errors = nullptr);

 private:
  std::vector<ScriptState*> states_;
  std::vector<std::pair<ScriptState*, std::string>> hooks_;
  std::vector<std::string> broadcasts_;
  std::vector<std::string> pending_;
  std::vector<std::string> calls_;
  int exits_ = 0;
  MemoryScreen* screen_;
};

}  // namespace host
