// The app around the script states: a broadcast of one text to every live
// script state (the sender's included), the end of the app, and the app's
// own version number; and what the startup application asks of the app at
// its start: the app's own data, the shader cache, the screen's orientation,
// the window, the shaders' vertex features and the particle detail; and the
// display and sound calls of its settings, each of which a host may lack.
#pragma once

#include <string_view>
#include <vector>

#include "host/screen.hpp"
#include "host/value.hpp"

namespace host {

class ScriptState;

class AppBridge {
 public:
  virtual ~AppBridge() = default;
  // The script host enrols each state while it lives.
  virtual void attach(ScriptState& state) = 0;
  virtual void detach(ScriptState& state) = 0;
  // Hands `text` to "on_broadcast" of `game_events` in every live state.
  virtual void broadcast(std::string_view text) = 0;
  // Ends the app: the normal exit.
  virtual void exit() = 0;
  // Ends the app at once, past whatever the normal exit would run first.
  virtual void force_exit() = 0;
  // Shows the store channel's own exit dialog (its SDK asks and ends the
  // app), on hosts built for such a channel.
  virtual void show_channel_exit_dialog() = 0;
  // A state stores a test hook on the app under `name` (the function
  // itself stays in the state: host/app_hooks.hpp); the app calls it when
  // a test asks.
  virtual void store_hook(ScriptState& state, std::string_view name) = 0;
  // The version number of the installed app.
  virtual double version() const = 0;

  // The record of plain values the host keeps for the app.
  virtual Record app_data() const = 0;
  // Clears the shader cache the host keeps.
  virtual void clear_shader_cache() = 0;
  // The orientation switch, which only some hosts have: asks for landscape
  // (true) or portrait and answers whether the orientation changed. The
  // screen's new size reaches the states later, as a resolution change.
  virtual bool has_orientation_switch() const = 0;
  virtual bool switch_orientation(bool landscape) = 0;
  // Raises the app's window and gives it the input focus.
  virtual void raise_window() = 0;
  // Leaves the named material vertex features (separated by blanks) out of
  // the shaders, on hosts that can.
  virtual bool can_exclude_vertex_features() const = 0;
  virtual void exclude_vertex_features(std::string_view features) = 0;
  // The particle detail level: 0 high, 1 middle, 2 low.
  virtual void set_particle_level(int level) = 0;

  // The display and sound calls of the settings. A host may lack any of
  // them; `offers` tells which it has, and a caller asks before it calls.
  enum class Call {
    screen_resolutions,
    desktop_resolution,
    is_fullscreen,
    set_screen_size,
    get_vsync,
    set_vsync,
    apply_display_mode,
    raise_window,
    set_window_position,
    set_frame_cap,
    set_bangs_height,
    set_volume,
    set_particle_level,
  };
  virtual bool offers(Call call) const = 0;
  // The screen resolutions the device offers, the device's own first.
  virtual std::vector<Resolution> screen_resolutions() const = 0;
  // The desktop's size.
  virtual Resolution desktop_resolution() const = 0;
  virtual bool is_fullscreen() const = 0;
  // The window's size, in full screen or as a window.
  virtual void set_screen_size(int width, int height, bool fullscreen) = 0;
  virtual bool vsync() const = 0;
  virtual void set_vsync(bool on) = 0;
  // Applies a changed display mode (the vertical sync).
  virtual void apply_display_mode() = 0;
  virtual void set_window_position(int x, int y) = 0;
  // The frame-rate cap, in frames a second.
  virtual void set_frame_cap(int frames) = 0;
  // The notch height in pixels that the screen keeps clear.
  virtual void set_bangs_height(double height) = 0;
  // The volume 0-100 of a sound class ("BackgroundMusic", "Effect", ...).
  virtual void set_volume(std::string_view sound_class, double volume) = 0;
  // Plays a UI sound by name, on hosts that offer UI sounds.
  virtual bool offers_ui_sound() const = 0;
  virtual void play_ui_sound(std::string_view name) = 0;
};

}  // namespace host
