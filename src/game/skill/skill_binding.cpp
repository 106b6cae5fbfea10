#include "game/skill/skill_binding.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/base_table.hpp"
#include "framework/event/event_binding.hpp"
#include "framework/game/facade.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "framework/support/records.hpp"
#include "framework/timer/timer_binding.hpp"
#include "game/lni_loader/lni_loader_binding.hpp"
#include "game/player/player_binding.hpp"
#include "game/support/object_events.hpp"
#include "game/table/table_binding.hpp"
#include "game/unit/unit_binding.hpp"
#include "host/name_hash.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace game {

namespace {

// The stack slots a callback may use at most, its calls out included.
constexpr int kStackRoom = 48;

const char kClass[] = "skill";
const char kSkillMapKey = 0;    // skill id -> skill, until removed
const char kRemovedMapKey = 0;  // skill id -> removed skill, weak values
const char kDataKey = 0;        // `skill` of base: name -> per-level data
const char kNamesKey = 0;       // name hash -> skill name
const char kMethodsKey = 0;     // the methods copied into every skill
const char kInfoKey = 0;

// The synchronised attributes by host number.
constexpr std::pair<int, const char*> kKeyMap[] = {
    {2, "cost"},           {4, "target_type"},       {5, "area_type"},
    {6, "cast_type"},      {7, "affect_type"},       {8, "need_cast_in_range"},
    {9, "distance"},       {10, "cool"},             {11, "charge_cool"},
    {12, "_disable"},      {13, "_auto"},            {14, "_requirement"},
    {15, "range"},         {16, "fan_degree"},       {17, "rectangle_width"},
    {18, "_stack"},        {19, "show_stack"},       {20, "_slot_id"},
    {21, "_level"},        {22, "cooldown_mode"},    {23, "charge_max_stack"},
};

constexpr const char* kSlotTypeNames[] = {"英雄", "物品", "通用", "隐藏", "攻击"};
constexpr lua_Integer kSlotMax = 1000;

const char* attribute_name(lua_Integer number) {
  for (const auto& [key, name] : kKeyMap) {
    if (key == number) return name;
  }
  return nullptr;
}

bool is_attribute_name(std::string_view name) {
  for (const auto& entry : kKeyMap) {
    if (entry.second == name) return true;
  }
  return false;
}

host::GameObjects* objects(lua_State* L) { return host::ScriptState::of(L).services().objects; }

void push_skill_map(lua_State* L) { framework::push_kept_table(L, &kSkillMapKey, nullptr); }
void push_removed_map(lua_State* L) { framework::push_kept_table(L, &kRemovedMapKey, "v"); }

std::optional<lua_Integer> whole_at(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TNUMBER) return std::nullopt;
  int whole = 0;
  const lua_Integer value = lua_tointegerx(L, index, &whole);
  if (!whole) return std::nullopt;
  return value;
}

lua_Integer id_of(lua_State* L, int skill) {
  luaL_checktype(L, skill, LUA_TTABLE);
  lua_pushliteral(L, "_id");
  lua_rawget(L, skill);
  const auto id = whole_at(L, -1);
  lua_pop(L, 1);
  if (!id) luaL_error(L, "skill without a host id");
  return *id;
}

// The number a skill reads for `field` (0 for anything but a number).
double number_of(lua_State* L, int skill, const char* field) {
  lua_getfield(L, skill, field);
  const double value = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0;
  lua_pop(L, 1);
  return value;
}

// The slot id a skill reads, floored, 0 for what is not a finite number.
lua_Integer slot_id_of(lua_State* L, int skill) {
  const double slot = number_of(L, skill, "_slot_id");
  if (!std::isfinite(slot) || std::fabs(slot) > 9e15) return 0;
  return static_cast<lua_Integer>(std::floor(slot));
}

