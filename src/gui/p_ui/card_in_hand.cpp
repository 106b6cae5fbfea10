// The older set's hand of cards: cards fanned along an arc or laid in a row
// that fill the control. The card under the pointer turns upright, grows,
// rises and pushes its neighbours aside; the hand lays itself out again on
// the next-frame queue whenever its rectangle, its settings or its cards
// change. It builds in the caller's bind store; each card has a store of
// its own, whose interfaces the caller reads as `cards`.
#include "gui/p_ui/card_in_hand.hpp"

#include <cmath>
#include <optional>
#include <vector>

#include "framework/support/logging.hpp"
#include "framework/support/records.hpp"
#include "framework/timer/timer_binding.hpp"
#include "gui/p_ui/card_layout.hpp"
#include "gui/p_ui/p_ui_binding.hpp"
#include "gui/ui/game_events.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

using p_ui::call_method;
using p_ui::new_field;
using p_ui::set_flag;
using p_ui::set_number;
using p_ui::set_text;
namespace hand = p_ui::cards;

constexpr const char* kRemoveWarning = "card_in_hand:remove index out of range :";

// Each name serves as the key in the caller's properties, as the instance's field and as the
// watcher's key, so an entry added to kSettings is picked up by hand_data, hand_define and
// hand_watch alike.
struct Setting {
  const char* name;
  double value;
};

// The settings a caller may write later; `hover_time` is read at creation only.
constexpr Setting kSettings[] = {
    {"radius", 2},      {"max_interval", 10},  {"card_ratio", 0.7},
    {"card_scale", 1.3}, {"hover_up_pos", 0.4}, {"squeeze_offset", 0.5},
};

// Text that Lua can convert to a number is accepted as well; anything else, nil included, gives
// `otherwise`. `record` may be an upvalue index, which animation_step uses to read the instance.
double number_field(lua_State* L, int record, const char* field, double otherwise) {
  lua_getfield(L, record, field);
  int is_number = 0;
  const double value = lua_tonumberx(L, -1, &is_number);
  lua_pop(L, 1);
  return is_number ? value : otherwise;
}

// Most cards one write may ask for (`array`, `add_card`'s count, the
// templates at creation): each is a control tree, so `math.huge` must be
// refused rather than looped over.
constexpr lua_Integer kMaxCards = 1000;

// A card count from a script: below 0 counts as 0; NaN, the infinities and
// counts past kMaxCards are refused with an error naming `what`.
lua_Integer card_count(lua_State* L, double value, const char* what) {
  // The finite test keeps minus infinity from turning into 0, so it still reaches check_whole and
  // is refused there; a plain -3 becomes 0.
  if (std::isfinite(value) && value < 0) value = 0;
  return lua::check_whole(L, value, 0, kMaxCards, what);
}

// An insertion index from a script, clamped to 1 .. count + 1; NaN and the
// infinities are refused.
lua_Integer card_index(lua_State* L, double value, lua_Integer count, const char* what) {
  if (!std::isfinite(value)) luaL_error(L, "%s must be a finite number, got %f", what, static_cast<lua_Number>(value));
  const double last = static_cast<double>(count + 1);
  // With 5 cards the last allowed index is 6, the place after the end: 0 becomes 1, 9 becomes 6,
  // and a value between goes to check_whole unchanged.
  return lua::check_whole(L, value < 1 ? 1 : value > last ? last : value, 1, count + 1, what);
}

// Raw length is dependable only for a list without holes, which is why add_card and take_out shift
// entries instead of leaving gaps. A value that is not a table counts as empty.
lua_Integer list_length(lua_State* L, int list) {
  return lua_istable(L, list) ? static_cast<lua_Integer>(lua_rawlen(L, list)) : 0;
}

// Pushes self[field] (a list the instance keeps), the stack index returned.
int push_list(lua_State* L, int self, const char* field) {
  // The list stays on the stack until the caller drops it; a missing list raises a Lua error, so
  // callers need no check of their own.
  lua_getfield(L, self, field);
  if (!lua_istable(L, -1)) luaL_error(L, "card_in_hand: %s is missing", field);
  return lua_gettop(L);
}

// A request for a layout pass: self:adjust_layout().
void request_layout(lua_State* L, int self) { call_method(L, self, "adjust_layout", 0); }

// The root's rectangle, pushed as four numbers; false (nothing pushed) while
// the host has none.
bool push_rect(lua_State* L, int self) {
  // Calls _ui.rect(_ui). The insert puts the function below its argument, and four results are
  // asked for, so on success the width and height are the top two slots. On failure the stack is
  // cut back to its old height.
  const int top = lua_gettop(L);
  lua_getfield(L, self, "_ui");
  if (!lua_istable(L, -1)) {
    lua_settop(L, top);
    return false;
  }
  lua_getfield(L, -1, "rect");
  lua_insert(L, -2);
  lua_call(L, 1, 4);
  if (!lua_isnumber(L, top + 1)) {
    lua_settop(L, top);
    return false;
  }
  return true;
}

// An instance without a `_ui` table counts as removed too, so add_card, layout_pass and rect_poll
// stop in both cases.
bool root_removed(lua_State* L, int self) {
  lua_getfield(L, self, "_ui");
  const bool removed = !lua_istable(L, -1) || raw_flag(L, lua_gettop(L), "removed");
  lua_pop(L, 1);
  return removed;
}

