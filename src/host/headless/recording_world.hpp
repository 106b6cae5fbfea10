// The game's objects for tests and the runner: actor ids handed out from 1
// upwards, units and players as the test sets them, and every request
// written down in order as one line, "request(arguments)", numbers as Lua
// writes them and texts quoted (queries of places and flags are answered,
// not written down).
//
// What the host tells the state about units and players is queued by the
// test and handed over by `deliver` (on the pump once a frame with
// `deliver_on`), in the host's order within a frame:
// 1. one "on_player_attributes_changed" with every player attribute
//    changed since the last delivery (slot to (number to value)), so a
//    player's hero id arrives before its unit;
// 2. one "on_unit_created" per unit entering view, in the order queued;
// 3. one "on_unit_attributes_changed" with every unit attribute changed
//    since the last delivery (unit id to (number to value)), so a unit
//    enters view before its attributes;
// 4. one "on_spell_attributes_changed" with every skill attribute changed
//    (skill id to {unit_id, spell_id = the name hash, number = value}),
//    then one "on_remove_spell" with every skill removed (unit id to
//    (skill id to name hash));
// 5. the cooldown and buff callbacks, in the order queued;
// 6. one "on_unit_destory" per unit leaving view, in the order queued.
// A later change of the same attribute within a frame replaces the
// earlier one; whole values arrive as integers.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/game_objects.hpp"
#include "host/pump.hpp"
#include "host/script_state.hpp"

namespace host {

class RecordingWorld final : public GameObjects {
 public:
  ActorMade create_actor(std::string_view name, bool skip_birth) override;
  void remove_actor(std::int64_t id, bool force) override;
  void set_actor_owner(std::int64_t id, std::int64_t slot) override;
  void set_actor_shadow(std::int64_t id, bool shadow) override;
  void set_actor_location(std::int64_t id, double x, double y, double z, bool now) override;
  void set_actor_ground_z(std::int64_t id, double z) override;
  void set_actor_rotation(std::int64_t id, double x, double y, double z) override;
  void set_actor_scale(std::int64_t id, double scale, bool now) override;
  void set_actor_asset(std::int64_t id, std::string_view asset) override;
  void play_actor(std::int64_t id) override;
  void play_actor_animation(std::int64_t id, std::string_view animation, bool loop,
                            double speed) override;
  void stop_actor(std::int64_t id, bool fade) override;
  void pause_actor(std::int64_t id) override;
  void resume_actor(std::int64_t id) override;
  void set_actor_volume(std::int64_t id, double volume) override;
  void attach_to_socket(std::int64_t id, std::int64_t target,
                        std::optional<std::string_view> socket) override;

  std::optional<WorldXYZ> unit_location(std::int64_t id) override;
  std::optional<SocketPlace> unit_socket_location(std::int64_t id,
                                                  std::string_view socket) override;
  std::optional<double> unit_facing(std::int64_t id) override;
  bool unit_highlight(std::int64_t id) override;
  bool set_unit_highlight(std::int64_t id, bool on, const Values& more) override;
  bool unit_xray(std::int64_t id) override;
  bool set_unit_xray(std::int64_t id, bool on) override;
  void attach_model(std::int64_t id, std::string_view model, std::string_view hand,
                    std::string_view hold) override;
  void detach_model(std::int64_t id, std::string_view model) override;
  void change_model(std::int64_t id, std::string_view model) override;

  std::int64_t local_slot() override { return local_player_slot; }
  PlayerInfo player_info(std::int64_t slot) override;
  std::optional<PlayerInfo> own_player_info() override { return own_info; }
  void set_hero_upper_body_facing(std::int64_t unit, double facing, bool sync) override;
  void cancel_hero_upper_body_facing(std::int64_t unit, double time) override;

  void cast_skill(std::int64_t id, bool smart) override;
  void show_skill_range(std::int64_t slot_id, std::optional<std::string_view> indicator) override;
  void hide_skill_range(std::int64_t slot_id) override;
  void move_item(std::int64_t id, std::int64_t slot_id) override;
  void upgrade_skill(std::int64_t id) override;
  SkillTexts skill_texts(std::int64_t id, std::int64_t hash, std::int64_t level) override;
  void pick_hero(std::int64_t type_id, bool flag) override;
  void click_hero(std::int64_t type_id, std::int64_t flag) override;

