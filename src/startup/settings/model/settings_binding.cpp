// Loading the settings: the record read from the settings file (a text
// that is not a JSON object reads as an empty record, a known key of the
// wrong kind or out of range as its default, each with a warning), the
// defaults behind it, the record applied to the host, the dialog's first
// values and the handlers. The file is written only by the close button,
// with the record's own keys.
#include "startup/settings/model/settings_binding.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "framework/json/json.hpp"
#include "framework/module_names.hpp"
#include "framework/platform/platform_binding.hpp"
#include "framework/support/logging.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "startup/exit/exit_binding.hpp"
#include "startup/module_names.hpp"
#include "startup/settings/config/art.hpp"
#include "startup/settings/model/model.hpp"
#include "startup/settings/model/settings_math.hpp"

namespace startup::settings {

namespace {

using Call = host::AppBridge::Call;

// Screen sides and notch heights the host's fields hold.
constexpr double kMaxSide = 100'000;

bool is(lua_State* L, const char* predicate) { return framework::platform_is(L, predicate); }
bool phone(lua_State* L) { return is(L, "is_ios") || is(L, "is_android"); }

void info(lua_State* L, const std::string& text) { framework::log_line(L, host::Level::info, text); }
void warn(lua_State* L, const std::string& text) { framework::log_line(L, host::Level::warn, text); }

// ---- the configuration ------------------------------------------------------------

double field(lua_State* L, int table, const char* key) {
  // A value that is no number, or is infinite or NaN, reads as 0, so callers can clamp or cast the
  // result. `table` may be a relative index, since it is resolved before anything is pushed.
  lua_getfield(L, table, key);
  const double value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return std::isfinite(value) ? value : 0;
}

// The device and the tiers as the configuration fitted them.
void read_config(lua_State* L) {
  auto& m = model(L);
  host::ScriptState::of(L).load_module(L, module_names::settings_config);
  const int config = lua_gettop(L);
  lua_getfield(L, config, "SRC_RESOLUTION");
  if (lua_istable(L, -1)) {
    // Clamped before the cast, because converting a double outside the range of int is undefined:
    // a width of 250000 becomes 100000, a negative one 0.
    m.device = {static_cast<int>(std::clamp(field(L, -1, "width"), 0.0, kMaxSide)),
                static_cast<int>(std::clamp(field(L, -1, "height"), 0.0, kMaxSide))};
  }
  lua_pop(L, 1);
  m.tiers.clear();
  lua_getfield(L, config, "RESOLUTIONS_PHONE");
  if (lua_istable(L, -1)) {
    // Reads at most four tiers and stops at the first entry that is not a table, so a gap in the
    // list hides the tiers after it.
    for (lua_Integer i = 1; i <= 4 && lua_rawgeti(L, -1, i) == LUA_TTABLE; ++i) {
      lua_getfield(L, -1, "name");
      const char* name = lua_tostring(L, -1);
      // The name is copied into the tier before the pop, as the pointer from `lua_tostring` is
      // only good while the string stays on the stack. The height is read at -2 because the name
      // lies above the tier's table.
      PhoneTier tier{name ? name : "", field(L, -2, "height")};
      lua_pop(L, 2);
      m.tiers.push_back(std::move(tier));
    }
    lua_pop(L, 1);
  }
  // The loop may end with the rejected entry still on the stack or, after four tiers, with nothing
  // extra. Cutting back to below the configuration covers both cases.
  lua_settop(L, config - 1);
}

// ---- the record ------------------------------------------------------------------

enum class Kind { flag, volume, level, side, notch, size };

// Pairs a setting's name with the check its value must pass when the file is read.
struct Key {
  const char* name;
  Kind kind;
};

// Only these keys are checked. Any other key in the file stays in the record untouched and is part
// of what `on_close` encodes. A new setting needs an entry here and a default in `push_defaults`.
constexpr Key kKeys[] = {
    {"music_open", Kind::flag},         {"music_volume", Kind::volume},   {"sound_open", Kind::flag},
    {"sound_volume", Kind::volume},     {"particle_lod_level", Kind::level}, {"hight_frame", Kind::flag},
    {"vsync", Kind::flag},              {"fullscreen", Kind::flag},       {"resolution", Kind::size},
    {"resolution_height", Kind::side},  {"liuhai_length", Kind::notch},   {"lock_store_refresh", Kind::flag},
    {"chess_auto_upgrade", Kind::flag},
};

bool in_range(lua_State* L, int index, double least, double most, bool whole) {
  // The type is tested first because `lua_tonumber` would also convert a string such as "50". Both
  // bounds are inclusive.
  if (lua_type(L, index) != LUA_TNUMBER) return false;
  const double n = lua_tonumber(L, index);
  return std::isfinite(n) && n >= least && n <= most && (!whole || n == std::floor(n));
}

// Decides whether a stored value may be used as it is; the stack is left as found. A volume of
// 37.5 passes, while a particle level of 1.5 fails because levels must be whole.
bool fits(lua_State* L, int index, Kind kind) {
  switch (kind) {
    case Kind::flag: return lua_type(L, index) == LUA_TBOOLEAN;
    case Kind::volume: return in_range(L, index, 0, 100, false);
    case Kind::level: return in_range(L, index, 0, 2, true);
    case Kind::side: return in_range(L, index, 1, kMaxSide, false);
    case Kind::notch: return in_range(L, index, 0, kMaxSide, false);
    case Kind::size: {
      if (!lua_istable(L, index)) return false;
      lua_getfield(L, index, "width");
      lua_getfield(L, index, "height");
      // Both sides must be whole, since `window_size` later casts them to int.
      const bool ok = in_range(L, -2, 1, kMaxSide, true) && in_range(L, -1, 1, kMaxSide, true);
      lua_pop(L, 2);
      return ok;
    }
  }
  return false;
}

// A JSON object's text (an array decodes to a table too).
bool object_text(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '{';
}

bool array_text(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '[';
}

// Pushes the record read from the file: empty when there is none.
void push_read_record(lua_State* L) {
  const host::ReadResult read = host::ScriptState::of(L).services().files.read(kFile);
  // A failed read gives an empty record without a warning, so every setting then comes from the
  // defaults.
  if (read.code != 0) {
    lua_newtable(L);
    return;
  }
  bool decoded = false;
  // Text that starts with neither bracket is not decoded at all, and a decoding error just leaves
  // `decoded` false. Both end in the warning below.
  if (object_text(read.content) || array_text(read.content)) {
    try {
      framework::json::decode(L, read.content);
      decoded = true;
    } catch (const framework::json::ReadError&) {
    }
  }
  if (decoded && lua_istable(L, -1) && object_text(read.content)) return;
  if (decoded) lua_pop(L, 1);
  // An array that decodes, such as [], is replaced by an empty record silently; a broken array or
  // any other text is warned about.
  if (!decoded || !array_text(read.content)) {
    warn(L, std::string("the settings file ") + kFile + " holds no JSON object: the settings are read as empty");
  }
  lua_newtable(L);
}

// Known keys of the wrong kind leave the record, so that they read their
// defaults.
void drop_unfit(lua_State* L, int record) {
  // Must run before the record gets its metatable, so that the lookups see only what the file
  // held. An absent key is nil and passes without a warning, while a stored false is still checked
  // and kept.
  for (const auto& key : kKeys) {
    if (lua_getfield(L, record, key.name) != LUA_TNIL && !fits(L, -1, key.kind)) {
      warn(L, std::string("the setting ") + key.name + " in " + kFile + " is not valid: its default is used");
      lua_pushnil(L);
      lua_setfield(L, record, key.name);
    }
    // Removes the value fetched by `lua_getfield`; the nil pushed for a rejected key was already
    // consumed by `lua_setfield`.
    lua_pop(L, 1);
  }
}

// Builds the table that stands behind the record. It uses the tiers, so `read_config` has to come
// first.
void push_defaults(lua_State* L) {
  const auto& m = model(L);
  lua_createtable(L, 0, 13);
  auto set_flag = [L](const char* key, bool on) {
    lua_pushboolean(L, on);
    lua_setfield(L, -2, key);
  };
  auto set_number = [L](const char* key, double value) {
    lua::push_number(L, value);
    lua_setfield(L, -2, key);
  };
  set_flag("music_open", true);
  set_number("music_volume", 100);
  set_flag("sound_open", true);
  set_number("sound_volume", 100);
  set_number("particle_lod_level", 0);
  set_flag("hight_frame", true);
  set_flag("vsync", true);
  set_flag("fullscreen", false);
  // Both helpers write into whichever table is on top, so until the size is attached as
  // "resolution" they fill the nested table, not the defaults.
  lua_createtable(L, 0, 2);
  set_number("width", 2160);
  set_number("height", 1200);
  lua_setfield(L, -2, "resolution");
  // The second configured tier is the default, or 720 when fewer than two were read.
  set_number("resolution_height", m.tiers.size() > 1 ? m.tiers[1].height : 720);
  // Taking the host's present notch height as the default means `apply_phone` finds no difference
  // unless the file holds its own value.
  set_number("liuhai_length", host::ScriptState::of(L).services().screen.bangs_height());
  set_flag("lock_store_refresh", false);
  set_flag("chess_auto_upgrade", true);
}

// Reads, checks, then attaches the defaults through `__index` instead of copying them in. A
// setting the user never changed therefore stays out of the record's own keys and follows the
// default at the next start.
void make_record(lua_State* L) {
  auto& m = model(L);
  push_read_record(L);
  const int record = lua_gettop(L);
  drop_unfit(L, record);
  lua_createtable(L, 0, 1);
  push_defaults(L);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, record);
  m.anchors.set(L, m.record, record);
  info(L, "init settings, local config:\t" + framework::json::encode(L, record));
  // The anchor set above keeps the record reachable once it leaves the stack.
  lua_settop(L, record - 1);
}

// The desktop window size of the record.
host::Resolution window_size(lua_State* L) {
  // Goes through `push_value`, so a record without its own size yields the default 2160 by 1200.
  push_value(L, "resolution");
  host::Resolution size;
  if (lua_istable(L, -1)) {
    size.width = static_cast<int>(field(L, -1, "width"));
    size.height = static_cast<int>(field(L, -1, "height"));
  }
  lua_pop(L, 1);
  return size;
}

// ---- applying the record -----------------------------------------------------------

void apply_sound(lua_State* L) {
  // A switched-off sound class is sent volume 0 while its saved volume stays in the record: with
  // `music_open` false and `music_volume` 70 the host gets 0, yet the bar still shows 0.7.
  set_volume(L, kMusicClass, flag(L, "music_open") ? number(L, "music_volume") : 0);
  set_volume(L, kEffectClass, flag(L, "sound_open") ? number(L, "sound_volume") : 0);
}

void apply_phone(lua_State* L) {
  const auto& m = model(L);
  auto& services = host::ScriptState::of(L).services();
  set_frame_cap(L, flag(L, "hight_frame") ? kHighFrame : kLowFrame);
  // On a 2400 by 1080 device a saved tier of 720 gives 2400 * 720 / 1080 = 1600, so the view is
  // 1600 by 720. Without a usable device size there is no view, and both the view and the notch
  // bar are left alone.
  const auto view = start_view(m.device.width, m.device.height, number(L, "resolution_height"));
  if (view) {
    const int width = static_cast<int>(std::floor(view->width));
    const int height = static_cast<int>(std::floor(view->height));
    info(L, "set_logic_view ===> \t" + std::to_string(width) + "\t" + std::to_string(height));
    services.screen.set_logic_view(width, height);
  }
  const double notch = number(L, "liuhai_length");
  // The notch height is sent and the change broadcast only when the record differs from the host.
  // The resolution is read after the logic view was set, and the broadcast goes out even where the
  // host does not offer `set_bangs_height`.
  if (notch != services.screen.bangs_height()) {
    const auto size = services.screen.resolution();
    if (services.app.offers(Call::set_bangs_height)) services.app.set_bangs_height(notch);
    lua_pushinteger(L, size.width);
    lua_pushinteger(L, size.height);
    broadcast(L, "刘海-分辨率变化", 2);
  }
  // The bar spans notches up to a fifth of the view's width: a notch of 80 on a width of 1600 sits
  // at 80 / 320 = 0.25.
  if (view) show_number(L, "liuhai_pos", notch / (kBangsMaxPercent * view->width));
}

void apply_desktop(lua_State* L) {
  auto& app = host::ScriptState::of(L).services().app;
  const bool vsync = flag(L, "vsync");
  // Vsync is compared only where it can be both read and set, and the display mode is applied
  // again only on a real change. `open_settings` has already made sure that `apply_display_mode`
  // is offered.
  if (app.offers(Call::get_vsync) && app.offers(Call::set_vsync) && vsync != app.vsync()) {
    app.set_vsync(vsync);
    app.apply_display_mode();
  }
  // On these platforms only vsync is applied; the window size is left as it is.
  if (is(L, "is_web") || is(L, "is_wx") || is(L, "is_qq")) return;
  if (flag(L, "fullscreen")) {
    // Fullscreen takes the desktop's size, not the saved window size. If the host cannot tell it,
    // the screen stays unchanged.
    if (const auto desktop = desktop_size(L)) set_screen_size(L, desktop->width, desktop->height, true);
  } else {
    const auto size = window_size(L);
    set_screen_size(L, size.width, size.height, false);
  }
}

// ---- the dialog's first values -------------------------------------------------------

void first_values(lua_State* L) {
  // Fills the bind from the record, so the anchors, the tiers and the record must all be ready.
  // Bars take shares from 0 to 1, hence volumes are scaled by 0.01.
  const auto& m = model(L);
  show_flag(L, "show_basic_settings", true);
  show_text(L, "basic_settings_image", art::PAGE_SELECTED_IMAGE);
  show_text(L, "basic_settings_image_word", art::PAGE_SELECTED_WORD1);
  show_text(L, "sound_settings_image", art::PAGE_NO_SELECTED_IMAGE);
  show_text(L, "sound_settings_image_word", art::PAGE_NO_SELECTED_WORD2);
  show_number(L, "music_progress", number(L, "music_volume") * 0.01);
  show_number(L, "sound_progress", number(L, "sound_volume") * 0.01);
  show_flag(L, "music_progress_disable", !flag(L, "music_open"));
  show_flag(L, "sound_progress_disable", !flag(L, "sound_open"));
  show_flag(L, "resolution_disable", flag(L, "fullscreen"));
  const auto size = window_size(L);
  int index = 0;
  for (const auto& offered : art::RESOLUTIONS) {
    ++index;
    // Only an exact match with an offered size places the bar; for any other size `resolution_pos`
    // is not written. The index counts from 1 as `slice_middle` expects, so the second of four
    // sizes would sit at 3 / 8 = 0.375.
    if (offered.width == size.width && offered.height == size.height) {
      show_number(L, "resolution_pos", slice_middle(index, static_cast<int>(std::size(art::RESOLUTIONS))));
      break;
    }
  }

  // Marks only the chosen button of each group and does not write the others.
  auto chosen = [L](const char* key) { mark(L, key, true); };
  chosen(flag(L, "music_open") ? "game_music_open_image" : "game_music_close_image");
  chosen(flag(L, "sound_open") ? "game_sound_open_image" : "game_sound_close_image");
  const double level = number(L, "particle_lod_level");
  // Level 0 is the high setting and 2 the low one, so a larger number means fewer particles.
  chosen(level == 0 ? "particle_level_hight_image" : level == 1 ? "particle_level_middle_image"
                                                                : "particle_level_low_image");
  chosen(flag(L, "hight_frame") ? "frame_hight_image" : "frame_low_image");
  chosen(flag(L, "vsync") ? "frame_vsync_open_image" : "frame_vsync_close_image");
  chosen(flag(L, "fullscreen") ? "resolution_fullscreen_image" : "resolution_window_image");
  std::vector<double> heights;
  for (const auto& tier : m.tiers) heights.push_back(tier.height);
  if (const auto tier = marked_tier(heights, number(L, "resolution_height"))) {
    // The bind key is built from the tier's configured name, so that name has to agree with the
    // dialog's keys.
    chosen(("resolution_" + m.tiers[*tier].name + "_image").c_str());
  }
  chosen(flag(L, "lock_store_refresh") ? "lock_store_refresh_open_image" : "lock_store_refresh_close_image");
  chosen(flag(L, "chess_auto_upgrade") ? "auto_merge_open_image" : "auto_merge_close_image");
}

// ---- saving -----------------------------------------------------------------------

int on_close(lua_State* L) {
  show_flag(L, "body_show", false);
  const bool full = host_fullscreen(L);
  // The host's actual state wins over the record, in case the window mode changed by another way.
  // An equal value is not stored, which keeps an untouched default out of the file.
  if (flag(L, "fullscreen") != full) store_flag(L, "fullscreen", full);
  auto& m = model(L);
  m.anchors.push(L, m.record);
  const std::string text = framework::json::encode(L, -1);
  lua_pop(L, 1);
  // A failed write is only logged; the dialog is already hidden and the record in memory keeps its
  // values.
  if (const int code = host::ScriptState::of(L).services().files.write(kFile, text); code != 0) {
    warn(L, std::string("writing ") + kFile + " failed: " + std::to_string(code));
  }
  return 0;
}

}  // namespace