lua_Integer floor_div(lua_Integer a, lua_Integer b) {
  lua_Integer q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// The slot type name of the skill, or null.
const char* type_of(lua_State* L, int skill) {
  const lua_Integer type = floor_div(slot_id_of(L, skill), kSlotMax);
  return type >= 0 && type <= 4 ? kSlotTypeNames[type] : nullptr;
}

lua_Integer index_of(lua_State* L, int skill) {
  const lua_Integer slot = slot_id_of(L, skill);
  return slot - floor_div(slot, kSlotMax) * kSlotMax;
}

// ---- names and per-level data ------------------------------------------------

// Pushes the reverse map of the name hashes of the skill data table, made
// on first use. Of two names with one hash the first in byte order wins.
void push_names(lua_State* L) {
  if (framework::push_kept(L, &kNamesKey)) return;
  std::vector<std::string> names;
  if (push_data_table(L, "skill") && lua_istable(L, -1)) {
    const int table = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
      lua_pop(L, 1);
      if (lua_type(L, -1) == LUA_TSTRING) names.emplace_back(lua::to_view(L, -1));
    }
    lua_pop(L, 1);
  } else {
    lua_pop(L, 1);
  }
  std::sort(names.begin(), names.end());
  lua_newtable(L);
  for (const auto& name : names) {
    lua_pushinteger(L, static_cast<lua_Integer>(host::name_hash(name)));
    if (lua_rawget(L, -2) == LUA_TNIL) {
      lua_pushinteger(L, static_cast<lua_Integer>(host::name_hash(name)));
      lua::push(L, name);
      lua_rawset(L, -4);
    }
    lua_pop(L, 1);
  }
  framework::keep(L, &kNamesKey);
}

// Pushes the name of the hash at `hash`, or nil.
void push_name_of_hash(lua_State* L, int hash) {
  hash = lua_absindex(L, hash);
  if (lua_type(L, hash) != LUA_TNUMBER) {
    lua_pushnil(L);
    return;
  }
  push_names(L);
  lua_pushvalue(L, hash);
  lua_rawget(L, -2);
  lua_remove(L, -2);
}

int get_skill_name_by_hash(lua_State* L) {
  lua_settop(L, 1);
  push_name_of_hash(L, 1);
  return 1;
}

// __index of `skill` of base: (table, name) -> the per-level data.
int data_index(lua_State* L) {
  lua_settop(L, 2);
  push_skill_data(L, 2);
  return 1;
}

void push_data(lua_State* L) {
  if (framework::push_kept(L, &kDataKey)) return;
  lua_newtable(L);
  lua_pushcfunction(L, lua::fn<get_skill_name_by_hash>);
  lua_setfield(L, -2, "get_skill_name_by_hash");
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, lua::fn<data_index>);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  framework::keep(L, &kDataKey);
}

// ---- the field lookup -------------------------------------------------------

// __index (skill, key): the data's value at the skill's level, else 0 for
// an attribute name, else nothing.
int skill_index(lua_State* L) {
  lua_settop(L, 2);
  lua_pushliteral(L, "_data");
  if (lua_rawget(L, 1) == LUA_TTABLE) {
    const int data = 3;
    lua_pushvalue(L, 2);
    if (lua_rawget(L, data) != LUA_TNIL) {
      const int value = 4;
      if (!lua_istable(L, value) || lua_rawlen(L, value) < 1) return 1;
      lua_pushliteral(L, "_level");
      lua_rawget(L, 1);
      double level = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 1;
      double max = 1;
      if (lua_getfield(L, data, "max_level") == LUA_TTABLE) {
        lua_rawgeti(L, -1, 1);
        if (lua_type(L, -1) == LUA_TNUMBER) max = lua_tonumber(L, -1);
      }
      if (!(max >= 1) || max > 1e9) max = 1;
      if (!(level >= 1)) level = 1;
      if (level > max) level = max;
      lua_rawgeti(L, value, static_cast<lua_Integer>(std::floor(level)));
      return 1;
    }
  }
  if (lua_type(L, 2) == LUA_TSTRING && is_attribute_name(lua::to_view(L, 2))) {
    lua_pushinteger(L, 0);
    return 1;
  }
  return 0;
}

int skill_tostring(lua_State* L) {
  const lua_Integer id = id_of(L, 1);
  std::string text = "{skill|";
  lua_pushliteral(L, "_name");
  lua_rawget(L, 1);
  text += lua::to_text(L, -1) + "-" + std::to_string(id) + "|";
  const char* type = type_of(L, 1);
  text += std::string(type ? type : "nil") + "-" + std::to_string(index_of(L, 1)) + "} <- ";
  lua_pushliteral(L, "_owner");
  text += lua_rawget(L, 1) == LUA_TNIL ? std::string("{未知}") : lua::to_text(L, -1);
  lua::push(L, text);
  return 1;
}

// ---- methods ----------------------------------------------------------------

void raise_on_skill(lua_State* L, int skill, const char* name, int nargs) {
  raise_on(L, false, skill, name, nargs);
}