// ---- definition -------------------------------------------------------------

int hand_data(lua_State* L) {
  // The two lists are created per instance and run in parallel: entry i of `_card_binds` is the
  // bind interface of entry i of `_cards`. Later code changes them in place and does not replace
  // them.
  lua_createtable(L, 0, 12);
  const int self = lua_gettop(L);
  for (const auto& setting : kSettings) set_number(L, self, setting.name, setting.value);
  set_number(L, self, "hover_time", 500);
  // The share of the remaining distance covered by one animation step: at 0.3, a turn from 0
  // towards 10 goes to 3, then to 5.1.
  set_number(L, self, "rotate_speed", 0.3);
  set_number(L, self, "scale_speed", 0.3);
  new_field(L, self, "_cards");
  new_field(L, self, "_card_binds");
  lua_settop(L, self);
  return 1;
}

// Copies the caller's settings from `_prop` into the instance and returns the template of the
// root, an empty panel that grows with its parent. The cards are not part of it; hand_init adds
// them afterwards.
int hand_define(lua_State* L) {
  lua_settop(L, 1);
  lua_getfield(L, 1, "_prop");
  const int prop = 2;
  for (const auto& setting : kSettings) {
    set_number(L, 1, setting.name, number_field(L, prop, setting.name, setting.value));
  }
  const double radius = number_field(L, 1, "radius", 2);
  // Overwrites what the loop stored, because this default depends on the radius. On an arc the
  // interval is an angle in degrees, 10 by default; in a row (radius 0) it is a multiple of the
  // card width, 0.5 by default.
  set_number(L, 1, "max_interval", number_field(L, prop, "max_interval", radius == 0 ? 0.5 : 10));
  set_number(L, 1, "hover_time", number_field(L, prop, "hover_time", 500));
  // The first content template is kept for cards that come without content of their own: those
  // made through `array`, and `add_card` writes that have no `ui`.
  lua_geti(L, prop, 1);
  lua_setfield(L, 1, "_card_template");
  lua_newtable(L);
  const int layout = new_field(L, -1, "layout");
  set_number(L, layout, "grow_width", 1);
  set_number(L, layout, "grow_height", 1);
  lua_pop(L, 1);
  p_ui::make_template(L, "panel");
  return 1;
}

// ---- one card ---------------------------------------------------------------

// The controls of one card around the content template at `content`.
void push_card_template(lua_State* L, int content) {
  // Builds two nested panels and leaves the outer one on the stack. The outer wrapper carries
  // position, rotation and z order; the inner panel carries size, scale and the pointer events,
  // with the content as its only child. The names starting with two underscores are the keys that
  // the layout and animation code later writes in the card's bind store.
  lua_newtable(L);
  const int card = lua_gettop(L);
  set_flag(L, card, "static", false);
  set_flag(L, card, "enable_drag", true);
  set_number(L, card, "scale", 1);
  int bind = new_field(L, card, "bind");
  set_text(L, bind, "scale", "__scale");
  int layout = new_field(L, bind, "layout");
  set_text(L, layout, "width", "__width");
  set_text(L, layout, "height", "__height");
  const int events = new_field(L, bind, "event");
  set_text(L, events, "on_mouse_enter", "__on_mouse_enter");
  set_text(L, events, "on_mouse_leave", "__on_mouse_leave");
  lua_settop(L, card);
  lua_pushvalue(L, content);
  lua_rawseti(L, card, 1);
  p_ui::make_template(L, "panel");

  lua_newtable(L);
  const int wrapper = lua_gettop(L);
  const int transition = new_field(L, wrapper, "transition");
  const int position = new_field(L, transition, "position");
  // Only the position has a transition here. Rotation and scale are moved step by step by
  // animation_step, so a transition on those would run on top of it.
  set_number(L, position, "time", 200);
  set_text(L, position, "func", "linear");
  lua_settop(L, wrapper);
  bind = new_field(L, wrapper, "bind");
  layout = new_field(L, bind, "layout");
  set_text(L, layout, "position", "__position");
  lua_pop(L, 1);
  set_text(L, bind, "rotate", "__rotate");
  set_text(L, bind, "z_index", "__z_index");
  lua_settop(L, wrapper);
  lua_pushvalue(L, card);
  lua_rawseti(L, wrapper, 1);
  // Takes the inner panel's slot away, since the wrapper now refers to it and make_template works
  // on the table at the top of the stack.
  lua_remove(L, card);
  p_ui::make_template(L, "panel");
}

// The card panel's pointer handlers: upvalues 1 the instance, 2 the card
// record; they pass the card's index as of the last layout pass.
template <const char* Method>
int card_pointer(lua_State* L) {
  // The index is read from the record when the event arrives, because insertions and removals
  // renumber the cards. Until the first layout pass it is 0, which push_card rejects, so an early
  // pointer event does nothing.
  lua_settop(L, 0);
  lua_getfield(L, lua_upvalueindex(2), "index");
  call_method(L, lua_upvalueindex(1), Method, 1);
  return 0;
}

// Named arrays are needed because a string literal cannot be a template argument.
constexpr char kEnterCard[] = "enter_card";
constexpr char kLeaveCard[] = "leave_card";

