/*
 * Turns Lua arguments and native fields into host props and describes elements with them. Theme
 * and style lookups read the facade from the running function's first upvalue, so they work only
 * while a widget function is being called. Drawing follows one path: an Element is opened, `give`
 * sets props on it while it is open, and `close` ends it, inner elements before outer ones.
 * Reading helpers leave the Lua stack as they found it, whereas a Style keeps two records pushed
 * for as long as it is used.
 */
#include "imgui/kit/widget_kit.hpp"

#include <cmath>
#include <memory>
#include <string>

#include "controls/icons/icons_binding.hpp"
#include "gui/ui/control_values.hpp"
#include "imgui/imgui/host_calls.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace imgui::kit {

namespace {

host::ControlFields fields_of(std::initializer_list<Field> fields) {
  host::ControlFields out;
  for (const auto& [key, value] : fields) {
    // A field without a value is skipped, so it does not erase an earlier one with the same key;
    // of two that hold values, the later wins.
    if (!std::holds_alternative<std::monostate>(value)) out.insert_or_assign(std::string(key), value);
  }
  return out;
}

}  // namespace

ControlValue record(std::initializer_list<Field> fields) {
  auto table = std::make_shared<host::ControlTable>();
  table->fields = fields_of(fields);
  return table;
}

void give(lua_State* L, std::initializer_list<Field> fields) { service(L).props(fields_of(fields)); }

ControlValue value_at(lua_State* L, int index) {
  if (lua_isnoneornil(L, index)) return {};
  return framework::ui::to_control_value(L, index);
}

ControlValue value_or(lua_State* L, int index, ControlValue otherwise) {
  // Only nil, false and a missing argument select `otherwise`; 0 and "" count as true in Lua and
  // are kept.
  return lua_toboolean(L, index) ? value_at(L, index) : std::move(otherwise);
}

ControlValue text(std::string_view text) { return std::string(text); }

ControlValue number(double n) {
  lua_Integer whole = 0;
  // The range test comes first because casting a double that does not fit an integer is undefined.
  // Then 3.0 becomes the integer 3, while 2.5 truncates to 2, differs from it and stays a double.
  if (lua_numbertointeger(n, &whole) && static_cast<double>(whole) == n) return static_cast<std::int64_t>(whole);
  return n;
}

ControlValue theme_value(lua_State* L, const char* key) {
  lua_pushliteral(L, "theme");
  lua_rawget(L, kFacade);
  ControlValue value;
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, key);  // themes may read missing keys from the defaults
    value = value_at(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return value;
}

Style::Style(lua_State* L, const char* widget, int style_id) : L_(L), widget_(widget) {
  // Made absolute before anything is pushed, since a negative index would then point at another
  // slot.
  style_id = lua_absindex(L, style_id);
  lua_pushliteral(L, "style");
  lua_rawget(L, kFacade);
  if (!lua_istable(L, -1)) lua::raise(L, "the immediate-mode facade has no style registry");
  lua_getfield(L, -1, widget);
  if (!lua_istable(L, -1)) lua::raise(L, std::string("no styles for the widget ") + widget);
  lua_remove(L, -2);
  const int entry = lua_gettop(L);
  if (lua_isnoneornil(L, style_id)) {
    lua_pushnil(L);
  } else {
    lua_pushvalue(L, style_id);
    lua_gettable(L, entry);
  }
  lua_getfield(L, entry, "default");
  lua_remove(L, entry);
  // With the widget's table removed, the chosen and default records are the top two slots. Their
  // indices are absolute, so values may be pushed above them, but popping below them ends the
  // style's use.
  chosen_ = lua_gettop(L) - 1;
  fallback_ = chosen_ + 1;
}

void Style::push(const char* key) const {
  if (lua_istable(L_, chosen_)) {
    // Only nil falls through to the default record: a field set to false in the chosen style is
    // taken as it is.
    if (lua_getfield(L_, chosen_, key) != LUA_TNIL) return;
    lua_pop(L_, 1);
  }
  if (lua_istable(L_, fallback_)) {
    lua_getfield(L_, fallback_, key);
    return;
  }
  lua_pushnil(L_);
}

ControlValue Style::value(const char* key) const {
  push(key);
  ControlValue value = value_at(L_, -1);
  lua_pop(L_, 1);
  return value;
}

double Style::number(const char* key, bool nonzero) const {
  push(key);
  int is_number = 0;
  const double n = lua_tonumberx(L_, -1, &is_number);
  lua_pop(L_, 1);
  // Text that reads as a number is accepted by the conversion above; NaN and the infinities are
  // refused here, and 0 only when asked.
  if (!is_number || !std::isfinite(n) || (nonzero && n == 0)) {
    lua::raise(L_, std::string("the ") + widget_ + " style's " + key +
                       (nonzero ? " is a finite number other than 0" : " is a finite number"));
  }
  return n;
}

std::optional<std::int64_t> whole_at(lua_State* L, int index) {
  // The type is tested first because the conversion below would also accept a text such as "3".
  // The number 3.0 passes as 3, and 3.5 gives nothing.
  if (lua_type(L, index) != LUA_TNUMBER) return std::nullopt;
  int is_whole = 0;
  const lua_Integer n = lua_tointegerx(L, index, &is_whole);
  if (!is_whole) return std::nullopt;
  return static_cast<std::int64_t>(n);
}

