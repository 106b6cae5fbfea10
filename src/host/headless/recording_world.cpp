/*
 * Turns requests into lines of text, answers queries from maps the test fills, and queues the
 * host's reports until `deliver` hands them to Lua. The request methods share `line`, which picks
 * an `arg` overload per argument and appends the result to `requests`. The two highlight and x-ray
 * setters also write to `units`, so later queries see the change. Reports gather in private
 * queues, some merged by key and some kept one by one. `deliver` empties these queues and makes
 * the callbacks in a fixed order, with the push helpers building the tables.
 */
#include "host/headless/recording_world.hpp"

#include <cmath>
#include <cstdio>
#include <string>

#include "host/json_string.hpp"
#include "lua/stack.hpp"

namespace host {

namespace {

// One argument as the request line writes it.
std::string arg(std::int64_t value) { return std::to_string(value); }
// Overloads are chosen by static type. A string literal would land here and be written as true,
// because pointer to bool beats the conversion to string_view, so texts must be passed as
// string_view or string.
std::string arg(bool value) { return value ? "true" : "false"; }
// Whole values keep a ".0", so 3 becomes "3.0" and cannot be mistaken for an integer argument.
// Negative zero passes through the integer cast and becomes "0.0".
std::string arg(double value) {
  // The finite test and the bound keep the cast below within the range of int64. From 1e15 on the
  // value takes the other path and is written as "1e+15".
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<std::int64_t>(value)) + ".0";
  }
  // Fourteen significant digits hide rounding noise: 0.1 + 0.2 is written as "0.3". The longest
  // result, with sign, point and a three-digit exponent, fits well within 32 characters.
  char text[32];
  std::snprintf(text, sizeof text, "%.14g", value);
  return text;
}
std::string arg(std::string_view value) { return json_string(value); }

// Flattens the list into the arguments of the request, without brackets of its own. An empty list
// gives an empty text, which `line` leaves out.
std::string arg(const Values& values) {
  std::string text;
  for (const auto& value : values) {
    text += text.empty() ? "" : ", ";
    // Strings go through json_string here as they do in the overload above, so a text looks the
    // same inside a list and on its own.
    text += std::holds_alternative<std::string>(value) ? json_string(std::get<std::string>(value))
                                                       : text_of(value);
  }
  return text;
}

// Builds "request(a, b)" from arguments of mixed types. An overload of `arg` for a built-in type
// has to be declared above this template, since the lookup at instantiation would not find a later
// one.
template <typename... Args>
std::string line(const char* request, const Args&... args) {
  std::string text = std::string(request) + "(";
  bool first = true;
  auto add = [&](const std::string& part) {
    // Drops the part together with its comma, so an empty list at the end leaves
    // "set_unit_highlight(5, true)" and no trailing ", ". The comma fold below calls this from
    // left to right, which keeps the argument order.
    if (part.empty()) return;
    text += (first ? "" : ", ") + part;
    first = false;
  };
  (add(arg(args)), ...);
  return text + ")";
}

}  // namespace

ActorMade RecordingWorld::create_actor(std::string_view name, bool skip_birth) {
  // Recorded before the refusal is checked, so a refused request shows up too. A refusal uses no
  // id: after ids 1 and 2, a refused call and then a successful one, the new actor is 3.
  requests.push_back(line("create_actor", name, skip_birth));
  if (refuse_actors) return {};
  return {true, next_actor_++, actor_slot};
}

void RecordingWorld::remove_actor(std::int64_t id, bool force) {
  // The flag is written only when set: "remove_actor(7)" or "remove_actor(7, true)". A test that
  // compares lines must expect the short form for false.
  requests.push_back(force ? line("remove_actor", id, true) : line("remove_actor", id));
}

void RecordingWorld::set_actor_owner(std::int64_t id, std::int64_t slot) {
  requests.push_back(line("set_actor_owner", id, slot));
}