// Whether the skill is not removed and its owner is the local player's hero.
bool can_request(lua_State* L, int skill) {
  skill = lua_absindex(L, skill);
  const int top = lua_gettop(L);
  push_skill_map(L);
  lua_rawgeti(L, -1, id_of(L, skill));
  const bool held = lua_rawequal(L, -1, skill);
  lua_settop(L, top);
  if (!held) return false;
  push_local_player(L);
  bool hero = false;
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "_hero");
    lua_pushliteral(L, "_owner");
    lua_rawget(L, skill);
    hero = !lua_isnil(L, -1) && lua_rawequal(L, -1, -2);
  }
  lua_settop(L, top);
  return hero;
}

int skill_get_name(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushliteral(L, "_name");
  if (lua_rawget(L, 1) == LUA_TNIL) {
    lua_pop(L, 1);
    lua_pushliteral(L, "");
  }
  return 1;
}

template <const char* Field>
int skill_field(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_getfield(L, 1, Field);
  return 1;
}
constexpr char kOwner[] = "_owner";
constexpr char kStack[] = "_stack";
constexpr char kLevel[] = "_level";

int skill_get_tip(lua_State* L) {
  const lua_Integer id = id_of(L, 1);
  lua_getfield(L, 1, "_hash");
  const lua_Integer hash = whole_at(L, -1).value_or(0);
  lua_getfield(L, 1, "_level");
  const lua_Integer level = whole_at(L, -1).value_or(0);
  auto* host = objects(L);
  const host::SkillTexts texts = host ? host->skill_texts(id, hash, level) : host::SkillTexts{};
  lua::push(L, texts.tip);
  lua::push(L, texts.short_text);
  lua::push(L, texts.upgrade);
  return 3;
}

int skill_get_slot_id(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushinteger(L, index_of(L, 1));
  return 1;
}

int skill_is_enable(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_getfield(L, 1, "_disable");
  lua_pushboolean(L, !(lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) == 1));
  return 1;
}

int skill_get_type(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const char* type = type_of(L, 1);
  if (!type) return 0;
  lua_pushstring(L, type);
  return 1;
}

bool upgradable(lua_State* L, int skill) {
  lua_getfield(L, skill, "_requirement");
  const bool yes = lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) == 0;
  lua_pop(L, 1);
  return yes;
}

int skill_can_upgrade(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushboolean(L, upgradable(L, 1));
  return 1;
}

int skill_event(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 3);
  return framework::events::event_register(L);
}

// The remaining time of the timing whose end is `tick`, and its length.
std::pair<double, double> timing(lua_State* L, const char* tick, const char* total) {
  lua_pushstring(L, tick);
  const bool running = lua_rawget(L, 1) == LUA_TNUMBER;
  const double end = running ? lua_tonumber(L, -1) : 0;
  lua_pop(L, 1);
  if (!running) return {0, 0};
  const double remaining = end - static_cast<double>(framework::timers::now(L));
  lua_pushstring(L, total);
  lua_rawget(L, 1);
  const double whole = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0;
  lua_pop(L, 1);
  return {remaining > 0 ? remaining : 0, whole};
}

int skill_get_cd(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const auto [remaining, whole] = timing(L, "_cd_tick", "_total_cd");
  if (remaining == 0) {
    lua_pushinteger(L, 0);
    lua_pushinteger(L, 1);
    return 2;
  }
  lua_pushnumber(L, remaining / 1000);
  lua_pushnumber(L, whole / 1000);
  return 2;
}

int skill_get_charge_cd(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const auto [remaining, whole] = timing(L, "_charge_cd_tick", "_total_charge_cd");
  if (remaining == 0) {
    lua_pushinteger(L, 0);
    lua_pushinteger(L, 0);
    return 2;
  }
  lua_pushnumber(L, remaining / 1000);
  lua_pushnumber(L, whole / 1000);
  return 2;
}

int skill_cast(lua_State* L) {
  const lua_Integer id = id_of(L, 1);
  const bool ok = can_request(L, 1);
  if (ok) {
    if (auto* host = objects(L)) host->cast_skill(id, lua_toboolean(L, 2));
  }
  lua_pushboolean(L, ok);
  return 1;
}

int skill_client_channel_finish(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_createtable(L, 0, 1);
  skill_get_name(L);
  lua_setfield(L, -2, "name");
  framework::game::send_to_map_server(L, "client_channel_finish", lua_gettop(L));
  return 0;
}

