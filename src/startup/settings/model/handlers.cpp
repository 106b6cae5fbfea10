// The settings dialog's option handlers, stored under their click keys:
// each applies its option to the host at once, changes the record and
// shows the choice. Bar handlers take the click's place across the bar
// (0 at its left end, 1 at its right end) as their second argument.
#include <cmath>
#include <iterator>
#include <optional>
#include <string>

#include "framework/base_table.hpp"
#include "framework/co/co_binding.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/module_names.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "startup/settings/config/art.hpp"
#include "startup/settings/model/model.hpp"
#include "startup/settings/model/settings_math.hpp"

namespace startup::settings {

namespace {

using Call = host::AppBridge::Call;

host::AppBridge& app(lua_State* L) { return host::ScriptState::of(L).services().app; }

// The click's place across a bar; none when it is no number.
std::optional<double> across(lua_State* L) {
  // Checks the type itself, because lua_tonumber would also accept a string such as "0.5".
  if (lua_type(L, 2) != LUA_TNUMBER) return std::nullopt;
  return lua_tonumber(L, 2);
}

// A pair of option buttons: `on` chosen and `off` not.
void choose(lua_State* L, const char* on, const char* off) {
  mark(L, on, true);
  mark(L, off, false);
}

// ---- pages --------------------------------------------------------------------------

bool shown(lua_State* L, const char* key) {
  push_shown(L, key);
  const bool on = lua_toboolean(L, -1);
  lua_pop(L, 1);
  return on;
}

void open_page(lua_State* L, bool basic) {
  // Clicking the page that is already open changes nothing.
  if (shown(L, basic ? "show_basic_settings" : "show_sound_settings")) return;
  // Both pages are reset before the chosen one is set, so the code needn't know which was open and
  // one page ends up shown.
  show_flag(L, "show_basic_settings", false);
  show_flag(L, "show_sound_settings", false);
  show_text(L, "basic_settings_image", art::PAGE_NO_SELECTED_IMAGE);
  show_text(L, "sound_settings_image", art::PAGE_NO_SELECTED_IMAGE);
  show_text(L, "basic_settings_image_word", art::PAGE_NO_SELECTED_WORD1);
  show_text(L, "sound_settings_image_word", art::PAGE_NO_SELECTED_WORD2);
  show_flag(L, basic ? "show_basic_settings" : "show_sound_settings", true);
  show_text(L, basic ? "basic_settings_image" : "sound_settings_image", art::PAGE_SELECTED_IMAGE);
  show_text(L, basic ? "basic_settings_image_word" : "sound_settings_image_word",
            basic ? art::PAGE_SELECTED_WORD1 : art::PAGE_SELECTED_WORD2);
}

int on_basic_settings(lua_State* L) {
  open_page(L, true);
  return 0;
}

int on_sound_settings(lua_State* L) {
  open_page(L, false);
  return 0;
}

// ---- quality and frame rate -----------------------------------------------------------

constexpr const char* kParticleImages[] = {"particle_level_hight_image", "particle_level_middle_image",
                                           "particle_level_low_image"};

// Level is at once the value given to the host, the value stored and the index into
// kParticleImages: 0 is hight, 1 middle and 2 low. Reordering the images would mark the wrong
// button.
template <int Level>
int particle_level(lua_State* L) {
  set_particle_level(L, Level);
  store_number(L, "particle_lod_level", Level);
  for (const char* image : kParticleImages) mark(L, image, false);
  mark(L, kParticleImages[Level], true);
  return 0;
}

// One body serves both buttons; High picks the frame cap, the stored flag and which button of the
// pair is marked.
template <bool High>
int frame(lua_State* L) {
  set_frame_cap(L, High ? kHighFrame : kLowFrame);
  store_flag(L, "hight_frame", High);
  if (High) choose(L, "frame_hight_image", "frame_low_image");
  else choose(L, "frame_low_image", "frame_hight_image");
  return 0;
}

template <bool On>
int frame_vsync(lua_State* L) {
  // Stops when the record already has this choice, so the display mode isn't applied again for
  // nothing.
  if (flag(L, "vsync") == On) return 0;
  // The setting is given to the host before the display mode is applied. A host that doesn't offer
  // the call skips this step, while the rest still runs.
  if (app(L).offers(Call::set_vsync)) app(L).set_vsync(On);
  app(L).apply_display_mode();
  store_flag(L, "vsync", On);
  if (On) choose(L, "frame_vsync_open_image", "frame_vsync_close_image");
  else choose(L, "frame_vsync_close_image", "frame_vsync_open_image");
  return 0;
}

// ---- the desktop window ------------------------------------------------------------------

int resolution_fullscreen(lua_State* L) {
  if (host_fullscreen(L)) return 0;
  // Uses the desktop's size and leaves the stored "resolution" alone, so that resolution_window
  // can bring the window back to it.
  if (const auto desktop = desktop_size(L)) set_screen_size(L, desktop->width, desktop->height, true);
  choose(L, "resolution_fullscreen_image", "resolution_window_image");
  show_flag(L, "resolution_disable", true);
  return 0;
}

int resolution_window(lua_State* L) {
  if (!host_fullscreen(L)) return 0;
  push_value(L, "resolution");
  int width = 0, height = 0;
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "width");
    // The width just pushed has moved the record to -2. After this line the width is at -2 and the
    // height at -1.
    lua_getfield(L, -2, "height");
    width = static_cast<int>(lua_tointeger(L, -2));
    height = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 2);
  }
  lua_pop(L, 1);
  // The size and the window mode are set first; raising and placing the window come after it has
  // left fullscreen.
  set_screen_size(L, width, height, false);
  raise_window(L);
  place_window(L, 66, 66);
  choose(L, "resolution_window_image", "resolution_fullscreen_image");
  show_flag(L, "resolution_disable", false);
  return 0;
}

