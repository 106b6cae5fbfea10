#include "game/table/table_binding.hpp"

#include "game/skill/skill_binding.hpp"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "framework/base_table.hpp"
#include "framework/support/kept.hpp"
#include "framework/support/logging.hpp"
#include "game/lni/lni_binding.hpp"
#include "game/lni/lni_text.hpp"
#include "game/lni_loader/lni_loader_binding.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace game {

namespace {

const char kTablesKey = 0;

struct Alias {
  std::string_view name;
  std::string_view host;
};

// The short names and the host tables they stand for.
constexpr Alias kShortNames[] = {
    {"skill", "SpellData"},      {"unit", "UnitData"},         {"actor", "ActorData"},
    {"buff", "ClientBuff"},      {"constant", "Constant"},     {"item", "ItemData"},
    {"attack", "CommonSpellData"}, {"sound", "ActorSoundData"}, {"model", "ActorModelData"},
    {"lightning", "Lightning"},  {"config", "../config"},      {"map", "MapInfo"},
    {"spell", "ClientSpell"},
};

struct Export {
  std::string_view names[2];
  const char* module;
  const char* try_line;
  const char* done_line;
};

// The map editor's object-data exports, by the names asked exactly.
constexpr Export kExports[] = {
    {{"SpellData", "skill"}, "@@.obj.spell.spell_data", "尝试为物编加载spell_data", "成功为物编加载spell_data"},
    {{"ClientSpell", ""}, "@@.obj.spell.client_spell", "尝试为物编加载client_spell", "成功为物编加载client_spell"},
    {{"ClientBuff", "buff"}, "@@.obj.buff.buff", "尝试为物编加载client_buff", "成功为物编加载client_buff"},
    {{"UnitData", "unit"}, "@@.obj.unit.unit", "尝试为物编加载unit_data", "成功为物编加载unit_data"},
    {{"ActorData", "actor"}, "@@.obj.actor.actor", "尝试为物编加载actor", "actor"},
    {{"ActorModelData", "actormodel"}, "@@.obj.model.model", "尝试为物编加载actormodel", "model"},
    {{"ActorSoundData", "actorsound"}, "@@.obj.sound.sound", "尝试为物编加载actorsound", "sound"},
    {{"Camera", ""}, "@@.obj.camera_property.camera_property", "尝试为物编加载camera", "camera_property"},
};

std::string_view host_name(std::string_view name) {
  for (const Alias& alias : kShortNames) {
    if (alias.name == name) return alias.host;
  }
  return name;
}

const Export* export_of(std::string_view name) {
  for (const Export& entry : kExports) {
    if (!name.empty() && (entry.names[0] == name || entry.names[1] == name)) return &entry;
  }
  return nullptr;
}

// Fills the table on top with the host's records of `host`; false when
// the read failed or gave nothing.
bool read_host_table(lua_State* L, std::string_view host) {
  host::GameTables* tables = host::ScriptState::of(L).services().game_tables;
  std::optional<std::string> text;
  try {
    text = tables->read(host);
  } catch (const std::exception& e) {
    framework::log_line(L, host::Level::error, e.what());
    return false;
  }
  if (!text) return false;
  const int records = lua_gettop(L);
  lua_newtable(L);
  lua_newtable(L);
  try {
    lni::apply(L, *text, host, records, records + 1, records + 2);
  } catch (const lni::ParseError& e) {
    lua_settop(L, records);
    framework::log_line(L, host::Level::error, e.what());
    return false;
  }
  lua_settop(L, records);
  return true;
}

int load_module(lua_State* L) {
  host::ScriptState::of(L).load_module(L, lua::to_view(L, 1));
  return 1;
}

// Merges the export of `entry` into the table on top; whether it loaded.
bool merge_export(lua_State* L, const Export& entry) {
  const int table = lua_gettop(L);
  framework::log_line(L, host::Level::debug, entry.try_line);
  lua_pushcfunction(L, lua::fn<load_module>);
  lua_pushstring(L, entry.module);
  if (lua_pcall(L, 1, 1, 0) != LUA_OK || lua_type(L, -1) != LUA_TTABLE) {
    lua_settop(L, table);
    return false;
  }
  framework::log_line(L, host::Level::debug, entry.done_line);
  const int records = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, records) != 0) {
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, table);
  }
  lua_settop(L, table);
  return true;
}

// __index of `table`: (tables, name). Upvalue 1: the marks.
int first_read(lua_State* L) {
  if (lua_type(L, 2) != LUA_TSTRING) return 0;
  const std::string name(lua::to_view(L, 2));
  lua_settop(L, 2);
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) {
    // Begun before and not cached: a state without the host's game state.
    lua_newtable(L);
    return 1;
  }
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  lua_pushboolean(L, 1);
  lua_rawset(L, lua_upvalueindex(1));
  framework::log_line(L, host::Level::debug, "初始化表[" + name + "]...");
  lua_newtable(L);
  const int table = lua_gettop(L);
  if (host::ScriptState::of(L).services().game_tables == nullptr) return 1;
  if (read_host_table(L, host_name(name))) {
    framework::log_line(L, host::Level::debug, "初始化表[" + name + "]完成！");
  } else {
    framework::log_line(L, host::Level::error, "初始化表[" + name + "]失败！");
  }
  lua_pushvalue(L, 2);
  lua_pushvalue(L, table);
  lua_rawset(L, 1);
  if (const Export* entry = export_of(name)) {
    if (merge_export(L, *entry) && (name == "UnitData" || name == "unit")) {
      lni_loader::give_unit_type_ids(L, table);
    }
  }
  lua_settop(L, table);
  return 1;
}