// add_card(self, content template, index)
int hand_add_card(lua_State* L) {
  // Creates the card's controls, records them in both lists and attaches the wrapper to the root.
  // It does not ask for a layout, so that a batch of cards needs one request; a direct caller has
  // to call adjust_layout, or the card stays without a place.
  lua_settop(L, 3);
  luaL_checktype(L, 1, LUA_TTABLE);
  // A removed hand takes no cards: they would have no parent to go to.
  if (root_removed(L, 1)) return 0;
  const int cards = push_list(L, 1, "_cards");
  const int binds = push_list(L, 1, "_card_binds");
  const lua_Integer count = list_length(L, cards);
  lua_Integer index = count + 1;
  if (lua_isnumber(L, 3)) index = card_index(L, lua_tonumber(L, 3), count, "card_in_hand: add_card index");

  push_card_template(L, 2);
  // Every card reuses the same bind names, so each needs its own store; in a shared one, a write
  // for one card would move the others. The insert puts the store under the template, where create
  // is told to find it.
  p_ui::push_new_store(L);
  lua_insert(L, -2);
  p_ui::create(L, "__card_wrapper__", -2);
  const int api = lua_gettop(L);
  const int wrapper = api - 1;

  lua_createtable(L, 0, 8);
  const int card = lua_gettop(L);
  lua_pushvalue(L, wrapper);
  lua_setfield(L, card, "wrapper");
  // Follows the nesting built by push_card_template: the wrapper's first child is the inner panel,
  // and the first child of that is the content.
  lua_getfield(L, wrapper, "child");
  lua_geti(L, -1, 1);
  lua_getfield(L, -1, "child");
  lua_geti(L, -1, 1);
  lua_setfield(L, card, "content");
  lua_settop(L, card);
  lua_pushvalue(L, api);
  lua_setfield(L, card, "bind");
  // 0 marks a card that has not been laid out; count_cards_data is what gives it a real index.
  set_number(L, card, "index", 0);
  set_flag(L, card, "destroyed", false);
  set_flag(L, card, "mouse_on", false);

  // Both lists are shifted by the same amount to keep them parallel. The loop runs from the end,
  // so no entry is overwritten before it is copied: inserting at 2 among 3 moves 3 to 4, then 2 to
  // 3, and then fills 2.
  for (const int list : {cards, binds}) {
    for (lua_Integer i = count; i >= index; --i) {
      lua_rawgeti(L, list, i);
      lua_rawseti(L, list, i + 1);
    }
    lua_pushvalue(L, list == cards ? card : api);
    lua_rawseti(L, list, index);
  }

  lua_getfield(L, 1, "_ui");
  lua_pushvalue(L, wrapper);
  p_ui::add_child(L, -2);
  lua_pop(L, 1);

  // The handlers capture the card's record and not its index, so they keep pointing at the same
  // card however the list is reordered.
  lua_pushvalue(L, 1);
  lua_pushvalue(L, card);
  lua::push<card_pointer<kEnterCard>>(L, 2);
  lua_setfield(L, api, "__on_mouse_enter");
  lua_pushvalue(L, 1);
  lua_pushvalue(L, card);
  lua::push<card_pointer<kLeaveCard>>(L, 2);
  lua_setfield(L, api, "__on_mouse_leave");
  return 0;
}

// Ends the timer in card[field], if any.
void end_timer(lua_State* L, int card, const char* field) {
  // Clearing the field along with the timer keeps the record from holding an ended timer.
  lua_getfield(L, card, field);
  timers::remove(L, -1);
  lua_pop(L, 1);
  lua_pushnil(L);
  lua_setfield(L, card, field);
}

// `index` is the stack slot of the rejected value, not a card number, so the log can show a value
// that was no number at all.
void warn_out_of_range(lua_State* L, int index) {
  log_line(L, host::Level::warn, std::string(kRemoveWarning) + '\t' + lua::to_text(L, index));
}

// Takes entry `index` out of the list at `list`, moving the later ones down.
void take_out(lua_State* L, int list, lua_Integer index) {
  // The caller passes an index within 1 .. n. Taking 2 out of 4 copies 3 to 2 and 4 to 3, then
  // clears 4; taking out the last entry only clears it.
  const lua_Integer n = list_length(L, list);
  for (lua_Integer i = index; i < n; ++i) {
    lua_rawgeti(L, list, i + 1);
    lua_rawseti(L, list, i);
  }
  lua_pushnil(L);
  lua_rawseti(L, list, n);
}

// remove_card(self, index)
int hand_remove_card(lua_State* L) {
  lua_settop(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  const int cards = push_list(L, 1, "_cards");
  const int binds = push_list(L, 1, "_card_binds");
  lua_Integer index = 0;
  // A float such as 2.0 or the text "2" is accepted as 2. What has no whole value becomes 0, so
  // the range test below turns it away with the warning.
  if (!lua_isinteger(L, 2)) {
    int whole = 0;
    index = lua_tointegerx(L, 2, &whole);
    if (!whole) index = 0;
  } else {
    index = lua_tointeger(L, 2);
  }
  if (index < 1 || index > list_length(L, cards)) {
    warn_out_of_range(L, 2);
    return 0;
  }
  lua_rawgeti(L, cards, index);
  const int card = lua_gettop(L);
  // Removing the wrapper under the pointer reports the pointer leaving first.
  lua_getfield(L, card, "wrapper");
  // The record must still be in the lists, with its wrapper and bind interface, while the control
  // is removed: the leave handler looks the card up by index and writes to its store.
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "remove");
    lua_insert(L, -2);
    lua_call(L, 1, 0);
  } else {
    lua_pop(L, 1);
  }
  // hover_fired tests this flag, so a hover callback that still runs for this card reports
  // nothing.
  set_flag(L, card, "destroyed", true);
  for (const char* field : {"wrapper", "content"}) {
    lua_pushnil(L);
    lua_setfield(L, card, field);
  }
  // This has to come after the wrapper's removal, because leave_card, when reported on the way
  // out, starts new rotation and scale loops in these very fields.
  for (const char* field : {"rotate_anim", "scale_anim", "hover_timer"}) end_timer(L, card, field);
  // The leave report may have changed the lists: find the card again.
  const lua_Integer n = list_length(L, cards);
  // The search goes by identity, not by the index given, which may now belong to another card. If
  // the card is already gone from the list, nothing is taken out.
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, cards, i);
    const bool same = lua_rawequal(L, -1, card);
    lua_pop(L, 1);
    if (!same) continue;
    take_out(L, cards, i);
    take_out(L, binds, i);
    break;
  }
  return 0;
}