int on_resolution_adjustment(lua_State* L) {
  const auto x = across(L);
  constexpr int kSlices = static_cast<int>(std::size(art::RESOLUTIONS));
  // A click without a usable place gives no slice and the handler ends with nothing changed.
  const auto slice = x ? slice_at(*x, kSlices) : std::nullopt;
  if (!slice) return 0;
  // Slices count from 1 and the array from 0: slice 3 of 4 reads entry 2, which is 1366 x 768.
  const auto& size = art::RESOLUTIONS[*slice - 1];
  set_screen_size(L, size.width, size.height, false);
  // The bar is set to the middle of the chosen slice instead of the exact click, so clicks in one
  // slice show the same position.
  show_number(L, "resolution_pos", slice_middle(*slice, kSlices));
  // The record keeps width and height under the names that resolution_window reads back.
  lua_createtable(L, 0, 2);
  lua_pushinteger(L, size.width);
  lua_setfield(L, -2, "width");
  lua_pushinteger(L, size.height);
  lua_setfield(L, -2, "height");
  store(L, "resolution");
  return 0;
}

// ---- phone tiers ------------------------------------------------------------------------

void refuse_tier(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  state.load_module(L, framework::module_names::confirm);
  // An absolute index for the confirm module, so it can be found again however many values are
  // pushed above it.
  const int confirm = lua_gettop(L);
  lua_getfield(L, confirm, "set_title");
  lua_pushliteral(L, "");
  lua_call(L, 1, 0);
  lua_getfield(L, confirm, "set_text_style");
  lua_createtable(L, 0, 2);
  lua_pushliteral(L, "#dddddd");
  lua_setfield(L, -2, "color");
  lua_pushinteger(L, 20);
  lua_setfield(L, -2, "size");
  lua_call(L, 1, 0);
  lua_getfield(L, confirm, "message");
  lua_pushstring(L, "手机不支持分辨率");
  // message is started as a coroutine with the text as its one argument, while the two setters
  // before it are plain calls.
  framework::start_coroutine(L, 1);
  // Removes the module and whatever the calls left above it, giving the caller its stack back.
  lua_settop(L, confirm - 1);
}