int skill_show_range(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 3);
  const bool ok = can_request(L, 1);
  if (ok) {
    if (auto* host = objects(L)) {
      const lua_Integer slot = slot_id_of(L, 1);
      if (lua_type(L, 3) == LUA_TSTRING) host->show_skill_range(slot, lua::to_view(L, 3));
      else host->show_skill_range(slot, std::nullopt);
    }
  }
  lua_pushboolean(L, ok);
  return 1;
}

int skill_hide_range(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const bool ok = can_request(L, 1);
  if (ok) {
    if (auto* host = objects(L)) host->hide_skill_range(slot_id_of(L, 1));
  }
  lua_pushboolean(L, ok);
  return 1;
}

// move(index within the item slots)
int skill_move(lua_State* L) {
  const lua_Integer id = id_of(L, 1);
  const lua_Integer index = luaL_checkinteger(L, 2);
  luaL_argcheck(L, index >= 0 && index < kSlotMax, 2, "an item slot index from 0 to 999");
  const char* type = type_of(L, 1);
  const bool ok = can_request(L, 1) && type && std::string_view(type) == "物品" &&
                  index != index_of(L, 1);
  if (ok) {
    if (auto* host = objects(L)) host->move_item(id, kSlotMax + index);
  }
  lua_pushboolean(L, ok);
  return 1;
}

int skill_upgrade(lua_State* L) {
  const lua_Integer id = id_of(L, 1);
  const bool ok = can_request(L, 1) && upgradable(L, 1);
  if (ok) {
    if (auto* host = objects(L)) host->upgrade_skill(id);
  }
  lua_pushboolean(L, ok);
  return 1;
}

// hotkey(smart): the key bound to the skill's slot, or "".
int skill_hotkey(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const bool smart = lua_toboolean(L, 2);
  const char* type = type_of(L, 1);
  const lua_Integer index = index_of(L, 1);
  const char* list = nullptr;
  lua_Integer entry = 0;
  const std::string_view name = type ? type : "";
  if (name == "英雄" && index >= 0 && index <= 7) {
    list = smart ? "spell_quick_cast" : "spell_cast";
    entry = index + 1;
  } else if (name == "通用" && index >= 0 && index <= 2) {
    list = smart ? "spell_quick_cast" : "spell_cast";
    entry = index + 9;
  } else if (name == "物品" && index >= 0 && index <= 5) {
    // One entry per item slot in both item lists.
    list = smart ? "item_quick_cast" : "item_cast";
    entry = index + 1;
  }
  if (list) {
    framework::push_game_facade(L);
    framework::call_method(L, -1, "hotkey", 0, 1);
    if (lua_istable(L, -1) && lua_getfield(L, -1, list) == LUA_TTABLE &&
        lua_rawgeti(L, -1, entry) == LUA_TSTRING) {
      return 1;
    }
  }
  lua_pushliteral(L, "");
  return 1;
}

const luaL_Reg kMethods[] = {
    {"get_name", lua::fn<skill_get_name>},
    {"get_owner", lua::fn<skill_field<kOwner>>},
    {"get_tip", lua::fn<skill_get_tip>},
    {"get_stack", lua::fn<skill_field<kStack>>},
    {"get_level", lua::fn<skill_field<kLevel>>},
    {"get_slot_id", lua::fn<skill_get_slot_id>},
    {"is_enable", lua::fn<skill_is_enable>},
    {"get_type", lua::fn<skill_get_type>},
    {"can_upgrade", lua::fn<skill_can_upgrade>},
    {"event_notify", lua::fn<notify_on_object>},
    {"event", lua::fn<skill_event>},
    {"get_cd", lua::fn<skill_get_cd>},
    {"get_charge_cd", lua::fn<skill_get_charge_cd>},
    {"cast", lua::fn<skill_cast>},
    {"client_channel_finish", lua::fn<skill_client_channel_finish>},
    {"show_range", lua::fn<skill_show_range>},
    {"hide_range", lua::fn<skill_hide_range>},
    {"move", lua::fn<skill_move>},
    {"upgrade", lua::fn<skill_upgrade>},
    {"hotkey", lua::fn<skill_hotkey>},
    {nullptr, nullptr},
};

const luaL_Reg kBehaviour[] = {
    {"__index", lua::fn<skill_index>},
    {"__tostring", lua::fn<skill_tostring>},
    {nullptr, nullptr},
};

void push_behaviour(lua_State* L) {
  if (!framework::push_kept_metatable(L, kClass)) return;
  luaL_setfuncs(L, kBehaviour, 0);
}