  // A unit as the host knows it.
  struct Unit {
    std::optional<WorldXYZ> location;
    std::map<std::string, SocketPlace, std::less<>> sockets;
    std::optional<double> facing;
    bool highlight = false;
    bool xray = false;
  };

  // An actor the host shows with a unit entering view.
  struct UnitActor {
    std::string name;
    std::optional<std::string> socket;
    WorldXYZ position;
    WorldXYZ rotation;
    double scale = 1;
    bool cast_shadow = false;
    std::optional<std::vector<std::int64_t>> exclude_slots;
    std::optional<std::int64_t> owner_id;
    std::optional<double> volume;
    std::optional<std::string> asset;
  };

  // The unit info of a unit entering view.
  struct Entering {
    std::int64_t unit_type_id = 0;
    std::int64_t slot = 0;
    std::vector<std::pair<std::int64_t, double>> attributes;  // number, value
    std::vector<std::pair<std::int64_t, UnitActor>> actors;   // server id, entry
  };

  // Queued for the next delivery (see the top of this file).
  void unit_enters(std::int64_t id, Entering info);
  void change_unit(std::int64_t id, std::int64_t number, double value);
  void change_player(std::int64_t slot, std::int64_t number, double value);
  void unit_leaves(std::int64_t id);
  // Skills and buffs, named by the name hash (host::name_hash).
  void change_skill(std::int64_t id, std::int64_t unit, std::int64_t hash, std::int64_t number,
                    double value);
  void remove_skill(std::int64_t unit, std::int64_t id, std::int64_t hash);
  // Kind 0 a cooldown, 1 a charge.
  void skill_cooldown(std::int64_t id, double remaining, double whole, int kind);
  void skill_cooldown_finished(std::int64_t id, int kind);
  // A unit's cast: "on_spell_cast_start_ex", "on_spell_cast_notify_ex",
  // "on_spell_cast_end_ex" (with the time and total) or
  // "on_spell_cast_break_ex" (without).
  enum class CastStage { start, channel, shot, stop };
  void cast_stage(CastStage stage, std::int64_t unit, std::int64_t hash, double time = 0,
                  double total = 0);
  void attach_buff(std::int64_t unit, std::int64_t hash, std::int64_t index, double total,
                   double remaining, double stack);
  void update_buff(std::int64_t unit, std::int64_t hash, std::int64_t index, double total,
                   double remaining, double stack);
  void detach_buff(std::int64_t unit, std::int64_t hash, std::int64_t index);
  // Hands what is queued to the state, in the host's order; gives the
  // outcome of each callback made.
  std::vector<Outcome> deliver(ScriptState& state);
  // Delivers on every run of the pump, while the registration lives; the
  // errors that escaped are kept in `delivery_errors`.
  [[nodiscard]] Pump::Registration deliver_on(Pump& pump, ScriptState& state);

  // What the host answers.
  bool refuse_actors = false;  // every create request fails
  std::int64_t actor_slot = 0;  // the owner slot of new actors
  std::map<std::int64_t, Unit> units;
  bool highlight_result = true;  // what the highlight request gives
  std::map<std::int64_t, PlayerInfo> players;  // by slot; any other slot has no user
  std::int64_t local_player_slot = 0;
  std::optional<PlayerInfo> own_info;
  std::map<std::int64_t, SkillTexts> skill_tips;  // by skill id

  // What the framework asked, oldest first.
  std::vector<std::string> requests;
  std::vector<std::string> delivery_errors;

 private:
  using Changes = std::map<std::int64_t, std::map<std::int64_t, double>>;
  std::int64_t next_actor_ = 1;
  Changes player_changes_;
  std::vector<std::pair<std::int64_t, Entering>> entering_;
  Changes unit_changes_;
  std::vector<std::int64_t> leaving_;
  struct SkillChange {
    std::int64_t unit = 0;
    std::int64_t hash = 0;
    std::map<std::int64_t, double> values;
  };
  std::map<std::int64_t, SkillChange> skill_changes_;
  Changes removed_skills_;  // unit id -> (skill id -> hash)
  // A queued cooldown or buff callback: its name and arguments.
  struct Call {
    const char* name;
    std::vector<double> args;
  };
  std::vector<Call> calls_;
};

}  // namespace host