void RecordingWorld::set_actor_shadow(std::int64_t id, bool shadow) {
  requests.push_back(line("set_actor_shadow", id, shadow));
}

void RecordingWorld::set_actor_location(std::int64_t id, double x, double y, double z, bool now) {
  requests.push_back(line("set_actor_location", id, x, y, z, now));
}

void RecordingWorld::set_actor_ground_z(std::int64_t id, double z) {
  requests.push_back(line("set_actor_ground_z", id, z));
}

void RecordingWorld::set_actor_rotation(std::int64_t id, double x, double y, double z) {
  requests.push_back(line("set_actor_rotation", id, x, y, z));
}

void RecordingWorld::set_actor_scale(std::int64_t id, double scale, bool now) {
  requests.push_back(line("set_actor_scale", id, scale, now));
}

void RecordingWorld::set_actor_asset(std::int64_t id, std::string_view asset) {
  requests.push_back(line("set_actor_asset", id, asset));
}

void RecordingWorld::play_actor(std::int64_t id) { requests.push_back(line("play_actor", id)); }

void RecordingWorld::play_actor_animation(std::int64_t id, std::string_view animation, bool loop,
                                          double speed) {
  // Logged under the same request name as the plain `play_actor`; only the extra arguments tell
  // the two apart, as in "play_actor(4, "run", true, 1.0)".
  requests.push_back(line("play_actor", id, animation, loop, speed));
}

void RecordingWorld::stop_actor(std::int64_t id, bool fade) {
  requests.push_back(line("stop_actor", id, fade));
}

void RecordingWorld::pause_actor(std::int64_t id) { requests.push_back(line("pause_actor", id)); }

void RecordingWorld::resume_actor(std::int64_t id) {
  requests.push_back(line("resume_actor", id));
}

void RecordingWorld::set_actor_volume(std::int64_t id, double volume) {
  requests.push_back(line("set_actor_volume", id, volume));
}

void RecordingWorld::attach_to_socket(std::int64_t id, std::int64_t target,
                                      std::optional<std::string_view> socket) {
  // A missing socket shortens the line to two arguments, while a socket that is present but empty
  // still takes the three-argument form.
  requests.push_back(socket ? line("attach_to_socket", id, target, *socket)
                            : line("attach_to_socket", id, target));
}

