// The device's size is the first entry of the host's list of screen
// resolutions; a host without the list, or with an empty one, gives the
// screen's current size instead.
#include "startup/settings/config/config_binding.hpp"

#include <iterator>
#include <string>

#include "framework/json/json.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/templates.hpp"
#include "host/script_state.hpp"
#include "lua/stack.hpp"
#include "startup/settings/config/art.hpp"
#include "startup/settings/config/tiers.hpp"

namespace startup {

namespace {

namespace art = settings::art;

using Call = host::AppBridge::Call;

void set_text(lua_State* L, const char* key, const char* value) { framework::templates::set_text(L, key, value); }

// Expects the receiving table on top; the pushed number moves it to -2, and lua_setfield pops the
// number again.
void set_number(lua_State* L, const char* key, double value) {
  lua::push_number(L, value);
  lua_setfield(L, -2, key);
}

// {width, height} under `key`.
void set_size(lua_State* L, const char* key, double width, double height) {
  lua_createtable(L, 0, 2);
  set_number(L, "width", width);
  set_number(L, "height", height);
  lua_setfield(L, -2, key);
}

// A row label picture {path, width, height} under `key`.
void set_word(lua_State* L, const char* key, const art::Word& word) {
  lua_createtable(L, 0, 3);
  set_text(L, "path", word.path);
  set_number(L, "width", word.width);
  set_number(L, "height", word.height);
  lua_setfield(L, -2, key);
}

// The caller uses this one answer both for SRC_RESOLUTION and for fitting the tiers, so the two
// agree.
host::Resolution device_size(lua_State* L) {
  const auto& services = host::ScriptState::of(L).services();
  // The host is asked for its list after it has said that it offers the call, and front() is
  // reached after the empty check, since an empty list has no first entry.
  if (services.app.offers(Call::screen_resolutions)) {
    const auto list = services.app.screen_resolutions();
    if (!list.empty()) return list.front();
  }
  return services.screen.resolution();
}

// Expects the configuration table on top. Each entry is a {text, width, height} record, numbered
// from 1 in the order of art::RESOLUTIONS.
void set_resolutions(lua_State* L) {
  lua_createtable(L, static_cast<int>(std::size(art::RESOLUTIONS)), 0);
  int index = 0;
  for (const auto& size : art::RESOLUTIONS) {
    lua_createtable(L, 0, 3);
    set_text(L, "text", size.text);
    set_number(L, "width", size.width);
    set_number(L, "height", size.height);
    // The increment comes before the store, so the first size lands at index 1, as Lua lists
    // expect.
    lua_rawseti(L, -2, ++index);
  }
  lua_setfield(L, -2, "RESOLUTIONS");
}

// Fits the tiers, logs them and leaves the list on the stack.
void push_phone_tiers(lua_State* L, double device_height) {
  auto tiers = settings::phone_tiers();
  // On a device 1080 high the list stays at 540, 720 and 1080 with the last tier far above. On one
  // 1440 high the first three stay and super_hight becomes 1440.
  settings::fit_tiers(tiers, device_height);
  lua_createtable(L, static_cast<int>(tiers.size()), 0);
  int index = 0;
  for (const auto& tier : tiers) {
    lua_createtable(L, 0, 2);
    lua::push(L, tier.name);
    lua_setfield(L, -2, "name");
    set_number(L, "height", tier.height);
    lua_rawseti(L, -2, ++index);
  }
  // The list is still on top here, so it can be encoded at -1; the caller stores it afterwards,
  // which pops it.
  framework::log_line(L, host::Level::info,
                      "current phone resolution settings: " + framework::json::encode(L, -1));
}

void set_pictures(lua_State* L) {
// The macro uses one name twice, as the Lua key and as the constant in art, so the two can't drift
// apart. A new picture needs a constant there and a line here.
#define PICTURE(key) set_text(L, #key, art::key)
  PICTURE(BACKGROUND_IMAGE);
  PICTURE(CLOSE_BUTTON_IMAGE1);
  PICTURE(CLOSE_BUTTON_IMAGE2);
  PICTURE(PAGE_SELECTED_IMAGE);
  PICTURE(PAGE_NO_SELECTED_IMAGE);
  PICTURE(PAGE_SELECTED_BACKGROUND_IMAGE);
  PICTURE(PAGE_SELECTED_WORD1);
  PICTURE(PAGE_NO_SELECTED_WORD1);
  PICTURE(PAGE_SELECTED_WORD2);
  PICTURE(PAGE_NO_SELECTED_WORD2);
  PICTURE(LITTLE_TITLE);
  PICTURE(LITTLE_TITLE_WORD1);
  PICTURE(LITTLE_TITLE_WORD2);
  PICTURE(LITTLE_TITLE_WORD3);
  PICTURE(BUTTON_SELECTED_IMAGE);
  PICTURE(BUTTON_NO_SELECTED_IMAGE);
  PICTURE(PROGRESS_BACKGROUND_IMAGE);
  PICTURE(PROGRESS_IMAGE);
  PICTURE(PROGRESS_SLIDER_IMAGE);
  PICTURE(COMMON_BUTTON_IMAGE);
  PICTURE(COMMON_BUTTON_HOVER_IMAGE);
  PICTURE(RED_DOT_IMAGE);
#undef PICTURE
  // The Size constants are written out as {width, height} tables, the offsets among them still as
  // shares of a side.
  set_size(L, "PAGE_BUTTON_SIZE", art::PAGE_BUTTON_SIZE.width, art::PAGE_BUTTON_SIZE.height);
  set_size(L, "PAGE_BUTTON_OFFSET_PERCENT", art::PAGE_BUTTON_OFFSET_PERCENT.width, art::PAGE_BUTTON_OFFSET_PERCENT.height);
  set_size(L, "BUTTON_SIZE", art::BUTTON_SIZE.width, art::BUTTON_SIZE.height);
  set_size(L, "BUTTON_OFFSET_PERCENT", art::BUTTON_OFFSET_PERCENT.width, art::BUTTON_OFFSET_PERCENT.height);
  set_size(L, "COMMON_BUTTON_SIZE", art::COMMON_BUTTON_SIZE.width, art::COMMON_BUTTON_SIZE.height);
  set_size(L, "COMMON_BUTTON_OFFSET", art::COMMON_BUTTON_OFFSET.width, art::COMMON_BUTTON_OFFSET.height);
}

// The keys are spelled out by hand, and scripts must use them exactly as they stand: WROD for 1 to
// 5 and WORD from 6 to 9.
void set_words(lua_State* L) {
  set_word(L, "ITEM_WROD1", art::ITEM_WROD1);
  set_word(L, "ITEM_WROD2", art::ITEM_WROD2);
  set_word(L, "ITEM_WROD3", art::ITEM_WROD3);
  set_word(L, "ITEM_WROD4", art::ITEM_WROD4);
  set_word(L, "ITEM_WROD5", art::ITEM_WROD5);
  set_word(L, "ITEM_WORD6", art::ITEM_WORD6);
  set_word(L, "ITEM_WORD7", art::ITEM_WORD7);
  set_word(L, "ITEM_WORD8", art::ITEM_WORD8);
  set_word(L, "ITEM_WORD9", art::ITEM_WORD9);
}

}  // namespace

int open_settings_config(lua_State* L) {
  const host::Resolution device = device_size(L);
  // The 48 is a size hint for the allocation, not a limit; the calls below write 40 keys.
  lua_createtable(L, 0, 48);
  set_size(L, "SRC_RESOLUTION", device.width, device.height);
  set_resolutions(L);
  // Pushes the list above the configuration table, and the next line stores it there and pops it.
  push_phone_tiers(L, device.height);
  lua_setfield(L, -2, "RESOLUTIONS_PHONE");
  set_pictures(L);
  set_words(L);
  return 1;
}

}  // namespace startup