// Pushes the record `name` (argument 1) of the data table `table`; false
// (and nothing pushed) when there is none.
bool push_record(lua_State* L, const char* table) {
  if (!push_data_table(L, table)) return false;
  lua_pushvalue(L, 1);
  if (lua_gettable(L, -2) == LUA_TNIL) {
    lua_pop(L, 2);
    return false;
  }
  lua_remove(L, -2);
  return true;
}

// (name, key): a field, or a path of keys; nothing as soon as a step finds
// nothing or reaches a value that is not a table.
template <const char* const* Table>
int path_accessor(lua_State* L) {
  lua_settop(L, 2);
  if (!push_record(L, *Table)) return 0;
  if (lua_type(L, 2) == LUA_TSTRING) {
    lua_pushvalue(L, 2);
    lua_gettable(L, -2);
    return 1;
  }
  if (lua_type(L, 2) != LUA_TTABLE) return 0;
  const auto steps = static_cast<lua_Integer>(lua_rawlen(L, 2));
  if (steps == 0) return 0;
  for (lua_Integer i = 1; i <= steps; ++i) {
    if (lua_type(L, -1) != LUA_TTABLE) return 0;
    lua_rawgeti(L, 2, i);
    lua_gettable(L, -2);
    lua_remove(L, -2);
    if (lua_isnil(L, -1)) return 0;
  }
  return 1;
}

// (name, key): the field; with FalseIsNothing a false field gives nothing.
template <const char* const* Table, bool FalseIsNothing>
int field_accessor(lua_State* L) {
  lua_settop(L, 2);
  if (!push_record(L, *Table)) return 0;
  if (lua_type(L, -1) != LUA_TTABLE) return 0;
  lua_pushvalue(L, 2);
  lua_gettable(L, -2);
  if (FalseIsNothing && !lua_toboolean(L, -1)) return 0;
  return 1;
}

// skill_table(name, level, key): the entry at `level` of the per-level
// list `key` of the skill `name`.
int skill_table(lua_State* L) {
  lua_settop(L, 3);
  if (!push_record(L, "skill")) return 0;
  if (lua_type(L, -1) != LUA_TTABLE) return 0;
  push_skill_data(L, 1);  // the skills' per-level data, made once per name
  const int data = lua_gettop(L);
  lua_pushvalue(L, 3);
  if (lua_gettable(L, data) != LUA_TTABLE) return 0;
  lua_getfield(L, data, "max_level");
  lua_rawgeti(L, -1, 1);
  const lua_Integer levels = lua_tointeger(L, -1);
  lua_pop(L, 2);
  if (!lua_isinteger(L, 2)) return 0;
  const lua_Integer level = lua_tointeger(L, 2);
  if (level < 1 || level > levels) return 0;
  lua_rawgeti(L, -1, level);
  return 1;
}

constexpr const char* kUnit = "unit";
constexpr const char* kAttack = "attack";
constexpr const char* kBuff = "buff";
constexpr const char* kItem = "item";
constexpr const char* kSpell = "spell";

const luaL_Reg kAccessors[] = {
    {"skill_table", lua::fn<skill_table>},
    {"unit_table", lua::fn<path_accessor<&kUnit>>},
    {"attack_table", lua::fn<path_accessor<&kAttack>>},
    {"buff_table", lua::fn<field_accessor<&kBuff, false>>},
    {"item_table", lua::fn<field_accessor<&kItem, false>>},
    {"spell_table", lua::fn<field_accessor<&kSpell, true>>},
    {nullptr, nullptr},
};

}  // namespace

int skill_table_entry(lua_State* L) { return skill_table(L); }

bool push_data_table(lua_State* L, const char* name) {
  if (!framework::push_kept(L, &kTablesKey)) return false;
  lua_getfield(L, -1, name);
  lua_remove(L, -2);
  return true;
}

void push_constant_names(lua_State* L, const void* key, const char* group) {
  if (framework::push_kept(L, key)) return;
  lua_newtable(L);
  const int names = lua_gettop(L);
  if (push_data_table(L, "constant") && lua_istable(L, -1) && lua_getfield(L, -1, group) == LUA_TTABLE) {
    const int numbers = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, numbers) != 0) {
      if (lua_type(L, -1) == LUA_TNUMBER && lua_type(L, -2) == LUA_TSTRING && !std::isnan(lua_tonumber(L, -1))) {
        lua_pushvalue(L, -2);
        lua_rawset(L, names);
      } else {
        lua_pop(L, 1);
      }
    }
  }
  lua_settop(L, names);
  framework::keep(L, key);
}

int open_table(lua_State* L) {
  // A new `table` each time the module runs: a hot reload starts with no
  // tables and no marks.
  lua_newtable(L);
  const int tables = lua_gettop(L);
  lua_createtable(L, 0, 1);
  lua_newtable(L);  // the marks
  lua::push<first_read>(L, 1);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, tables);
  framework::keep(L, &kTablesKey);
  framework::set_base_member(L, "table");
  framework::push_base(L);
  lua::set_functions(L, kAccessors);
  lua_pop(L, 1);
  lua_settop(L, tables);
  return 1;
}

}  // namespace game