// Checks the tier before touching anything, so a refused choice leaves the marks, the logic view
// and the record as they were. An index past the list is ignored without a message.
void set_resolution_phone(lua_State* L, size_t index) {
  const auto& m = model(L);
  if (index >= m.tiers.size()) return;
  const PhoneTier tier = m.tiers[index];
  // A tier must be at least 1 high and not above the device, so 99999999999999 is refused. Passing
  // also means that the device's height is at least 1, which keeps the division below from
  // dividing by zero.
  if (!(tier.height >= 1 && m.device.height >= tier.height)) return refuse_tier(L);
  // The keys are built from the tier names, as in "resolution_hight_image", so renaming a tier
  // also changes the key that its button must use.
  for (const auto& each : m.tiers) mark(L, ("resolution_" + each.name + "_image").c_str(), false);
  // Keeps the device's proportions, rounded down: for a device of 2400 by 1080, tier 720 gives
  // 2400 * 720 / 1080 = 1600, so the logic view is 1600 by 720.
  const double width = std::floor(static_cast<double>(m.device.width) * tier.height / m.device.height);
  host::ScriptState::of(L).services().screen.set_logic_view(static_cast<int>(width), static_cast<int>(tier.height));
  mark(L, ("resolution_" + tier.name + "_image").c_str(), true);
  store_number(L, "resolution_height", tier.height);
  host::ScriptState::of(L).services().statistics.send("phone_resolution", tier.name);
}

// Index is the tier's position in the model's list, so the table of handlers below depends on the
// order low, standard, hight, super_hight.
template <size_t Index>
int resolution_tier(lua_State* L) {
  set_resolution_phone(L, Index);
  return 0;
}

// ---- the notch --------------------------------------------------------------------------

int on_liuhai_adjustment(lua_State* L) {
  const auto x = across(L);
  if (!x) return 0;
  auto& services = host::ScriptState::of(L).services();
  const auto size = services.screen.resolution();
  // The bar shows this share, while the host and the record get the height computed from it.
  const double share = notch_share(*x);
  // The share is scaled by the screen's width and then by kBangsMaxPercent, so a share of 1 gives
  // the largest height for that screen.
  const double notch = share * size.width * kBangsMaxPercent;
  if (services.app.offers(Call::set_bangs_height)) services.app.set_bangs_height(notch);
  show_number(L, "liuhai_pos", share);
  // The broadcast carries the screen's size, width first; the notch height itself isn't among its
  // arguments.
  lua_pushinteger(L, size.width);
  lua_pushinteger(L, size.height);
  broadcast(L, "刘海-分辨率变化", 2);
  store_number(L, "liuhai_length", notch);
  return 0;
}

// ---- game options -------------------------------------------------------------------------

struct GameOption {
  const char* broadcast;
  const char* key;
  const char* on_image;
  const char* off_image;
};

constexpr GameOption kAutoMerge{"自动合成", "chess_auto_upgrade", "auto_merge_open_image", "auto_merge_close_image"};
constexpr GameOption kStoreLock{"锁定恢复", "lock_store_refresh", "lock_store_refresh_open_image",
                                "lock_store_refresh_close_image"};

// Sends the new state as the broadcast's single argument, then stores it and marks the matching
// button.
void game_option(lua_State* L, const GameOption& option, bool on) {
  lua_pushboolean(L, on);
  broadcast(L, option.broadcast, 1);
  store_flag(L, option.key, on);
  if (on) choose(L, option.on_image, option.off_image);
  else choose(L, option.off_image, option.on_image);
}

template <bool On>
int auto_merge(lua_State* L) {
  game_option(L, kAutoMerge, On);
  return 0;
}

template <bool On>
int lock_store_refresh(lua_State* L) {
  game_option(L, kStoreLock, On);
  return 0;
}

// "初始化游戏设置" (trigger, name, ...): both options, as the record has them.
int init_game_settings(lua_State* L) {
  // Sends the stored choices without writing the record or marking buttons.
  lua_pushboolean(L, flag(L, kAutoMerge.key));
  broadcast(L, kAutoMerge.broadcast, 1);
  lua_pushboolean(L, flag(L, kStoreLock.key));
  broadcast(L, kStoreLock.broadcast, 1);
  return 0;
}

// ---- music and sound effects -----------------------------------------------------------------

struct Sound {
  const char* sound_class;
  const char* open_key;
  const char* volume_key;
  const char* progress;
  const char* disable;
  const char* open_image;
  const char* close_image;
};

constexpr Sound kMusic{kMusicClass,        "music_open",             "music_volume",         "music_progress",
                       "music_progress_disable", "game_music_open_image", "game_music_close_image"};
constexpr Sound kEffects{kEffectClass,        "sound_open",             "sound_volume",         "sound_progress",
                         "sound_progress_disable", "game_sound_open_image", "game_sound_close_image"};

