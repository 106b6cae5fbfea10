/*
 * Builds state definitions in two calls and plays them when a state is entered. The first call
 * parses the target selectors, parks the list in a holder kept per Lua state and returns the
 * second-stage function, which moves the list into the record of key frames and replaces each
 * frame with an entry action. That action walks targets and frame values in step, assigning plain
 * values at once and handing transitions to the host's "animate". The holder has a single slot, so
 * the second call has to come before another first call replaces the list.
 */
#include "gui/key_frame_state/key_frame_state_binding.hpp"

#include <string>
#include <vector>

#include "framework/support/kept.hpp"
#include "framework/support/records.hpp"
#include "gui/control_util/control_util_binding.hpp"
#include "gui/selector/selector_binding.hpp"
#include "gui/ui/deep_copy.hpp"
#include "gui/ui/gui_proxy.hpp"
#include "gui/ui/ui_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

// A transition made from one value without `time` takes the duration the
// several-value form defaults to.
constexpr lua_Number kDefaultMs = 500;

// Only its address matters, as the key of the kept holder.
const char kPendingKey = 0;

// The holder of the pending target list between the two stages.
void push_pending_holder(lua_State* L) {
  // Both paths leave exactly one value on the stack, the holder, which callers index from the top.
  if (push_kept(L, &kPendingKey)) return;
  lua_newtable(L);
  keep(L, &kPendingKey);
}

// Reads the mark raw, so no metamethod of a value runs, and leaves the stack as it was.
bool is_transition(lua_State* L, int value) {
  if (!lua_istable(L, value)) return false;
  push_raw(L, value, "__type");
  const bool yes = lua_type(L, -1) == LUA_TSTRING && lua::to_view(L, -1) == "transition";
  lua_pop(L, 1);
  return yes;
}

// The step of an animation: upvalue 1 the selector its values go through.
int animation_step(lua_State* L) {
  lua_settop(L, 1);
  selector::assign(L, lua_upvalueindex(1), 1);
  return 0;
}

// The start of an animation on a created control. Upvalues: name, step,
// start, end, easing, duration.
int start_animation(lua_State* L) {
  lua_settop(L, 1);
  std::vector<host::ControlValue> args;
  // The closure is shared by all controls of one target, so the control's id is the one argument
  // that comes from the call and not from an upvalue.
  for (int i = 1; i <= 6; ++i) {
    lua_pushvalue(L, lua_upvalueindex(i));
    args.push_back(ui::value_at(L, lua_gettop(L)));
  }
  ui::host_call(L, "animate", ui::id_of(L, 1), std::move(args));
  return 0;
}

// The entry action of a state value: (instance, previous, new). Upvalue 1
// the state definition.
int enter_state(lua_State* L) {
  lua_settop(L, 3);
  const int definition = lua_upvalueindex(1);
  push_raw(L, definition, "__targets");
  const int targets = lua_gettop(L);
  // The frame comes from `__data` because the definition's own entry for this state value now
  // holds the entry action.
  push_raw(L, definition, "__data");
  lua_pushvalue(L, 3);
  lua_rawget(L, -2);
  lua_remove(L, -2);
  const int frame = lua_gettop(L);
  if (!lua_istable(L, targets)) return 0;
  for (lua_Integer i = 1; i <= static_cast<lua_Integer>(lua_rawlen(L, targets)); ++i) {
    lua_rawgeti(L, targets, i);
    selector::build(L, -1, 1);
    const int selector = lua_gettop(L);
    // Target i pairs with frame value i. With two targets and the frame {10}, the first is
    // assigned 10 and the second nil; a state without a frame table gives nil for each target.
    if (lua_istable(L, frame)) lua_rawgeti(L, frame, i);
    else lua_pushnil(L);
    const int value = lua_gettop(L);
    if (!is_transition(L, value)) {
      selector::assign(L, selector, value);
      lua_settop(L, frame);
      continue;
    }
    push_raw(L, value, "time");
    // No `time` means 500 ms. Zero, a negative number or a non-numeric value, which lua_tonumber
    // reads as 0, takes the branch below and is assigned without animation.
    const lua_Number time = lua_isnil(L, -1) ? kDefaultMs : lua_tonumber(L, -1);
    lua_pop(L, 1);
    lua_rawgeti(L, value, 1);
    const int end = lua_gettop(L);
    if (time <= 0) {
      selector::assign(L, selector, end);
      lua_settop(L, frame);
      continue;
    }
    // From here to the closure the pushes must follow start_animation's upvalue order. The name
    // joins the new state value and the target's index: state "open", target 2 gives "open2".
    lua_pushstring(L, (lua::to_text(L, 3) + std::to_string(i)).c_str());  // name
    lua_pushvalue(L, selector);
    lua::push<animation_step>(L, 1);
    const int start_at = lua_gettop(L) + 1;
    // The selector may yield several results or none, but the closure needs one start value: three
    // results are cut to the first, none becomes nil. It is read on entry, so a control created
    // later still starts from this value.
    const int results = selector::get(L, selector);
    lua_settop(L, start_at + (results > 0 ? 0 : -1));
    if (results == 0) lua_pushnil(L);
    lua_pushvalue(L, end);
    push_raw(L, value, "func");
    lua_pushnumber(L, time);
    lua::push<start_animation>(L, 6);
    const int task = lua_gettop(L);
    selector::push_targets(L, selector);
    const int controls = lua_gettop(L);
    // One task serves each control the selector matches, deferred until that control is created;
    // entries that give no table are skipped.
    for (lua_Integer c = 1; c <= static_cast<lua_Integer>(lua_rawlen(L, controls)); ++c) {
      lua_rawgeti(L, controls, c);
      control_util::push_ui(L, -1);
      if (lua_istable(L, -1)) control_util::call_after_created(L, -1, task);
      lua_settop(L, controls);
    }
    lua_settop(L, frame);
  }
  return 0;
}