void push_methods(lua_State* L) {
  if (framework::push_kept(L, &kMethodsKey)) return;
  lua_newtable(L);
  luaL_setfuncs(L, kMethods, 0);
  framework::keep(L, &kMethodsKey);
}

// ---- zu_skill ---------------------------------------------------------------

// Pushes the skill of the id at `id` as zu_skill gives it (nil for none):
// with the hash at `hash` and the owner at `owner` (0: not given).
void push_skill(lua_State* L, int id, int hash, int owner) {
  const int top = lua_gettop(L);
  const auto skill_id = whole_at(L, id);
  if (!skill_id || *skill_id == 0) {
    lua_pushnil(L);
    return;
  }
  push_skill_map(L);
  if (lua_rawgeti(L, -1, *skill_id) != LUA_TNIL) {
    lua_replace(L, top + 1);
    lua_settop(L, top + 1);
    return;
  }
  lua_settop(L, top);
  if (hash == 0 || owner == 0 || lua_isnil(L, hash) || lua_isnil(L, owner)) {
    framework::log_line(L, host::Level::error, "技能信息不全：\t" + std::to_string(*skill_id));
    lua_pushnil(L);
    return;
  }
  push_removed_map(L);
  if (lua_rawgeti(L, -1, *skill_id) != LUA_TNIL) {
    framework::log_line(L, host::Level::error, "访问已被移除的技能：\t" + lua::to_text(L, -1));
    lua_replace(L, top + 1);
    lua_settop(L, top + 1);
    return;
  }
  lua_settop(L, top);
  lua_createtable(L, 0, 28);
  const int skill = top + 1;
  lua_pushliteral(L, "skill");
  lua_setfield(L, skill, "type");
  lua_pushinteger(L, *skill_id);
  lua_setfield(L, skill, "_id");
  lua_pushvalue(L, hash);
  lua_setfield(L, skill, "_hash");
  lua_pushvalue(L, owner);
  lua_setfield(L, skill, "_owner");
  push_name_of_hash(L, hash);
  const int name = top + 2;
  lua_pushvalue(L, name);
  lua_setfield(L, skill, "_name");
  push_skill_data(L, name);
  lua_setfield(L, skill, "_data");
  lua_pushinteger(L, 0);
  lua_setfield(L, skill, "_level");
  push_methods(L);
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, skill);
  }
  lua_settop(L, name);
  push_behaviour(L);
  lua_setmetatable(L, skill);
  if (lua_istable(L, owner)) {
    lua_pushliteral(L, "skill");
    if (lua_rawget(L, owner) == LUA_TTABLE) {
      lua_pushvalue(L, skill);
      lua_pushinteger(L, *skill_id);
      lua_rawset(L, -3);
    }
  }
  push_skill_map(L);
  lua_pushvalue(L, skill);
  lua_rawseti(L, -2, *skill_id);
  lua_settop(L, skill);
}

int zu_skill(lua_State* L) {
  luaL_checkstack(L, kStackRoom, "game object callback");
  lua_settop(L, 3);
  if (lua_isnil(L, 1)) return 0;
  push_skill(L, 1, 2, 3);
  return 1;
}

// ---- host callbacks -----------------------------------------------------------

// Whether `skill_map` holds the skill at `skill` under its id.
bool is_held(lua_State* L, int skill) {
  push_skill_map(L);
  lua_rawgeti(L, -1, id_of(L, skill));
  const bool held = lua_rawequal(L, -1, skill);
  lua_pop(L, 2);
  return held;
}

// The events of a known skill's changed attribute, noted for after the batch.
void note_change(lua_State* L, int notes, int skill, int name, int value) {
  const std::string_view field = lua::to_view(L, name);
  const char* event = nullptr;
  int nargs = 0;
  if (field == "_auto") return;
  if (field == "_level") event = "技能-等级变化", nargs = 1;
  else if (field == "_stack") event = "技能-层数变化", nargs = 1;
  else if (field == "_slot_id") event = "技能-槽位变化";
  else if (field == "_disable") event = "技能-可用状态变化";
  else if (field == "_requirement") event = "技能-学习状态变化";
  else event = "技能-属性变化", nargs = 2;
  lua_createtable(L, 4, 0);
  lua_pushvalue(L, skill);
  lua_rawseti(L, -2, 1);
  lua_pushstring(L, event);
  lua_rawseti(L, -2, 2);
  if (nargs == 2) {
    lua_pushvalue(L, name);
    lua_rawseti(L, -2, 3);
    lua_pushvalue(L, value);
    lua_rawseti(L, -2, 4);
  } else if (nargs == 1) {
    lua_pushvalue(L, value);
    lua_rawseti(L, -2, 3);
  }
  lua_rawseti(L, notes, static_cast<lua_Integer>(lua_rawlen(L, notes)) + 1);
}