// S is a reference to one of the two constants above; they have static storage, which a template
// argument of this kind requires.
template <const Sound& S, bool On>
int switch_sound(lua_State* L) {
  if (flag(L, S.open_key) == On) return 0;
  // Turning off sends 0 to the host but leaves the stored volume alone: with 60 stored, off gives
  // 0 and on gives 60 again.
  set_volume(L, S.sound_class, On ? number(L, S.volume_key) : 0);
  store_flag(L, S.open_key, On);
  if (On) choose(L, S.open_image, S.close_image);
  else choose(L, S.close_image, S.open_image);
  // The disable value is the opposite of the switch, so it is true while the sound is off.
  show_flag(L, S.disable, !On);
  return 0;
}

template <const Sound& S>
int adjust_sound(lua_State* L) {
  const auto x = across(L);
  // Clicks on the bar are ignored while the sound is off, so neither the volume nor the record
  // changes.
  if (!x || !flag(L, S.open_key)) return 0;
  const int volume = volume_at(*x);
  set_volume(L, S.sound_class, volume);
  // The bar follows the whole-number volume, not the raw click. Dividing by 100.0 keeps the
  // fraction, so 37 gives 0.37 where an integer division would give 0.
  show_number(L, S.progress, volume / 100.0);
  store_number(L, S.volume_key, volume);
  return 0;
}

// The names are the click keys under which store_handlers files the functions. No closing null
// entry is needed, because the list is walked by its own length.
const luaL_Reg kHandlers[] = {
    {"on_basic_settings", lua::fn<on_basic_settings>},
    {"on_sound_settings", lua::fn<on_sound_settings>},
    {"particle_level_hight", lua::fn<particle_level<0>>},
    {"particle_level_middle", lua::fn<particle_level<1>>},
    {"particle_level_low", lua::fn<particle_level<2>>},
    {"frame_hight", lua::fn<frame<true>>},
    {"frame_low", lua::fn<frame<false>>},
    {"frame_vsync_open", lua::fn<frame_vsync<true>>},
    {"frame_vsync_close", lua::fn<frame_vsync<false>>},
    {"resolution_fullscreen", lua::fn<resolution_fullscreen>},
    {"resolution_window", lua::fn<resolution_window>},
    {"on_resolution_adjustment", lua::fn<on_resolution_adjustment>},
    {"resolution_low", lua::fn<resolution_tier<0>>},
    {"resolution_standard", lua::fn<resolution_tier<1>>},
    {"resolution_hight", lua::fn<resolution_tier<2>>},
    {"resolution_super_hight", lua::fn<resolution_tier<3>>},
    {"on_liuhai_adjustment", lua::fn<on_liuhai_adjustment>},
    {"auto_merge_open", lua::fn<auto_merge<true>>},
    {"auto_merge_close", lua::fn<auto_merge<false>>},
    {"lock_store_refresh_open", lua::fn<lock_store_refresh<true>>},
    {"lock_store_refresh_close", lua::fn<lock_store_refresh<false>>},
    {"game_music_open", lua::fn<switch_sound<kMusic, true>>},
    {"game_music_close", lua::fn<switch_sound<kMusic, false>>},
    {"game_sound_open", lua::fn<switch_sound<kEffects, true>>},
    {"game_sound_close", lua::fn<switch_sound<kEffects, false>>},
    {"on_music_adjustment", lua::fn<adjust_sound<kMusic>>},
    {"on_sound_adjustment", lua::fn<adjust_sound<kEffects>>},
};

}  // namespace

void store_handlers(lua_State* L, int bind) {
  // Made absolute because each function pushed in the loop would shift a relative index.
  bind = lua_absindex(L, bind);
  for (const auto& handler : kHandlers) {
    lua_pushcfunction(L, handler.func);
    lua_setfield(L, bind, handler.name);
  }
}

void register_broadcasts(lua_State* L) {
  auto& m = model(L);
  // Registers once for each model; a second call would otherwise add the same handler again.
  if (m.broadcasts_registered) return;
  m.broadcasts_registered = true;
  lua_pushcfunction(L, lua::fn<framework::events::game_broadcast>);
  // The call gets three arguments in this order: the game facade, the broadcast's name and the
  // handler. Its one result is dropped.
  framework::push_game_facade(L);
  lua_pushstring(L, "初始化游戏设置");
  lua_pushcfunction(L, lua::fn<init_game_settings>);
  lua_call(L, 3, 1);
  lua_pop(L, 1);
}

}  // namespace startup::settings