namespace {

// Leaves one new table on top of the stack. Each lua_setfield pops the value just pushed, so the
// table is back on top for the next field; index -2 is the table while the value lies above it.
void push_xyz(lua_State* L, const WorldXYZ& xyz) {
  lua_createtable(L, 0, 3);
  lua::push_number(L, xyz.x);
  lua_setfield(L, -2, "x");
  lua::push_number(L, xyz.y);
  lua_setfield(L, -2, "y");
  lua::push_number(L, xyz.z);
  lua_setfield(L, -2, "z");
}

// Leaves the entry's table on top of the stack. Optional fields that are not set get no key, so a
// script reads nil for them; the size hint of 10 is the count with all of them present.
void push_actor_entry(lua_State* L, const RecordingWorld::UnitActor& actor) {
  lua_createtable(L, 0, 10);
  lua_pushlstring(L, actor.name.data(), actor.name.size());
  lua_setfield(L, -2, "name");
  if (actor.socket) {
    lua_pushlstring(L, actor.socket->data(), actor.socket->size());
    lua_setfield(L, -2, "socket");
  }
  push_xyz(L, actor.position);
  lua_setfield(L, -2, "position");
  push_xyz(L, actor.rotation);
  lua_setfield(L, -2, "rotation");
  lua::push_number(L, actor.scale);
  lua_setfield(L, -2, "scale");
  lua_pushboolean(L, actor.cast_shadow);
  lua_setfield(L, -2, "cast_shadow");
  // A list that is set but empty still gives an empty table, which a script can tell apart from
  // the nil of a list that is not set.
  if (actor.exclude_slots) {
    lua_createtable(L, static_cast<int>(actor.exclude_slots->size()), 0);
    lua_Integer i = 0;
    for (auto slot : *actor.exclude_slots) {
      lua_pushinteger(L, slot);
      // Incremented before use, so the first slot lands at index 1, where Lua sequences begin.
      lua_rawseti(L, -2, ++i);
    }
    lua_setfield(L, -2, "exclude_slots");
  }
  if (actor.owner_id) {
    lua_pushinteger(L, *actor.owner_id);
    lua_setfield(L, -2, "owner_id");
  }
  if (actor.volume) {
    lua::push_number(L, *actor.volume);
    lua_setfield(L, -2, "volume");
  }
  if (actor.asset) {
    lua_pushlstring(L, actor.asset->data(), actor.asset->size());
    lua_setfield(L, -2, "asset");
  }
}

// Leaves one table that mixes named fields with attributes under their integer numbers. With type
// 7, slot 2 and attribute 10 at 1.5 it is {unit_type_id = 7, unit_slot = 2, [10] = 1.5}. The 3 in
// the size hint stands for the named fields, `actors` included.
void push_unit_info(lua_State* L, const RecordingWorld::Entering& info) {
  lua_createtable(L, 0, 3 + static_cast<int>(info.attributes.size()));
  lua_pushinteger(L, info.unit_type_id);
  lua_setfield(L, -2, "unit_type_id");
  lua_pushinteger(L, info.slot);
  lua_setfield(L, -2, "unit_slot");
  for (const auto& [number, value] : info.attributes) {
    lua::push_number(L, value);
    // The attributes come from a vector, so a number listed twice is set twice and the later value
    // stays.
    lua_rawseti(L, -2, number);
  }
  // Without actors the key is left out, so the script sees nil and not an empty table.
  if (!info.actors.empty()) {
    lua_createtable(L, 0, static_cast<int>(info.actors.size()));
    for (const auto& [server_id, actor] : info.actors) {
      push_actor_entry(L, actor);
      lua_rawseti(L, -2, server_id);
    }
    lua_setfield(L, -2, "actors");
  }
}

// Pushes {key = {number = value}} of `changes`.
int push_changes(lua_State* L, const std::map<std::int64_t, std::map<std::int64_t, double>>& changes) {
  lua_createtable(L, 0, static_cast<int>(changes.size()));
  for (const auto& [key, values] : changes) {
    lua_createtable(L, 0, static_cast<int>(values.size()));
    for (const auto& [number, value] : values) {
      lua::push_number(L, value);
      lua_rawseti(L, -2, number);
    }
    // The finished inner table is on top and the outer one below it; storing it pops it, so the
    // outer table is on top again for the next key.
    lua_rawseti(L, -2, key);
  }
  // The number of values pushed, which the callback needs as its argument count.
  return 1;
}

}  // namespace

// An empty result covers both an unknown unit and a known one without a location. The lookup uses
// find and not units[id], since a query must not create a unit.
std::optional<WorldXYZ> RecordingWorld::unit_location(std::int64_t id) {
  const auto unit = units.find(id);
  if (unit == units.end()) return std::nullopt;
  return unit->second.location;
}

std::optional<SocketPlace> RecordingWorld::unit_socket_location(std::int64_t id,
                                                                std::string_view socket) {
  const auto unit = units.find(id);
  if (unit == units.end()) return std::nullopt;
  // The socket map compares with std::less<>, so the string_view can be looked up without building
  // a string first.
  const auto place = unit->second.sockets.find(socket);
  if (place == unit->second.sockets.end()) return std::nullopt;
  return place->second;
}

std::optional<double> RecordingWorld::unit_facing(std::int64_t id) {
  const auto unit = units.find(id);
  if (unit == units.end()) return std::nullopt;
  return unit->second.facing;
}

bool RecordingWorld::unit_highlight(std::int64_t id) {
  const auto unit = units.find(id);
  return unit != units.end() && unit->second.highlight;
}

