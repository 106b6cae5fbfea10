/*
 * Connects the aiming indicator to scripts and the host: four game events drive it, and a record
 * of functions gives scripts the aim, the joysticks and the focused unit. The control event resets
 * the indicator and, when showing, fills it from the data tables. Each update event then reads the
 * parts again, has the layout code compute them and passes the results to the host. Activation and
 * preset events change only what later updates show and where they aim. All of this meets in one
 * `AssistState`, and updates do nothing until a set-up has stored a name there.
 */
#include "game/spell_assist_control/spell_assist_control_binding.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "framework/event/event_binding.hpp"
#include "framework/platform/platform_binding.hpp"
#include "game/skill/skill_binding.hpp"
#include "game/spell_assist_control/assist_layout.hpp"
#include "game/table/table_binding.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace game {

namespace {

namespace as = assist;

// The control's state, one indicator at a time for the whole script state.
struct AssistState {
  bool loaded = false;  // the operation type is chosen and the handlers listen
  bool enabled = true;
  as::Operation operation = as::Operation::mouse;
  std::optional<std::string> name;  // the indicator set up; none while unset
  // Outlives a hide: a control event resets only the type, shape and merged sizes, so range,
  // distance and width stay until the next completed set-up.
  as::Indicator indicator;
  // Set by the activation and preset events, cleared when a new indicator is shown.
  bool activated = false;
  // While present, replaces the live mouse or joystick aim in updates. Hiding, activating or an
  // invalid preset drops it; showing an indicator does not.
  std::optional<as::Preset> preset;
};

AssistState& state_of(lua_State* L) { return host::ScriptState::of(L).data<AssistState>(); }

// May be null, so callers test it before use.
host::Aiming* aiming(lua_State* L) { return host::ScriptState::of(L).services().aiming; }

// ---- reading the data -------------------------------------------------------

// The finite number at `index`, or nothing.
std::optional<double> finite_at(lua_State* L, int index) {
  // Tests the actual type, because `lua_tonumber` alone would also convert a string such as "5".
  if (lua_type(L, index) != LUA_TNUMBER) return std::nullopt;
  const double value = lua_tonumber(L, index);
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// The record's own field `name` as a finite number, or nothing.
std::optional<double> number_field(lua_State* L, int record, const char* name) {
  // `record` must be an absolute index: the key pushed here would shift a negative one. The raw
  // read runs no metamethods.
  lua_pushstring(L, name);
  lua_rawget(L, record);
  const auto value = finite_at(L, -1);
  lua_pop(L, 1);
  return value;
}

// Follows Lua truth: only nil and false are off, so a field holding 0 counts as on.
bool flag_field(lua_State* L, int record, const char* name) {
  lua_pushstring(L, name);
  lua_rawget(L, record);
  const bool on = lua_toboolean(L, -1);
  lua_pop(L, 1);
  return on;
}

// Pushes the record's own field `name` when it is a table; false (nothing
// pushed) otherwise.
bool push_table_field(lua_State* L, int record, const char* name) {
  // On success the table stays on the stack and the caller has to remove it.
  lua_pushstring(L, name);
  if (lua_rawget(L, record) == LUA_TTABLE) return true;
  lua_pop(L, 1);
  return false;
}

// Pushes the record `name` (at `name_index`) of the data table `table`;
// false (nothing pushed) when there is no such record.
bool push_data_record(lua_State* L, const char* table, int name_index) {
  // Made absolute before anything is pushed, since `on_update` passes -1 and the data table would
  // otherwise take that place.
  name_index = lua_absindex(L, name_index);
  if (!push_data_table(L, table)) return false;
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  lua_pushvalue(L, name_index);
  const bool found = lua_rawget(L, -2) == LUA_TTABLE;
  // Takes the data table out from under the result, so exactly one value is left: the record, or a
  // value that the next line pops.
  lua_remove(L, -2);
  if (!found) lua_pop(L, 1);
  return found;
}

// The parts of the "SpellAssist" record at `record`, in list order, read
// raw; an entry that is not a table is a part without sections.
std::vector<as::PartIn> read_parts(lua_State* L, int record) {
  std::vector<as::PartIn> parts;
  if (!push_table_field(L, record, "AssistParts")) return parts;
  const int list = lua_gettop(L);
  // Stops at the first nil, so entries after a gap are not read.
  for (lua_Integer p = 1; lua_rawgeti(L, list, p) != LUA_TNIL; ++p) {
    const int part = lua_gettop(L);
    as::PartIn in;
    if (lua_istable(L, part)) {
      in.merged = flag_field(L, part, "Merge");
      in.movable = flag_field(L, part, "EnabledMove");
      if (push_table_field(L, part, "Sections")) {
        const int sections = lua_gettop(L);
        for (lua_Integer q = 1; lua_rawgeti(L, sections, q) != LUA_TNIL; ++q) {
          as::SectionIn section;
          if (lua_istable(L, -1)) {
            const int entry = lua_gettop(L);
            section.height = number_field(L, entry, "Height").value_or(0);
            section.width = number_field(L, entry, "Width").value_or(0);
            section.movement = number_field(L, entry, "Movement");
          }
          in.sections.push_back(section);
          lua_pop(L, 1);
        }
        lua_pop(L, 2);  // the nil that ended the list, the list
      }
    }
    // Added even when the entry was not a table, so later parts keep the numbers the host knows
    // them by.
    parts.push_back(std::move(in));
    // Drops the entry and whatever its reading left above it, so the stack does not grow with the
    // number of parts.
    lua_settop(L, part - 1);
  }
  lua_settop(L, list - 1);
  return parts;
}

// The skill data of the name at `name` at level 1 under `key`, or nothing.
std::optional<double> level_one(lua_State* L, int name, const char* key) {
  // Goes through a Lua call because `skill_table_entry` is a script function taking name, level
  // and key. `name` must be an absolute index, as the function is pushed before the name is
  // copied. A missing or non-numeric result gives nothing, and an error it raises passes on to the
  // caller.
  lua_pushcfunction(L, lua::fn<skill_table_entry>);
  lua_pushvalue(L, name);
  lua_pushinteger(L, 1);
  lua_pushstring(L, key);
  lua_call(L, 3, 1);
  const auto value = finite_at(L, -1);
  lua_pop(L, 1);
  return value;
}

// ---- the host's view of the aim ----------------------------------------------

as::Host host_view(lua_State* L) {
  // Without an aiming host the unit, stick and deflection stay 0, but the mouse position is still
  // read from the other services.
  as::Host view;
  if (auto* host = aiming(L)) {
    const host::WorldXYZ unit = host->controlled_unit_position();
    view.unit = {unit.x, unit.y, unit.z};
    const host::Direction stick = host->spell_joystick_direction();
    view.stick = {stick.x, stick.y};
    view.deflection = host->spell_joystick_deflection();
  }
  const auto& services = host::ScriptState::of(L).services();
  const host::Pointer mouse = services.screen.mouse();
  const host::WorldXYZ world = services.game.screen_to_world(mouse.x, mouse.y);
  // The height is left at 0 because `aim_point` takes the unit's z for the mouse.
  view.mouse_world = {world.x, world.y, 0};
  return view;
}

// ---- the handlers -------------------------------------------------------------

// Set-up from the skill's name hash (at `hash`): the indicator's record,
// its merged sections' sizes (shown when the part is movable), the skill
// data's sizes and the starting fractions.
void set_up(lua_State* L, AssistState& state, int hash) {
  // Each return puts the stack back to this height, whichever lookup failed.
  const int top = lua_gettop(L);
  push_skill_name_of_hash(L, hash);
  const int skill = lua_gettop(L);
  // The type test comes first so that an unknown hash, which gives nil, is never used as a key
  // into the data table.
  if (lua_type(L, skill) != LUA_TSTRING || !push_data_record(L, "ClientSpell", skill)) {
    lua_settop(L, top);
    return;
  }
  // The link between the two tables: the skill's "ClientSpell" record names its "SpellAssist"
  // record.
  lua_pushliteral(L, "AssistName");
  lua_rawget(L, -2);
  const int name = lua_gettop(L);
  if (lua_type(L, name) != LUA_TSTRING || !push_data_record(L, "SpellAssist", name)) {
    lua_settop(L, top);
    return;
  }
  const int record = lua_gettop(L);
  as::Indicator& indicator = state.indicator;
  // A missing type or shape becomes -1, which the layout treats as rotation and as not a circle.
  indicator.movement_type = number_field(L, record, "AssistType").value_or(-1);
  indicator.shape = number_field(L, record, "AssistShape").value_or(-1);
  auto* host = aiming(L);
  const std::vector<as::PartIn> parts = read_parts(L, record);
  for (std::size_t p = 0; p < parts.size(); ++p) {
    if (!parts[p].merged) continue;
    const auto& sections = parts[p].sections;
    // Only ever grows, so several merged parts share one list by section number. If a part with
    // three sections is followed by one with a single section, section 1 comes from the second
    // part and sections 2 and 3 from the first.
    if (indicator.merged.size() < sections.size()) indicator.merged.resize(sections.size());
    for (std::size_t q = 0; q < sections.size(); ++q) {
      indicator.merged[q] = {sections[q].height, sections[q].width};
      if (host) {
        host->show_section(static_cast<std::int64_t>(p + 1), static_cast<std::int64_t>(q + 1),
                           parts[p].movable);
      }
    }
  }
  // Without a grow time the value is 0, and the indicator has its full sizes from the start.
  indicator.grow_time = level_one(L, skill, "grow_time").value_or(0);
  as::SkillSizes sizes;
  sizes.range = level_one(L, skill, "range").value_or(0);
  sizes.distance = level_one(L, skill, "distance").value_or(0);
  sizes.width = level_one(L, skill, "rectangle_width").value_or(0);
  // The initial values stay optional on purpose of meaning: an absent one starts at the full size,
  // while an explicit 0 starts from nothing.
  sizes.initial_range = level_one(L, skill, "initial_range");
  sizes.initial_distance = level_one(L, skill, "initial_distance");
  sizes.initial_width = level_one(L, skill, "initial_width");
  as::set_sizes(indicator, sizes);
  // Stored last, since the name is what lets `on_update` run. An early return or an error raised
  // while reading skill data leaves it unset, so a half-filled indicator is never laid out.
  state.name = std::string(lua::to_view(L, name));
  lua_settop(L, top);
}

// (trigger, show flag, name hash, type, shape, range, width, plane range)
int on_control(lua_State* L) {
  // Pads missing arguments with nil and drops the extra ones, so indices 2 and 3 are valid below.
  lua_settop(L, 3);
  AssistState& state = state_of(L);
  // Cleared before the enabled test, so a control event takes the old indicator out of use even
  // while the control is disabled.
  state.name.reset();
  state.indicator.movement_type = -1;
  state.indicator.shape = -1;
  state.indicator.merged.clear();
  if (!state.enabled) return 0;
  if (lua_toboolean(L, 2)) {
    // A new indicator starts unactivated, which keeps its movable parts hidden in updates until an
    // activation or preset event.
    state.activated = false;
    set_up(L, state, 3);
  } else {
    state.preset.reset();
  }
  return 0;
}

// (trigger, name hash, time): lays out the indicator set up last.
int on_update(lua_State* L) {
  lua_settop(L, 3);
  AssistState& state = state_of(L);
  auto* host = aiming(L);
  // Skips the table reads and layout when the control is disabled, no set-up has completed or
  // there is no host to draw.
  if (!state.enabled || !state.name || !host) return 0;
  lua::push(L, *state.name);
  if (!push_data_record(L, "SpellAssist", -1)) return 0;
  // Parts are read from the data table on each update, while sizes and fractions come from the
  // last set-up. The absolute index from `lua_gettop` is what the field readers need.
  const std::vector<as::PartIn> parts = read_parts(L, lua_gettop(L));
  const as::Aim aim = as::aim_of(state.operation, host_view(L), state.indicator, state.preset);
  // A missing or non-finite time counts as 0, the start of the growth.
  const double time = finite_at(L, 3).value_or(0);
  for (const as::SectionOut& out : as::lay_out(state.indicator, parts, aim, time, state.activated)) {
    if (out.placed) host->place_section(out.part, out.section, out.position.x, out.position.y, out.position.z);
    if (out.direction) host->turn_section(out.part, out.section, out.direction->x, out.direction->y);
    if (out.placed) host->scale_section(out.part, out.section, out.height_scale, out.width_scale);
    host->show_section(out.part, out.section, out.shown);
  }
  return 0;
}

// (trigger, x, y, fraction): none of them is read.
int on_activate(lua_State* L) {
  // Dropping the preset hands the aim back to the mouse or joystick from the next update on.
  AssistState& state = state_of(L);
  state.activated = true;
  state.preset.reset();
  return 0;
}

// (trigger, direction x, direction y, distance): a preset is kept only when
// all three are finite numbers.
int on_preset(lua_State* L) {
  lua_settop(L, 4);
  AssistState& state = state_of(L);
  // Activates even when the preset is rejected below; the indicator then follows the live aim.
  // With the unit at (100, 50), a preset of direction (1, 0) and distance 300 aims at (400, 50).
  state.activated = true;
  const auto x = finite_at(L, 2);
  const auto y = finite_at(L, 3);
  const auto distance = finite_at(L, 4);
  if (x && y && distance) {
    state.preset = as::Preset{{*x, *y}, *distance};
  } else {
    state.preset.reset();
  }
  return 0;
}

// ---- the record's functions -----------------------------------------------------

int change_operation_type(lua_State* L) {
  const lua_Integer type = luaL_checkinteger(L, 1);
  // Raises a Lua error before the state is touched, so `operation` only ever receives a value the
  // enum has.
  luaL_argcheck(L, type == 1 || type == 2, 1, "operation type must be 1 (mouse) or 2 (joystick)");
  state_of(L).operation = static_cast<as::Operation>(type);
  return 0;
}

// Gives x, y, z and whether the indicator is activated. The aim is the live one, ignoring any
// preset, and uses the full range or distance rather than the growing sizes. It needs no indicator
// to be set up.
int get_controller_pos(lua_State* L) {
  const AssistState& state = state_of(L);
  const as::Point aim = as::aim_point(state.operation, host_view(L), state.indicator.range,
                                      state.indicator.distance);
  lua_pushnumber(L, aim.x);
  lua_pushnumber(L, aim.y);
  lua_pushnumber(L, aim.z);
  lua_pushboolean(L, state.activated);
  return 4;
}

// Gives nil both when nothing is focused and when there is no aiming host.
int get_focused_unit_id(lua_State* L) {
  auto* host = aiming(L);
  const auto id = host ? host->focused_unit() : std::nullopt;
  if (id) {
    lua_pushinteger(L, static_cast<lua_Integer>(*id));
  } else {
    lua_pushnil(L);
  }
  return 1;
}

int set_unfocus_unit(lua_State* L) {
  if (auto* host = aiming(L)) host->drop_focus();
  return 0;
}

// Only flips the flag: the indicator and its sections are left as they are. After re-enabling,
// updates go on with the same indicator unless a control event cleared it meanwhile.
int set_enabled(lua_State* L) {
  state_of(L).enabled = lua_toboolean(L, 1);
  return 0;
}

// Both numbers are checked before the host is called, so NaN or infinity raises an error instead
// of reaching it.
int set_rotate(lua_State* L) {
  const double x = luaL_checknumber(L, 1);
  const double y = luaL_checknumber(L, 2);
  luaL_argcheck(L, std::isfinite(x), 1, "direction must be finite");
  luaL_argcheck(L, std::isfinite(y), 2, "direction must be finite");
  if (auto* host = aiming(L)) host->turn_indicator(x, y);
  return 0;
}

// The host method is a template argument, so each joystick gets its own plain C function without
// upvalues. Without a host the direction is (0, 0).
template <host::Direction (host::Aiming::*Read)()>
int joystick_direction(lua_State* L) {
  auto* host = aiming(L);
  const host::Direction direction = host ? (host->*Read)() : host::Direction{};
  lua_pushnumber(L, direction.x);
  lua_pushnumber(L, direction.y);
  return 2;
}

// Built the same way for the deflection, with 0 when there is no host.
template <double (host::Aiming::*Read)()>
int joystick_deflection(lua_State* L) {
  auto* host = aiming(L);
  lua_pushnumber(L, host ? (host->*Read)() : 0);
  return 1;
}

// The record, in this order.
void push_record(lua_State* L) {
  lua_createtable(L, 0, 13);
  // These two constants must match the values of `Operation`, because `change_operation_type`
  // casts the number a script passes straight to that enum.
  lua_pushinteger(L, 1);
  lua_setfield(L, -2, "OPT_MOUSE");
  lua_pushinteger(L, 2);
  lua_setfield(L, -2, "OPT_JOYSTICK");
  lua_pushcfunction(L, lua::fn<change_operation_type>);
  lua_setfield(L, -2, "change_operation_type");
  lua_pushcfunction(L, lua::fn<get_controller_pos>);
  lua_setfield(L, -2, "get_controller_pos");
  lua_pushcfunction(L, lua::fn<get_focused_unit_id>);
  lua_setfield(L, -2, "get_focused_unit_id");
  lua_pushcfunction(L, lua::fn<set_unfocus_unit>);
  lua_setfield(L, -2, "set_unfocus_unit");
  lua_pushcfunction(L, lua::fn<set_enabled>);
  lua_setfield(L, -2, "set_enabled");
  lua_pushcfunction(L, lua::fn<set_rotate>);
  lua_setfield(L, -2, "set_rotate");
  // The same function under a second name, so a change to it affects both fields.
  lua_pushcfunction(L, lua::fn<get_controller_pos>);
  lua_setfield(L, -2, "get_spell_assist_position");
  lua_pushcfunction(L, lua::fn<joystick_direction<&host::Aiming::spell_joystick_direction>>);
  lua_setfield(L, -2, "get_spell_joystick_direction");
  lua_pushcfunction(L, lua::fn<joystick_direction<&host::Aiming::move_joystick_direction>>);
  lua_setfield(L, -2, "get_move_joystick_direction");
  lua_pushcfunction(L, lua::fn<joystick_deflection<&host::Aiming::spell_joystick_deflection>>);
  lua_setfield(L, -2, "get_spell_joystick_distance_percent");
  lua_pushcfunction(L, lua::fn<joystick_deflection<&host::Aiming::move_joystick_deflection>>);
  lua_setfield(L, -2, "get_move_joystick_distance_percent");
}

void listen(lua_State* L, const char* name, lua_CFunction handler) {
  lua_pushcfunction(L, handler);
  framework::events::on_game_event(L, name);
}

}  // namespace

int open_spell_assist_control(lua_State* L) {
  AssistState& state = state_of(L);
  // Runs once per state. Opening again would otherwise register the handlers twice and undo an
  // operation type that a script had chosen.
  if (!state.loaded) {
    state.loaded = true;
    // Windows and the desktop web start with the mouse, anything else with the joystick; scripts
    // can change it later.
    const bool desktop = framework::platform_is(L, "is_win") || framework::platform_is(L, "is_web_pc");
    state.operation = desktop ? as::Operation::mouse : as::Operation::joystick;
    listen(L, "技能指示器-控制", lua::fn<on_control>);
    listen(L, "技能指示器-更新", lua::fn<on_update>);
    listen(L, "技能指示器-激活", lua::fn<on_activate>);
    listen(L, "技能指示器-初始化显示", lua::fn<on_preset>);
  }
  // Each opening builds a new table, but the functions in it work on the same state.
  push_record(L);
  return 1;
}

}  // namespace game
