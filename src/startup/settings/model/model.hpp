// What the settings module's files share: the state's settings model (the
// record with its defaults behind, the dialog's bind interface, the tiers
// and the device as the configuration gave them), and the host calls with
// the substitutes of the window calls a host may lack.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/screen.hpp"
#include "lua/anchors.hpp"
#include "lua/api.hpp"

namespace startup::settings {

inline constexpr int kHighFrame = 60;  // HIGHT_FRAME
inline constexpr int kLowFrame = 30;   // LOW_FRAME
inline constexpr double kBangsMaxPercent = 0.2;
inline constexpr const char* kMusicClass = "BackgroundMusic";
inline constexpr const char* kEffectClass = "Effect";
inline constexpr const char* kFile = "User/setting.json";

struct PhoneTier {
  std::string name;
  double height = 0;
};

struct Model {
  lua::Anchors anchors;
  int record = 0;
  int bind = 0;
  host::Resolution device;
  std::vector<PhoneTier> tiers;
  bool broadcasts_registered = false;
};

Model& model(lua_State* L);

// The record's value under `key` (its own, else the default).
bool flag(lua_State* L, const char* key);
double number(lua_State* L, const char* key);
// Pushes the record's value under `key`.
void push_value(lua_State* L, const char* key);
// Stores the value on top (popped) as the record's own `key`.
void store(lua_State* L, const char* key);
void store_flag(lua_State* L, const char* key, bool on);
void store_number(lua_State* L, const char* key, double value);

// Writes the value on top (popped) under the dialog's bind `key`.
void show(lua_State* L, const char* key);
void show_flag(lua_State* L, const char* key, bool on);
void show_number(lua_State* L, const char* key, double value);
void show_text(lua_State* L, const char* key, const char* text);
// The option button's picture: chosen or not.
void mark(lua_State* L, const char* key, bool chosen);
// Pushes the bind's last value under `key`.
void push_shown(lua_State* L, const char* key);

// Broadcasts the name and the `count` values on top (popped) to every state.
void broadcast(lua_State* L, const char* name, int count);

// The host calls. The desktop size, raising and placing the window log
// "二进制不匹配，找不到接口"<name>"" and do nothing where the host lacks them.
std::optional<host::Resolution> desktop_size(lua_State* L);
void raise_window(lua_State* L);
void place_window(lua_State* L, int x, int y);
bool host_fullscreen(lua_State* L);
void set_screen_size(lua_State* L, int width, int height, bool fullscreen);
void set_volume(lua_State* L, const char* sound_class, double volume);
void set_frame_cap(lua_State* L, int frames);
void set_particle_level(lua_State* L, int level);

// Stores the option handlers in the bind interface at `bind`, and
// registers the broadcast handler "初始化游戏设置".
void store_handlers(lua_State* L, int bind);
void register_broadcasts(lua_State* L);

}  // namespace startup::settings