// ---- layout -----------------------------------------------------------------

hand::HandShape shape_of(lua_State* L, int self) {
  return {number_field(L, self, "radius", 2), number_field(L, self, "max_interval", 10),
          number_field(L, self, "card_ratio", 0.7)};
}

// count_cards_data(self): the card size, each card's rest place and index.
int hand_count_cards(lua_State* L) {
  // Stores results in the instance and the card records only; no control moves until
  // set_cards_position and the rest of layout_pass write them to the bind stores. With no cards or
  // no rectangle the earlier results stay as they are.
  lua_settop(L, 1);
  const int cards = push_list(L, 1, "_cards");
  const lua_Integer n = list_length(L, cards);
  if (n == 0 || !push_rect(L, 1)) return 0;
  // The size is read before lua_settop drops the rectangle from the stack.
  const double width = lua_tonumber(L, -2);
  const double height = lua_tonumber(L, -1);
  lua_settop(L, cards);
  const auto shape = shape_of(L, 1);
  const auto size = hand::card_size(height, shape);
  set_number(L, 1, "_card_width", size.width);
  set_number(L, 1, "_card_height", size.height);
  const auto places = hand::rest_places(static_cast<std::size_t>(n), width, height, shape);
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, cards, i);
    const int card = lua_gettop(L);
    if (!lua_istable(L, card)) {
      lua_pop(L, 1);
      continue;
    }
    const auto& place = places[static_cast<std::size_t>(i - 1)];
    lua_createtable(L, 2, 0);
    lua::push_number(L, place.x);
    lua_rawseti(L, -2, 1);
    lua::push_number(L, place.y);
    lua_rawseti(L, -2, 2);
    lua_setfield(L, card, "position");
    set_number(L, card, "rotate", place.rotate);
    // Renumbering here is what brings the pointer handlers and the stacking order back in line
    // with the list after cards were added or removed.
    set_number(L, card, "index", static_cast<double>(i));
    lua_pop(L, 1);
  }
  return 0;
}

// set_cards_position(self): rest places, or the hovered card up and its
// neighbours aside.
int hand_set_positions(lua_State* L) {
  // Works from the places stored by count_cards_data, so it can run on its own when only the
  // pointer has moved, as enter_card and leave_card do.
  lua_settop(L, 1);
  const int cards = push_list(L, 1, "_cards");
  const lua_Integer n = list_length(L, cards);
  std::vector<hand::Place> rest;
  std::vector<bool> placed;
  std::optional<std::size_t> hovered;
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, cards, i);
    const int card = lua_gettop(L);
    hand::Place place;
    bool has = false;
    if (lua_istable(L, card)) {
      // The first card flagged in list order wins if more than one is flagged, so a single card is
      // raised at a time.
      if (!hovered) {
        lua_getfield(L, card, "mouse_on");
        if (lua_toboolean(L, -1)) hovered = static_cast<std::size_t>(i - 1);
        lua_pop(L, 1);
      }
      // A card added since the last layout has no place yet. It still gets an entry in `rest`, so
      // that entry i - 1 keeps matching card i, but the second loop does not move it.
      if (lua_getfield(L, card, "position") == LUA_TTABLE) {
        lua_rawgeti(L, -1, 1);
        lua_rawgeti(L, -2, 2);
        place.x = lua_tonumber(L, -2);
        place.y = lua_tonumber(L, -1);
        has = true;
      }
    }
    lua_settop(L, card - 1);
    rest.push_back(place);
    placed.push_back(has);
  }
  const auto to = hand::positions(rest, hovered, number_field(L, 1, "_card_width", 0),
                                   number_field(L, 1, "squeeze_offset", 0.5), number_field(L, 1, "hover_up_pos", 0.4));
  for (lua_Integer i = 1; i <= n; ++i) {
    if (!placed[static_cast<std::size_t>(i - 1)]) continue;
    lua_rawgeti(L, cards, i);
    lua_getfield(L, -1, "bind");
    const int api = lua_gettop(L);
    const auto& position = to[static_cast<std::size_t>(i - 1)];
    lua_createtable(L, 2, 0);
    lua::push_number(L, position.x);
    lua_rawseti(L, -2, 1);
    lua::push_number(L, position.y);
    lua_rawseti(L, -2, 2);
    // This write goes to the wrapper's bound position, whose transition makes the card glide
    // there.
    lua_setfield(L, api, "__position");
    lua_settop(L, cards);
  }
  return 0;
}