// Stores the attributes of the record at `record` on the skill at `skill`,
// in ascending number order; notes the change events when `notes` is not 0.
void store_attributes(lua_State* L, int skill, int record, int notes) {
  const int top = lua_gettop(L);
  std::vector<lua_Integer> numbers;
  lua_pushnil(L);
  while (lua_next(L, record) != 0) {
    lua_pop(L, 1);
    if (const auto number = whole_at(L, -1); number && attribute_name(*number)) {
      numbers.push_back(*number);
    }
  }
  std::sort(numbers.begin(), numbers.end());
  for (const lua_Integer number : numbers) {
    lua_settop(L, top);
    lua_pushstring(L, attribute_name(number));
    const int name = top + 1;
    lua_rawgeti(L, record, number);
    const int value = top + 2;
    lua_getfield(L, skill, lua_tostring(L, name));
    if (lua_rawequal(L, -1, value)) continue;
    lua_pushvalue(L, name);
    lua_pushvalue(L, value);
    lua_rawset(L, skill);
    if (notes != 0) note_change(L, notes, skill, name, value);
  }
  lua_settop(L, top);
}

int on_spell_attributes_changed(lua_State* L) {
  luaL_checkstack(L, kStackRoom, "game object callback");
  lua_settop(L, 1);
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_newtable(L);  // the skill ids, taken first
  const int ids = 2;
  lua_newtable(L);  // the change events noted
  const int notes = 3;
  lua_Integer count = 0;
  lua_pushnil(L);
  while (lua_next(L, 1) != 0) {
    lua_pop(L, 1);
    lua_pushvalue(L, -1);
    lua_rawseti(L, ids, ++count);
  }
  for (lua_Integer i = 1; i <= count; ++i) {
    lua_settop(L, notes);
    lua_rawgeti(L, ids, i);
    const int id = notes + 1;
    lua_pushvalue(L, id);
    if (lua_rawget(L, 1) != LUA_TTABLE) continue;
    const int record = notes + 2;
    push_skill_map(L);
    lua_pushvalue(L, id);
    const bool is_new = lua_rawget(L, -2) == LUA_TNIL;
    lua_settop(L, record);
    lua_getfield(L, record, "unit_id");
    const auto unit_id = whole_at(L, -1);
    if (unit_id) push_unit(L, *unit_id);
    else lua_pushnil(L);
    const int unit = record + 2;
    lua_getfield(L, record, "spell_id");
    const int hash = record + 3;
    push_skill(L, id, hash, unit);
    const int skill = record + 4;
    if (lua_isnil(L, skill)) continue;
    if (!is_new) {
      store_attributes(L, skill, record, notes);
      continue;
    }
    store_attributes(L, skill, record, 0);
    // A removed skill still held stays removed: nothing is raised for it.
    if (!is_held(L, skill)) continue;
    lua_pushvalue(L, unit);
    lua_pushvalue(L, skill);
    raise_on(L, true, unit, "技能-获得", 2);
    lua_pushliteral(L, "_name");
    lua_rawget(L, skill);
    framework::log_line(L, host::Level::info,
                        std::to_string(*unit_id) + " 获得技能 " +
                            std::string(lua_isnil(L, -1) ? "" : lua::to_view(L, -1)) + " ");
  }
  const lua_Integer noted = static_cast<lua_Integer>(lua_rawlen(L, notes));
  for (lua_Integer i = 1; i <= noted; ++i) {
    lua_settop(L, notes);
    lua_rawgeti(L, notes, i);
    const int entry = notes + 1;
    const int length = static_cast<int>(lua_rawlen(L, entry));
    lua_rawgeti(L, entry, 1);
    const int skill = entry + 1;
    lua_rawgeti(L, entry, 2);
    const std::string event(lua::to_view(L, -1));
    lua_pop(L, 1);
    lua_pushvalue(L, skill);
    for (int v = 3; v <= length; ++v) lua_rawgeti(L, entry, v);
    raise_on_skill(L, skill, event.c_str(), length - 1);
  }
  return 0;
}