std::optional<std::vector<ByteRange>> ranges_at(lua_State* L, int index) {
  index = lua_absindex(L, index);
  if (lua_isnoneornil(L, index)) return std::nullopt;
  luaL_argcheck(L, lua_istable(L, index), index, "marked ranges are a list of {st, ed} records");
  std::vector<ByteRange> ranges;
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, index));
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, index, i);
    bool good = lua_istable(L, -1);
    ByteRange range;
    if (good) {
      lua_getfield(L, -1, "st");
      lua_getfield(L, -2, "ed");
      const auto st = whole_at(L, -2);
      const auto ed = whole_at(L, -1);
      good = st && ed;
      if (good) range = {*st, *ed};
      // Both fields are popped whether or not they were whole numbers, so the pop after the block
      // finds the entry itself on top.
      lua_pop(L, 2);
    }
    lua_pop(L, 1);
    luaL_argcheck(L, good, index, "a marked range has whole-number st and ed");
    ranges.push_back(range);
  }
  if (ranges.empty()) return std::nullopt;
  return ranges;
}

Element::Element(lua_State* L_, std::string_view type, const host::ImmediateName& name) : L(L_) {
  opened = service(L).begin_element(type, name);
  // `opened` keeps the host's whole answer, while `open` only tracks whether an end_element is
  // still owed.
  open = opened.drawn;
}

void Element::close() {
  // Makes a second close, or the close of an undrawn element, do nothing. The destructor does not
  // close, so each drawn element needs this call.
  if (!open) return;
  open = false;
  service(L).end_element();
}

host::ImmediateName name_at(lua_State* L, int index) { return imgui::name_at(L, index); }

void two_layer_icon(lua_State* L, int id, std::initializer_list<Field> outer, const ControlValue& secondary_color,
                    const ControlValue& primary_color) {
  id = lua_absindex(L, id);
  Element icon(L, "panel", name_at(L, id));
  if (icon.open) {
    controls::icons::push_layer(L, id, 2);
    // Copied into a string before the pop, because Lua may free the text once it has left the
    // stack.
    const std::string secondary(lua::to_view(L, -1));
    lua_pop(L, 1);
    give(L, outer);
    give(L, {{"color", secondary_color}, {"image", text(secondary)}, {"static", true}});
  }
  controls::icons::push_layer(L, id, 1);
  const std::string primary(lua::to_view(L, -1));
  lua_pop(L, 1);
  Element layer(L, "panel", {});
  if (layer.open) {
    give(L, {{"layout", record({{"grow_width", whole(1)}, {"grow_height", whole(1)}})},
             {"color", primary_color},
             {"image", text(primary)},
             {"static", true}});
  }
  // end_element does not say which element it ends, so the inner panel has to be closed before the
  // icon.
  layer.close();
  icon.close();
}

namespace {

void label_piece(lua_State* L, ControlValue text, Mark mark, const MarkedLook& look) {
  Element label(L, "label", std::string("label"));
  if (!label.open) return;
  if (mark == Mark::plain) {
    give(L, {{"text", std::move(text)}, {"font", look.plain_font}, {"color", look.plain_color},
             {"text_align", look.text_align}});
  } else {
    give(L, {{"text", std::move(text)},
             {"font", look.marked_font},
             {"border", whole(2)},
             {"mask_image", kit::text(kRadius16)},
             {"color", mark == Mark::chosen ? look.chosen_color : look.highlight_color},
             {"text_align", look.text_align}});
  }
  label.close();
}

}  // namespace

void marked_labels(lua_State* L, std::string_view text, std::span<const ByteRange> ranges,
                   std::optional<std::int64_t> rank, const MarkedLook& look) {
  // For "abcdef" with the range {2, 3} and rank 1, the labels are "a" plain, "bc" chosen and "def"
  // plain. Empty pieces get a label too: a range starting at byte 1 is preceded by one with empty
  // text.
  for (const Cut& piece : cut(text.size(), ranges, rank)) {
    label_piece(L, kit::text(text.substr(piece.begin, piece.end - piece.begin)), piece.mark, look);
  }
}

void plain_label(lua_State* L, int index, const MarkedLook& look) {
  // A nil at `index` becomes a field without a value, so the label is described with no `text` at
  // all.
  label_piece(L, value_at(L, index), Mark::plain, look);
}

namespace {

// Pushes `hover`, `on_click` and `focus` (nil when absent).
void push_pointer_state(lua_State* L, const host::ElementState& state) {
  // A false state is pushed as nil, not as false, so scripts see the same value for "not hovered"
  // and "absent".
  if (state.hover) {
    lua_pushboolean(L, 1);
  } else {
    lua_pushnil(L);
  }
  if (state.on_click) {
    lua_pushinteger(L, *state.on_click);
  } else {
    lua_pushnil(L);
  }
  if (state.focus) {
    lua_pushboolean(L, 1);
  } else {
    lua_pushnil(L);
  }
}

}  // namespace

void pointer_hooks(lua_State* L, const host::ElementState& state, int props, int callback, int extra) {
  props = lua_absindex(L, props);
  callback = lua_absindex(L, callback);
  // 0 is the marker for "no extra value" and must stay 0; the other indices are fixed before the
  // pushes below move the top.
  if (extra != 0) extra = lua_absindex(L, extra);
  if (lua_isfunction(L, props)) {
    push_pointer_state(L, state);
    // The three state values are the arguments, the first at -3. They are still on the stack
    // afterwards and are popped here.
    apply_props(L, props, -3, 3);
    lua_pop(L, 3);
  }
  if (lua_isfunction(L, callback)) {
    lua_pushvalue(L, callback);
    push_pointer_state(L, state);
    if (extra != 0) lua_pushvalue(L, extra);
    // The call consumes the function and its arguments, so nothing is left to pop. An extra value
    // arrives as the fourth argument, after `focus`.
    lua_call(L, extra != 0 ? 4 : 3, 0);
  }
}

}  // namespace imgui::kit