bool RecordingWorld::set_unit_highlight(std::int64_t id, bool on, const Values& more) {
  requests.push_back(line("set_unit_highlight", id, on, more));
  // The flag changes only if the request is to succeed, so `unit_highlight` agrees with the result
  // given. Indexing creates a unit that the test has not set up; a failing request creates none.
  if (highlight_result) units[id].highlight = on;
  return highlight_result;
}

bool RecordingWorld::unit_xray(std::int64_t id) {
  const auto unit = units.find(id);
  return unit != units.end() && unit->second.xray;
}

bool RecordingWorld::set_unit_xray(std::int64_t id, bool on) {
  requests.push_back(line("set_unit_xray", id, on));
  // Creates the unit if it is unknown, so x-ray can be switched on and read back for an id that
  // was never set up.
  units[id].xray = on;
  return true;
}

void RecordingWorld::attach_model(std::int64_t id, std::string_view model, std::string_view hand,
                                  std::string_view hold) {
  requests.push_back(line("attach_model", id, model, hand, hold));
}

void RecordingWorld::detach_model(std::int64_t id, std::string_view model) {
  requests.push_back(line("detach_model", id, model));
}

void RecordingWorld::change_model(std::int64_t id, std::string_view model) {
  requests.push_back(line("change_model", id, model));
}

// A slot the test has not filled gets a default PlayerInfo that carries only the slot asked for,
// and `players` stays unchanged.
PlayerInfo RecordingWorld::player_info(std::int64_t slot) {
  const auto player = players.find(slot);
  if (player != players.end()) return player->second;
  PlayerInfo none;
  none.slot = slot;
  return none;
}

void RecordingWorld::set_hero_upper_body_facing(std::int64_t unit, double facing, bool sync) {
  requests.push_back(line("set_hero_upper_body_facing", unit, facing, sync));
}

void RecordingWorld::cancel_hero_upper_body_facing(std::int64_t unit, double time) {
  requests.push_back(line("cancel_hero_upper_body_facing", unit, time));
}

void RecordingWorld::cast_skill(std::int64_t id, bool smart) {
  requests.push_back(line("cast_skill", id, smart));
}

void RecordingWorld::show_skill_range(std::int64_t slot_id,
                                      std::optional<std::string_view> indicator) {
  requests.push_back(indicator ? line("show_skill_range", slot_id, *indicator)
                               : line("show_skill_range", slot_id));
}

void RecordingWorld::hide_skill_range(std::int64_t slot_id) {
  requests.push_back(line("hide_skill_range", slot_id));
}

void RecordingWorld::move_item(std::int64_t id, std::int64_t slot_id) {
  requests.push_back(line("move_item", id, slot_id));
}

void RecordingWorld::upgrade_skill(std::int64_t id) {
  requests.push_back(line("upgrade_skill", id));
}

SkillTexts RecordingWorld::skill_texts(std::int64_t id, std::int64_t hash, std::int64_t level) {
  // Written down although it is a query. The hash and level appear only in this line; the answer
  // is chosen by skill id alone, and an unknown id gets empty SkillTexts.
  requests.push_back(line("skill_texts", id, hash, level));
  const auto texts = skill_tips.find(id);
  return texts == skill_tips.end() ? SkillTexts{} : texts->second;
}

void RecordingWorld::pick_hero(std::int64_t type_id, bool flag) {
  requests.push_back(line("pick_hero", type_id, flag));
}

void RecordingWorld::click_hero(std::int64_t type_id, std::int64_t flag) {
  requests.push_back(line("click_hero", type_id, flag));
}

// Merges changes by skill id until the next delivery. Setting number 2 to 10 and then number 3 to
// 4 on one skill gives a single entry with both values, while unit and hash are taken from the
// latest call.
void RecordingWorld::change_skill(std::int64_t id, std::int64_t unit, std::int64_t hash,
                                  std::int64_t number, double value) {
  auto& change = skill_changes_[id];
  change.unit = unit;
  change.hash = hash;
  change.values[number] = value;
}