// One layout pass, from the next-frame queue: upvalue 1 the instance.
int layout_pass(lua_State* L) {
  // Requests are carried out later, so the root may have been removed or may have no rectangle by
  // now; both are tested again here, and the pass then does nothing.
  lua_settop(L, 0);
  const int self = lua_upvalueindex(1);
  if (root_removed(L, self) || !push_rect(L, self)) return 0;
  lua_settop(L, 0);
  // The order matters: count_cards_data writes the places and `_card_width` that
  // set_cards_position reads.
  call_method(L, self, "count_cards_data", 0);
  call_method(L, self, "set_cards_position", 0);
  const int cards = push_list(L, self, "_cards");
  const double width = number_field(L, self, "_card_width", 0);
  const double height = number_field(L, self, "_card_height", 0);
  const lua_Integer n = list_length(L, cards);
  // Stacking is written for all cards first, then rotation, then size. A card under the pointer is
  // left out of the first two, so a layout during hovering does not put it back among the others
  // or tilt it; its size is still updated.
  for (const int pass : {0, 1, 2}) {
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_rawgeti(L, cards, i);
      const int card = lua_gettop(L);
      if (!lua_istable(L, card)) {
        lua_settop(L, cards);
        continue;
      }
      lua_getfield(L, card, "bind");
      const int api = lua_gettop(L);
      lua_getfield(L, card, "mouse_on");
      const bool mouse_on = lua_toboolean(L, -1);
      lua_pop(L, 1);
      if (pass == 0 && !mouse_on) {
        lua_getfield(L, card, "index");
        lua_setfield(L, api, "__z_index");
      } else if (pass == 1 && !mouse_on) {
        lua_getfield(L, card, "rotate");
        lua_setfield(L, api, "__rotate");
      } else if (pass == 2) {
        lua::push_number(L, width);
        lua_setfield(L, api, "__width");
        lua::push_number(L, height);
        lua_setfield(L, api, "__height");
      }
      lua_settop(L, cards);
    }
  }
  return 0;
}

// adjust_layout(self): one pass on the next-frame queue per request.
int hand_adjust_layout(lua_State* L) {
  // The pass reads the lists and settings when it runs, not when it was asked for, so changes made
  // after the request but before the pass are included.
  lua_settop(L, 1);
  luaL_checktype(L, 1, LUA_TTABLE);
  p_ui::push_method<layout_pass>(L, 1);
  p_ui::queue_next(L);
  return 0;
}

// ---- the pointer ------------------------------------------------------------

// The card at `index` (1-based) pushed, or false (nothing pushed).
bool push_card(lua_State* L, int self, int index) {
  // Only the card is left on the stack. The pointer methods cut the stack to two arguments first
  // and therefore find the card in slot 3.
  int whole = 0;
  const lua_Integer i = lua_tointegerx(L, index, &whole);
  const int cards = push_list(L, self, "_cards");
  if (!whole || i < 1 || i > list_length(L, cards)) {
    lua_pop(L, 1);
    return false;
  }
  lua_rawgeti(L, cards, i);
  lua_remove(L, cards);
  return true;
}

// self:emit(event, index, content, bind interface of the card at `card`).
void emit_card(lua_State* L, int self, const char* event, int index, int card) {
  // `index` and `card` have to be absolute or upvalue indices, since the pushes here would shift a
  // relative one; hover_fired passes upvalue indices.
  lua_pushvalue(L, index);
  lua_getfield(L, card, "content");
  lua_getfield(L, card, "bind");
  p_ui::emit(L, self, event, 3);
}

// `value` is a stack slot and must be absolute, because the bind interface is pushed before it is
// read.
void set_z_index(lua_State* L, int card, int value) {
  lua_getfield(L, card, "bind");
  lua_pushvalue(L, value);
  lua_setfield(L, -2, "__z_index");
  lua_pop(L, 1);
}

// The card's animation of `attribute` towards the value at `target`:
// self:card_attribute_to(card, attribute, target).
void animate_to(lua_State* L, int self, int card, const char* attribute, int target) {
  lua_pushvalue(L, card);
  lua_pushstring(L, attribute);
  lua_pushvalue(L, target);
  call_method(L, self, "card_attribute_to", 3);
}

// enter_card(self, index)
int hand_enter_card(lua_State* L) {
  // An index that names no card ends the call before anything changes. Otherwise the neighbours
  // move first, then the animations and the hover timer start, and the event comes last, when the
  // card's state is already updated.
  lua_settop(L, 2);
  if (!push_card(L, 1, 2)) return 0;
  const int card = 3;
  // The flag must be set before set_cards_position, which finds the raised card by it.
  set_flag(L, card, "mouse_on", true);
  call_method(L, 1, "set_cards_position", 0);
  lua_pushinteger(L, 0);
  animate_to(L, 1, card, "rotate", lua_gettop(L));
  lua_getfield(L, 1, "card_scale");
  animate_to(L, 1, card, "scale", lua_gettop(L));
  // Lifts the card over its neighbours, whose z order is their list index.
  lua_pushinteger(L, 9999);
  set_z_index(L, card, lua_gettop(L));
  lua_settop(L, card);
  lua_pushvalue(L, 2);
  call_method(L, 1, "hover_card", 1);
  emit_card(L, 1, "on_mouse_enter_card", 2, card);
  return 0;
}