// The second stage: record of key frames by state value -> the definition.
int key_frames(lua_State* L) {
  lua_settop(L, 1);
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_newtable(L);
  const int data = 2;
  lua_newtable(L);
  const int keys = 3;
  lua_Integer count = 0;
  lua_pushnil(L);
  // Turns key, value into key, key, value, so the rawset eats one copy of the key and lua_next
  // still finds the other on top.
  while (lua_next(L, 1)) {
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, data);
    lua_pushvalue(L, -1);
    lua_rawseti(L, keys, ++count);
  }
  for (lua_Integer i = 1; i <= count; ++i) {
    lua_rawgeti(L, keys, i);
    // The upvalue is the record itself, not a copy, so the entry actions see `__targets` and
    // `__data` although both are set further down.
    lua_pushvalue(L, 1);
    lua::push<enter_state>(L, 1);
    lua_rawset(L, 1);
  }
  // Runs after the keys were gathered, so `__targets` is not taken for a state value. With nothing
  // parked the list is empty and entering a state does nothing; clearing the slot keeps a later
  // record from picking up these targets.
  push_pending_holder(L);
  lua_rawgeti(L, -1, 1);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
  }
  lua_setfield(L, 1, "__targets");
  lua_pushnil(L);
  lua_rawseti(L, -2, 1);
  lua_pop(L, 1);
  lua_pushvalue(L, data);
  lua_setfield(L, 1, "__data");
  lua_settop(L, 1);
  return 1;
}

// Parses each selector text once here, so entering a state only has to build the parsed form
// against its instance.
int key_frame_state_info(lua_State* L) {
  lua_settop(L, 1);
  luaL_checktype(L, 1, LUA_TTABLE);
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, 1));
  lua_createtable(L, static_cast<int>(n), 0);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, 1, i);
    selector::push_parsed(L, -1);
    lua_rawseti(L, 2, i);
    lua_pop(L, 1);
  }
  push_pending_holder(L);
  lua_pushvalue(L, 2);
  lua_rawseti(L, -2, 1);
  lua::push<key_frames>(L);
  return 1;
}

// Returns one transition per value: {10, 20, func = f} gives two tables holding 10 and 20, each
// with f and time 500. A table with at most one value is marked and returned itself, its missing
// `time` left to enter_state.
int anim_trans(lua_State* L) {
  lua_settop(L, 1);
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushliteral(L, "transition");
  lua_setfield(L, 1, "__type");
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, 1));
  if (n <= 1) return 1;
  lua_createtable(L, static_cast<int>(n), 0);
  const int elements = 2;
  // Moves the values out first, so the deep copies below carry only the shared fields and each
  // value is passed on as it is, not copied.
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, 1, i);
    lua_rawseti(L, elements, i);
    lua_pushnil(L);
    lua_rawseti(L, 1, i);
  }
  if (push_raw(L, 1, "time") == LUA_TNIL) {
    lua_pushinteger(L, static_cast<lua_Integer>(kDefaultMs));
    set_raw(L, 1, "time");
  }
  lua_pop(L, 1);
  // The results pile up on the stack, one per value, so room for all of them is claimed before the
  // loop.
  luaL_checkstack(L, static_cast<int>(n) + 4, "too many transitions");
  for (lua_Integer i = 1; i <= n; ++i) {
    ui::deep_copy(L, 1);
    lua_rawgeti(L, elements, i);
    lua_rawseti(L, -2, 1);
  }
  return static_cast<int>(n);
}

}  // namespace

// The second stage is not listed here; scripts get it only as the result of
// `key_frame_state_info`.
int open_key_frame_state(lua_State* L) {
  static constexpr luaL_Reg kFunctions[] = {{"key_frame_state_info", lua::fn<key_frame_state_info>},
                                            {"anim_trans", lua::fn<anim_trans>},
                                            {nullptr, nullptr}};
  lua_createtable(L, 0, 2);
  lua::set_functions(L, kFunctions);
  return 1;
}

}  // namespace framework