void RecordingWorld::remove_skill(std::int64_t unit, std::int64_t id, std::int64_t hash) {
  // The hash is held as a double so that removals share the `Changes` type and `push_changes`. A
  // double holds integers exactly up to 2^53.
  removed_skills_[unit][id] = static_cast<double>(hash);
}

void RecordingWorld::skill_cooldown(std::int64_t id, double remaining, double whole, int kind) {
  // Appended and not merged, so repeated reports for one skill each become a callback. `Call`
  // stores only the name's pointer, which is fine for a literal but would dangle for a temporary
  // string.
  calls_.push_back({"on_spell_cd_changed", {static_cast<double>(id), remaining, whole,
                                            static_cast<double>(kind)}});
}

void RecordingWorld::skill_cooldown_finished(std::int64_t id, int kind) {
  calls_.push_back({"on_spell_cd_finished", {static_cast<double>(id), static_cast<double>(kind)}});
}

void RecordingWorld::cast_stage(CastStage stage, std::int64_t unit, std::int64_t hash,
                                double time, double total) {
  const auto u = static_cast<double>(unit);
  const auto h = static_cast<double>(hash);
  // Start, channel and shot carry four arguments; stop carries just unit and hash, so the time and
  // total given with it are dropped.
  switch (stage) {
    case CastStage::start: calls_.push_back({"on_spell_cast_start_ex", {u, h, time, total}}); break;
    case CastStage::channel: calls_.push_back({"on_spell_cast_notify_ex", {u, h, time, total}}); break;
    case CastStage::shot: calls_.push_back({"on_spell_cast_end_ex", {u, h, time, total}}); break;
    case CastStage::stop: calls_.push_back({"on_spell_cast_break_ex", {u, h}}); break;
  }
}

void RecordingWorld::attach_buff(std::int64_t unit, std::int64_t hash, std::int64_t index,
                                 double total, double remaining, double stack) {
  // Shares `calls_` with the cooldowns and casts, which keeps the order between the different
  // kinds as queued.
  calls_.push_back({"on_buff_attached", {static_cast<double>(unit), static_cast<double>(hash),
                                         static_cast<double>(index), total, remaining, stack}});
}

void RecordingWorld::update_buff(std::int64_t unit, std::int64_t hash, std::int64_t index,
                                 double total, double remaining, double stack) {
  calls_.push_back({"on_buff_update", {static_cast<double>(unit), static_cast<double>(hash),
                                       static_cast<double>(index), total, remaining, stack}});
}

void RecordingWorld::detach_buff(std::int64_t unit, std::int64_t hash, std::int64_t index) {
  calls_.push_back({"on_buff_detached", {static_cast<double>(unit), static_cast<double>(hash),
                                         static_cast<double>(index)}});
}

void RecordingWorld::unit_enters(std::int64_t id, Entering info) {
  // Kept as a list, so the same id queued twice gives two callbacks, unlike attribute changes,
  // which merge.
  entering_.emplace_back(id, std::move(info));
}

void RecordingWorld::change_unit(std::int64_t id, std::int64_t number, double value) {
  unit_changes_[id][number] = value;
}

void RecordingWorld::change_player(std::int64_t slot, std::int64_t number, double value) {
  player_changes_[slot][number] = value;
}

void RecordingWorld::unit_leaves(std::int64_t id) { leaving_.push_back(id); }