// leave_card(self, index)
int hand_leave_card(lua_State* L) {
  lua_settop(L, 2);
  if (!push_card(L, 1, 2)) return 0;
  const int card = 3;
  // Clearing the flag first lets set_cards_position send the cards back to rest, or arrange them
  // around another card that is still flagged.
  set_flag(L, card, "mouse_on", false);
  call_method(L, 1, "set_cards_position", 0);
  // The card turns back to the angle from the last layout, or to 0 if it has not been laid out
  // yet.
  lua_getfield(L, card, "rotate");
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_pushinteger(L, 0);
  }
  animate_to(L, 1, card, "rotate", lua_gettop(L));
  lua_pushinteger(L, 1);
  animate_to(L, 1, card, "scale", lua_gettop(L));
  // Slot 2 holds the index, the same z order that layout_pass gives a resting card.
  set_z_index(L, card, 2);
  lua_settop(L, card);
  // Leaving before `hover_time` has passed ends the wait, so no hover event follows.
  end_timer(L, card, "hover_timer");
  emit_card(L, 1, "on_mouse_leave_card", 2, card);
  return 0;
}

// The hover timer's callback: upvalues 1 the instance, 2 the card, 3 the
// index it had when the pointer entered.
int hover_fired(lua_State* L) {
  lua_settop(L, 0);
  lua_getfield(L, lua_upvalueindex(2), "destroyed");
  if (lua_toboolean(L, -1)) return 0;
  // The wait has just run out, so the field is cleared without removing the timer.
  lua_pushnil(L);
  lua_setfield(L, lua_upvalueindex(2), "hover_timer");
  emit_card(L, lua_upvalueindex(1), "on_mouse_hover_card", lua_upvalueindex(3), lua_upvalueindex(2));
  return 0;
}

// hover_card(self, index)
int hand_hover_card(lua_State* L) {
  lua_settop(L, 2);
  if (!push_card(L, 1, 2)) return 0;
  const int card = 3;
  // Ends an earlier wait first, so a card has at most one hover timer and a repeated call starts
  // the time afresh.
  end_timer(L, card, "hover_timer");
  lua_pushvalue(L, 1);
  lua_pushvalue(L, card);
  lua_pushvalue(L, 2);
  lua::push<hover_fired>(L, 3);
  timers::push_wait(L, number_field(L, 1, "hover_time", 500), -1);
  lua_setfield(L, card, "hover_timer");
  return 0;
}

// Ties an attribute to its places in the card's store, the card's record and the instance.
// Rotation and scale use separate timer fields, so both can run at once.
struct Animated {
  const char* bound;  // the card's bind name
  const char* timer;  // the card's field holding the loop
  const char* speed;  // the instance's member
  double rest;        // the value before any write
};

std::optional<Animated> animated(std::string_view attribute) {
  if (attribute == "rotate") return Animated{"__rotate", "rotate_anim", "rotate_speed", 0};
  if (attribute == "scale") return Animated{"__scale", "scale_anim", "scale_speed", 1};
  return std::nullopt;
}

// One step of an animation: upvalues 1 the instance, 2 the card, 3 the
// attribute, 4 the target; called with the loop timer.
int animation_step(lua_State* L) {
  // Keeps the loop timer in slot 1, where the remove and pause calls below expect it.
  lua_settop(L, 1);
  const auto what = animated(lua::to_view(L, lua_upvalueindex(3)));
  lua_getfield(L, lua_upvalueindex(2), "bind");
  const int api = lua_gettop(L);
  if (!what || !lua_istable(L, api)) {
    timers::remove(L, 1);
    return 0;
  }
  // Starting from the value in the store lets a new animation carry on from where a replaced one
  // stopped, for example when the pointer leaves while the card is still growing.
  const double value = number_field(L, api, what->bound, what->rest);
  const double target = lua_tonumber(L, lua_upvalueindex(4));
  // Growing from 1 to 1.3 at speed 0.3 gives 1.09, 1.153 and about 1.197; the fourth step comes
  // within 0.1 of the target and lands on 1.3.
  const auto step = hand::animate(value, target, number_field(L, lua_upvalueindex(1), what->speed, 0.3));
  lua::push_number(L, step.value);
  lua_setfield(L, api, what->bound);
  // The loop is paused, not removed; it stays in the card's field until end_timer clears it, at
  // the next animation of this attribute or when the card is removed.
  if (step.settled) timers::pause(L, 1);
  return 0;
}

// card_attribute_to(self, card, attribute, target)
int hand_attribute_to(lua_State* L) {
  lua_settop(L, 4);
  luaL_checktype(L, 2, LUA_TTABLE);
  const auto what = animated(lua::check_view(L, 3));
  if (!what) luaL_argerror(L, 3, "rotate or scale expected");
  lua_Number target = luaL_checknumber(L, 4);
  // The arguments are checked before this, so a bad call leaves the running animation alone.
  // Without ending the old loop, two loops would pull the same value towards different targets.
  end_timer(L, 2, what->timer);
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  lua_pushnumber(L, target);
  lua::push<animation_step>(L, 4);
  timers::push_loop(L, 15, -1);
  lua_setfield(L, 2, what->timer);
  lua_pop(L, 1);
  return 0;
}

// ---- start ------------------------------------------------------------------