// on_remove_spell(unit id -> (skill id -> name hash))
int on_remove_spell(lua_State* L) {
  luaL_checkstack(L, kStackRoom, "game object callback");
  lua_settop(L, 1);
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_newtable(L);  // pairs of unit id and skill id, taken first
  const int pairs = 2;
  lua_Integer count = 0;
  lua_pushnil(L);
  while (lua_next(L, 1) != 0) {
    if (lua_istable(L, -1)) {
      lua_pushnil(L);
      while (lua_next(L, -2) != 0) {
        lua_pop(L, 1);
        lua_pushvalue(L, -3);
        lua_rawseti(L, pairs, ++count);
        lua_pushvalue(L, -1);
        lua_rawseti(L, pairs, ++count);
      }
    }
    lua_pop(L, 1);
  }
  for (lua_Integer i = 1; i + 1 <= count; i += 2) {
    lua_settop(L, pairs);
    lua_rawgeti(L, pairs, i);
    const int unit_key = pairs + 1;
    lua_rawgeti(L, pairs, i + 1);
    const int id = pairs + 2;
    lua_pushvalue(L, unit_key);
    lua_rawget(L, 1);
    lua_pushvalue(L, id);
    lua_rawget(L, -2);
    const int hash = pairs + 4;
    const auto unit_id = whole_at(L, unit_key);
    if (unit_id) push_unit(L, *unit_id);
    else lua_pushnil(L);
    const int unit = pairs + 5;
    push_skill(L, id, hash, unit);
    const int skill = pairs + 6;
    // Removing a removed skill does nothing (zu_skill has logged it).
    if (lua_isnil(L, skill) || !is_held(L, skill)) continue;
    const lua_Integer skill_id = id_of(L, skill);
    lua_pushliteral(L, "_owner");
    lua_rawget(L, skill);
    const int owner = skill + 1;
    if (lua_istable(L, owner)) {
      lua_pushliteral(L, "skill");
      if (lua_rawget(L, owner) == LUA_TTABLE) {
        lua_pushvalue(L, skill);
        lua_pushnil(L);
        lua_rawset(L, -3);
      }
      lua_pop(L, 1);
    }
    push_skill_map(L);
    lua_pushnil(L);
    lua_rawseti(L, -2, skill_id);
    push_removed_map(L);
    lua_pushvalue(L, skill);
    lua_rawseti(L, -2, skill_id);
    lua_settop(L, owner);
    if (!lua_istable(L, owner)) continue;
    lua_pushvalue(L, owner);
    lua_pushvalue(L, skill);
    raise_on(L, true, owner, "技能-失去", 2);
  }
  return 0;
}

// Pushes the skill of the id at 1 from `skill_map` (logging when absent).
bool push_known_skill(lua_State* L) {
  push_skill(L, 1, 0, 0);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  return true;
}

// on_spell_cd_changed(id, remaining, whole, kind)
int on_spell_cd_changed(lua_State* L) {
  luaL_checkstack(L, kStackRoom, "game object callback");
  lua_settop(L, 4);
  const double remaining = luaL_checknumber(L, 2);
  const double whole = luaL_checknumber(L, 3);
  const lua_Integer kind = luaL_checkinteger(L, 4);
  if (!push_known_skill(L)) return 0;
  const int skill = 5;
  const char* tick = kind == 0 ? "_cd_tick" : kind == 1 ? "_charge_cd_tick" : nullptr;
  if (!tick) return 0;
  lua_pushstring(L, tick);
  const bool idle = lua_rawget(L, skill) == LUA_TNIL;
  lua_pop(L, 1);
  lua_pushnumber(L, remaining + static_cast<double>(framework::timers::now(L)));
  lua_setfield(L, skill, tick);
  lua_pushvalue(L, 3);
  lua_setfield(L, skill, kind == 0 ? "_total_cd" : "_total_charge_cd");
  if (!idle) return 0;
  lua_pushvalue(L, skill);
  lua::push_number(L, remaining);
  lua::push_number(L, whole);
  raise_on_skill(L, skill, kind == 0 ? "技能-冷却激活" : "技能-充能激活", 3);
  return 0;
}