// Makes the callbacks group by group and returns their outcomes in call order. With nothing queued
// it makes no callback and returns an empty list. A failed outcome does not stop the callbacks
// after it.
std::vector<Outcome> RecordingWorld::deliver(ScriptState& state) {
  // Taken first: what the callbacks queue waits for the next delivery.
  Changes players_changed, units_changed;
  players_changed.swap(player_changes_);
  units_changed.swap(unit_changes_);
  std::vector<std::pair<std::int64_t, Entering>> entering;
  entering.swap(entering_);
  std::vector<std::int64_t> leaving;
  leaving.swap(leaving_);
  std::map<std::int64_t, SkillChange> skills_changed;
  skills_changed.swap(skill_changes_);
  Changes skills_removed;
  skills_removed.swap(removed_skills_);
  std::vector<Call> calls;
  calls.swap(calls_);

  std::vector<Outcome> outcomes;
  // Skipped when empty, so scripts are not called with an empty table of changes.
  if (!players_changed.empty()) {
    outcomes.push_back(state.callback_pushing(
        "game_events", "on_player_attributes_changed",
        [&](lua_State* L) { return push_changes(L, players_changed); }));
  }
  for (const auto& unit : entering) {
    // Two arguments per call: the unit's id, then its info table.
    outcomes.push_back(state.callback_pushing("game_events", "on_unit_created", [&](lua_State* L) {
      lua_pushinteger(L, unit.first);
      push_unit_info(L, unit.second);
      return 2;
    }));
  }
  if (!units_changed.empty()) {
    outcomes.push_back(state.callback_pushing(
        "game_events", "on_unit_attributes_changed",
        [&](lua_State* L) { return push_changes(L, units_changed); }));
  }
  if (!skills_changed.empty()) {
    outcomes.push_back(state.callback_pushing(
        "game_events", "on_spell_attributes_changed", [&](lua_State* L) {
          // Built by hand because each entry mixes the named fields unit_id and spell_id with
          // numbered values, which `push_changes` cannot express. Skill 5 of unit 1 with value 2
          // at 10 becomes {[5] = {unit_id = 1, spell_id = hash, [2] = 10}}.
          lua_createtable(L, 0, static_cast<int>(skills_changed.size()));
          for (const auto& skill : skills_changed) {
            lua_createtable(L, 0, 2 + static_cast<int>(skill.second.values.size()));
            lua_pushinteger(L, skill.second.unit);
            lua_setfield(L, -2, "unit_id");
            lua_pushinteger(L, skill.second.hash);
            lua_setfield(L, -2, "spell_id");
            for (const auto& [number, value] : skill.second.values) {
              lua::push_number(L, value);
              lua_rawseti(L, -2, number);
            }
            lua_rawseti(L, -2, skill.first);
          }
          return 1;
        }));
  }
  // Comes after the changes: a skill both changed and removed since the last delivery is reported
  // in both callbacks, with the removal last.
  if (!skills_removed.empty()) {
    outcomes.push_back(state.callback_pushing(
        "game_events", "on_remove_spell", [&](lua_State* L) { return push_changes(L, skills_removed); }));
  }
  for (const auto& call : calls) {
    outcomes.push_back(state.callback_pushing("game_events", call.name, [&](lua_State* L) {
      // The arguments go out in stored order, and their count is returned to match. The longest
      // list queued here is the six values of a buff.
      for (const double value : call.args) lua::push_number(L, value);
      return static_cast<int>(call.args.size());
    }));
  }
  for (const auto id : leaving) {
    // Leaving comes last, so a unit's remaining changes and buff calls reach the script before it
    // is told the unit is gone.
    outcomes.push_back(state.callback("game_events", "on_unit_destory", static_cast<long long>(id)));
  }
  return outcomes;
}

// The step holds `this` and a reference to the state, so both must outlive the returned
// registration. Outcomes that succeeded are dropped; errors pile up in `delivery_errors` across
// runs until the test clears them.
Pump::Registration RecordingWorld::deliver_on(Pump& pump, ScriptState& state) {
  return pump.add([this, &state](double) {
    for (const auto& outcome : deliver(state)) {
      if (!outcome.ok) delivery_errors.push_back(outcome.error);
    }
  });
}

}  // namespace host