// Writes the root's rectangle at the top four slots into self._rect;
// answers whether it differs from the one recorded.
bool record_rect(lua_State* L, int self) {
  // Expects the rectangle's four numbers on top of the stack and removes them. All four are
  // compared and stored, even after a difference is found, so the record is complete for the next
  // poll.
  const int first = lua_gettop(L) - 3;
  bool changed = false;
  if (lua_getfield(L, self, "_rect") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_createtable(L, 4, 0);
    lua_pushvalue(L, -1);
    lua_setfield(L, self, "_rect");
    // A first recording counts as a change.
    changed = true;
  }
  const int rect = lua_gettop(L);
  for (int i = 0; i < 4; ++i) {
    lua_rawgeti(L, rect, i + 1);
    if (!lua_rawequal(L, -1, first + i)) changed = true;
    lua_pop(L, 1);
    lua_pushvalue(L, first + i);
    lua_rawseti(L, rect, i + 1);
  }
  lua_settop(L, first - 1);
  return changed;
}

// The rectangle loop: upvalue 1 the instance; called with the timer.
int rect_poll(lua_State* L) {
  // Compares the rectangle at each turn of the loop and asks for a layout only when it differs.
  // The loop ends itself once the root is gone.
  lua_settop(L, 1);
  const int self = lua_upvalueindex(1);
  if (root_removed(L, self)) {
    timers::remove(L, 1);
    return 0;
  }
  // record_rect runs only after push_rect has succeeded, since it needs the four numbers.
  if (push_rect(L, self) && record_rect(L, self)) request_layout(L, self);
  return 0;
}

// The first next-frame step: upvalue 1 the instance.
int hand_start(lua_State* L) {
  lua_settop(L, 0);
  const int self = lua_upvalueindex(1);
  request_layout(L, self);
  // Recording the rectangle now keeps the first poll from asking for the same layout again. If the
  // host has none yet, nothing is recorded, and the first poll that finds one counts as a change
  // and starts the layout.
  if (push_rect(L, self)) record_rect(L, self);
  p_ui::push_method<rect_poll>(L, self);
  timers::push_loop(L, 30, -1);
  lua_setfield(L, self, "_rect_loop");
  return 0;
}

int hand_on_resolution(lua_State* L) {
  request_layout(L, lua_upvalueindex(1));
  return 0;
}

// Creates the first cards: `array` copies of the first template if that number is above 0,
// otherwise one card for each template in the list. Both ways call add_card without an index, so
// the cards keep their order.
int hand_init(lua_State* L) {
  lua_settop(L, 1);
  lua_getfield(L, 1, "_prop");
  const int prop = 2;
  lua_getfield(L, prop, "array");
  int is_number = 0;
  const double array = lua_tonumberx(L, -1, &is_number);
  lua_pop(L, 1);
  const lua_Integer count = is_number ? card_count(L, array, "card_in_hand: array") : 0;
  if (count > 0) {
    for (lua_Integer i = 0; i < count; ++i) {
      lua_getfield(L, 1, "_card_template");
      call_method(L, 1, "add_card", 1);
    }
  } else {
    const lua_Unsigned length = lua_rawlen(L, prop);
    if (length > static_cast<lua_Unsigned>(kMaxCards)) luaL_error(L, "card_in_hand: more than %I cards", kMaxCards);
    const auto n = static_cast<lua_Integer>(length);
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_geti(L, prop, i);
      call_method(L, 1, "add_card", 1);
    }
  }
  lua_getfield(L, 1, "_parent");
  lua_getfield(L, -1, "api");
  // The caller gets the list itself, not a copy, so `cards` follows later additions and removals
  // without being written again.
  lua_getfield(L, 1, "_card_binds");
  lua_setfield(L, -2, "cards");
  lua_settop(L, prop);
  // The first layout and the rectangle loop are left to the next frame.
  p_ui::push_method<hand_start>(L, 1);
  p_ui::queue_next(L);
  p_ui::push_method<hand_on_resolution>(L, 1);
  ui::on_game_event(L, "画面-分辨率变化");
  return 0;
}

// ---- operations -------------------------------------------------------------

int watch_array(lua_State* L) {
  // Brings the hand to the wanted number of cards by adding or removing at the end, so the cards
  // before that point stay. A value that is not a number is ignored.
  const int value = lua_gettop(L);
  const int self = lua_upvalueindex(1);
  int is_number = 0;
  const double wanted = lua_tonumberx(L, value, &is_number);
  if (!is_number) return 0;
  const lua_Integer target = card_count(L, wanted, "card_in_hand: array");
  const int cards = push_list(L, self, "_cards");
  const lua_Integer count = list_length(L, cards);
  for (lua_Integer i = count; i < target; ++i) {
    lua_getfield(L, self, "_card_template");
    call_method(L, self, "add_card", 1);
  }
  // Going down from the highest index keeps the remaining indices valid: from 5 cards to 3, it
  // removes 5, then 4.
  for (lua_Integer i = count; i > target; --i) {
    lua_pushinteger(L, i);
    call_method(L, self, "remove_card", 1);
  }
  request_layout(L, self);
  return 0;
}