// on_spell_cd_finished(id, kind)
int on_spell_cd_finished(lua_State* L) {
  luaL_checkstack(L, kStackRoom, "game object callback");
  lua_settop(L, 2);
  const lua_Integer kind = luaL_checkinteger(L, 2);
  if (!push_known_skill(L)) return 0;
  const int skill = 3;
  const char* tick = kind == 0 ? "_cd_tick" : kind == 1 ? "_charge_cd_tick" : nullptr;
  if (!tick) return 0;
  lua_pushstring(L, tick);
  if (lua_rawget(L, skill) == LUA_TNIL) return 0;
  lua_pushnil(L);
  lua_setfield(L, skill, tick);
  lua_pushvalue(L, skill);
  raise_on_skill(L, skill, kind == 0 ? "技能-冷却完成" : "技能-充能完成", 1);
  return 0;
}

// The casting callbacks: (unit id, name hash[, time, total]).
template <const char* Event, bool Times>
int on_cast(lua_State* L) {
  lua_settop(L, 4);
  const auto unit_id = whole_at(L, 1);
  if (!unit_id || *unit_id == 0) return 0;
  push_unit(L, *unit_id);
  const int unit = 5;
  lua_pushvalue(L, unit);
  push_name_of_hash(L, 2);
  if (Times) {
    lua_pushvalue(L, 3);
    lua_pushvalue(L, 4);
  }
  raise_on(L, true, unit, Event, Times ? 4 : 2);
  return 0;
}
constexpr char kCastStart[] = "单位-施法开始";
constexpr char kCastChannel[] = "单位-施法引导";
constexpr char kCastShot[] = "单位-施法出手";
constexpr char kCastStop[] = "单位-施法停止";

const luaL_Reg kCallbacks[] = {
    {"on_spell_attributes_changed", lua::fn<on_spell_attributes_changed>},
    {"on_remove_spell", lua::fn<on_remove_spell>},
    {"on_spell_cd_changed", lua::fn<on_spell_cd_changed>},
    {"on_spell_cd_finished", lua::fn<on_spell_cd_finished>},
    {"on_spell_cast_start_ex", lua::fn<on_cast<kCastStart, true>>},
    {"on_spell_cast_notify_ex", lua::fn<on_cast<kCastChannel, true>>},
    {"on_spell_cast_end_ex", lua::fn<on_cast<kCastShot, true>>},
    {"on_spell_cast_break_ex", lua::fn<on_cast<kCastStop, false>>},
    {nullptr, nullptr},
};

int skill_info(lua_State* L) {
  if (framework::push_kept(L, &kInfoKey)) return 1;
  lua_createtable(L, 0, 1);
  push_skill_map(L);
  lua_setfield(L, -2, "skill_map");
  framework::keep(L, &kInfoKey);
  return 1;
}

}  // namespace

void push_skill_name_of_hash(lua_State* L, int hash) { push_name_of_hash(L, hash); }

void push_skill_data(lua_State* L, int name) {
  name = lua_absindex(L, name);
  push_data(L);
  const int data = lua_gettop(L);
  if (lua_type(L, name) == LUA_TSTRING) {
    lua_pushvalue(L, name);
    if (lua_rawget(L, data) == LUA_TTABLE) {
      lua_remove(L, data);
      return;
    }
    lua_pop(L, 1);
  }
  lua_pushcfunction(L, lua::fn<lni_loader::normalize>);
  const int normalize = lua_gettop(L);
  bool found = false;
  if (lua_type(L, name) == LUA_TSTRING && push_data_table(L, "skill") && lua_istable(L, -1)) {
    lua_pushvalue(L, name);
    lua_gettable(L, -2);
    found = lua_istable(L, -1);
    if (found) lua_replace(L, normalize + 1);
  }
  lua_settop(L, normalize + (found ? 1 : 0));
  if (!found) lua_newtable(L);
  lua_call(L, 1, 1);
  if (lua_type(L, name) == LUA_TSTRING) {
    lua_pushvalue(L, name);
    lua_pushvalue(L, -2);
    lua_rawset(L, data);
  }
  lua_remove(L, data);
}

int open_skill(lua_State* L) {
  push_skill_map(L);
  push_removed_map(L);
  lua_pop(L, 2);
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushliteral(L, "zu_skill");
  lua_pushcfunction(L, lua::fn<zu_skill>);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  push_data(L);
  framework::set_base_member(L, "skill");
  lua_pop(L, 1);
  lua_pushcfunction(L, lua::fn<skill_info>);
  framework::set_base_member(L, "skill_info");
  lua_pop(L, 1);
  framework::set_game_callbacks(L, kCallbacks);
  push_behaviour(L);
  return 1;
}

}  // namespace game