// The order of the steps matters. The bind is anchored before anything is shown, the configuration
// is read before the record because the defaults use its tiers, and the record exists before
// sound, particles, screen and first values are taken from it. The handlers are stored last, on a
// dialog that already shows the loaded state.
int open_settings(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  if (!state.services().app.offers(Call::apply_display_mode)) return 0;
  // Clears the arguments, so the stack holds only what this function puts there.
  lua_settop(L, 0);
  state.load(L, framework::module_names::ui);
  auto& m = model(L);
  state.load_module(L, module_names::settings_ui);
  m.anchors.set(L, m.bind, -1);
  const int bind = lua_gettop(L);
  read_config(L);
  exit_path::read_launch_options(L);
  make_record(L);
  apply_sound(L);
  set_particle_level(L, static_cast<int>(number(L, "particle_lod_level")));
  // iOS and Android get a frame cap, logic view and notch; every other platform, the web included,
  // takes the desktop path.
  if (phone(L)) apply_phone(L);
  else apply_desktop(L);
  first_values(L);
  exit_path::register_inputs(L);
  lua_pushcfunction(L, lua::fn<on_close>);
  lua_setfield(L, bind, "on_close");
  store_handlers(L, bind);
  exit_path::store_dialog_handlers(L, bind);
  exit_path::register_toggles(L);
  register_broadcasts(L);
  exit_path::push_exports(L);
  return 1;
}

}  // namespace startup::settings