// Takes a table with optional `ui`, `index` and `count`; by default one card made from the kept
// template goes to the end. Index and count are both checked before the first card is made, so a
// refused write adds nothing.
int watch_add_card(lua_State* L) {
  const int value = lua_gettop(L);
  const int self = lua_upvalueindex(1);
  if (!lua_istable(L, value)) return 0;
  const int cards = push_list(L, self, "_cards");
  const lua_Integer count = list_length(L, cards);
  const lua_Integer index =
      card_index(L, number_field(L, value, "index", static_cast<double>(count + 1)), count, "card_in_hand: add_card index");
  const lua_Integer times = card_count(L, number_field(L, value, "count", 1), "card_in_hand: add_card count");
  if (lua_getfield(L, value, "ui") == LUA_TNIL) {
    lua_pop(L, 1);
    lua_getfield(L, self, "_card_template");
  }
  const int content = lua_gettop(L);
  // Each card goes in at the same index and pushes the one before it along, so the last one made
  // stands first of the batch.
  for (lua_Integer i = 0; i < times; ++i) {
    lua_pushvalue(L, content);
    lua_pushinteger(L, index);
    call_method(L, self, "add_card", 2);
  }
  request_layout(L, self);
  return 0;
}

// Takes a list of indices or a single one. The indices of a list refer to the hand as it was at
// the write, so they are gathered and ordered before any card is removed.
int watch_remove_card(lua_State* L) {
  const int value = lua_gettop(L);
  const int self = lua_upvalueindex(1);
  if (lua_istable(L, value)) {
    const int cards = push_list(L, self, "_cards");
    const lua_Integer count = list_length(L, cards);
    std::vector<std::int64_t> given;
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, value));
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_rawgeti(L, value, i);
      int whole = 0;
      const lua_Integer index = lua_tointegerx(L, -1, &whole);
      if (whole) {
        given.push_back(index);
      } else {
        warn_out_of_range(L, lua_gettop(L));
      }
      lua_pop(L, 1);
    }
    // With 4 cards, {2, 5, 3, 2} warns about 5, then removes 3 and 2, each once.
    const auto removal = hand::removal_order(given, count);
    for (const auto index : removal.out_of_range) {
      lua_pushinteger(L, index);
      warn_out_of_range(L, lua_gettop(L));
      lua_pop(L, 1);
    }
    for (const auto index : removal.indices) {
      lua_pushinteger(L, index);
      call_method(L, self, "remove_card", 1);
    }
  } else {
    // A single value needs no check here, because remove_card does the range test and the warning.
    lua_pushvalue(L, value);
    call_method(L, self, "remove_card", 1);
  }
  request_layout(L, self);
  return 0;
}

// A setting's watcher: upvalues 1 the instance, 2 the setting's name.
int watch_setting(lua_State* L) {
  const int value = lua_gettop(L);
  if (value < 1 || lua_isnil(L, value)) return 0;
  int is_number = 0;
  const double v = lua_tonumberx(L, value, &is_number);
  if (!is_number) return 0;
  // Negative numbers become 0, and so does NaN, as its comparison with 0 is false.
  lua::push_number(L, v > 0 ? v : 0);
  lua_setfield(L, lua_upvalueindex(1), lua_tostring(L, lua_upvalueindex(2)));
  request_layout(L, lua_upvalueindex(1));
  return 0;
}

int hand_watch(lua_State* L) {
  lua_settop(L, 1);
  p_ui::push_watch(L, 1,
                   {{"array", lua::fn<watch_array>},
                    {"add_card", lua::fn<watch_add_card>},
                    {"remove_card", lua::fn<watch_remove_card>}});
  // One function serves all these settings, so each closure carries its setting's name.
  // `hover_time` is not in the table and gets no watcher.
  for (const auto& setting : kSettings) {
    lua_pushvalue(L, 1);
    lua_pushstring(L, setting.name);
    lua::push<watch_setting>(L, 2);
    lua_setfield(L, -2, setting.name);
  }
  return 1;
}

}  // namespace

// Builds the control's definition: its methods, the events it can emit and the properties it
// takes. The methods are looked up by name through call_method, so a name here must match the one
// used in those calls.
int open_p_ui_card_in_hand(lua_State* L) {
  static const luaL_Reg members[] = {
      {"data", lua::fn<hand_data>},
      {"define", lua::fn<hand_define>},
      {"init", lua::fn<hand_init>},
      {"watch", lua::fn<hand_watch>},
      {"add_card", lua::fn<hand_add_card>},
      {"remove_card", lua::fn<hand_remove_card>},
      {"enter_card", lua::fn<hand_enter_card>},
      {"leave_card", lua::fn<hand_leave_card>},
      {"hover_card", lua::fn<hand_hover_card>},
      {"card_attribute_to", lua::fn<hand_attribute_to>},
      {"count_cards_data", lua::fn<hand_count_cards>},
      {"set_cards_position", lua::fn<hand_set_positions>},
      {"adjust_layout", lua::fn<hand_adjust_layout>},
      {nullptr, nullptr},
  };
  lua_newtable(L);
  lua::set_functions(L, members);
  // These must match the names passed to emit_card.
  p_ui::push_texts(L, {"on_mouse_enter_card", "on_mouse_leave_card", "on_mouse_hover_card"});
  lua_setfield(L, -2, "event");
  p_ui::push_texts(L, {"radius", "max_interval", "card_ratio", "card_scale", "hover_up_pos", "squeeze_offset",
                       "hover_time", "array", "add_card", "remove_card"});
  lua_setfield(L, -2, "prop");
  // The definition is needed twice, once for the registration and once as the module's result.
  lua_pushvalue(L, -1);
  p_ui::register_control(L, "card_in_hand");
  return 1;
}

}  // namespace framework
