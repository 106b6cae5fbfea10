// button(icon, text, status, style, background_opacity) -> the mouse button
// of a click this frame. The colour set in use and the last status are
// kept in the button's data table (`colors`, `status`); a set is made from
// the theme at a status change or a mouse event and stays until the next.
#include "imgui/basic/button/button_binding.hpp"

#include <string_view>

#include "imgui/imgui/host_calls.hpp"
#include "imgui/kit/widget_kit.hpp"
#include "imgui/kit/widget_module.hpp"
#include "lua/stack.hpp"

namespace imgui {

namespace {

// Stack positions of the arguments. draw_button fixes the stack at kOpacity slots, so an argument
// the caller left out reads as nil.
enum Arg { kIcon = 1, kText, kStatus, kStyle, kOpacity };

// The order is load-bearing: push_set casts a value to the row number in kSetKeys, so a new set
// needs its row at the same position.
enum class Set { normal, disabled, highlight, mouse_down };

// Anything but "highlight" and "disabled" is "default".
std::string_view status_of(lua_State* L, int index) {
  // The type test comes first so that a number is not taken as text. The returned view does not
  // own its characters, so the Lua string must stay on the stack as long as the view is used;
  // draw_button leaves both status values in place for this.
  if (lua_type(L, index) == LUA_TSTRING) {
    const std::string_view status = lua::to_view(L, index);
    if (status == "highlight" || status == "disabled") return status;
  }
  return "default";
}

// Copies one theme colour into the set under `field`. `set` must be an absolute index, because two
// more values lie on the stack when the field is stored. Without a theme table the value is nil,
// which leaves the field absent.
void set_theme_field(lua_State* L, int set, const char* field, const char* theme_key) {
  lua_pushliteral(L, "theme");
  lua_rawget(L, kit::kFacade);
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, theme_key);
  } else {
    lua_pushnil(L);
  }
  lua_setfield(L, set, field);
  lua_pop(L, 1);
}

// The theme keys of each set's fields, by `Set`; the highlight set's
// background is the button's style colour when it has one.
constexpr const char* kSetFields[] = {"text_color", "bg_color", "icon_color_primary", "icon_color_secondary"};
// A row is a Set and a column a field of kSetFields. For example, row 2 (highlight), column 1
// (bg_color) is "color_regular_1", while that row's text and icons take the theme's background
// colour.
constexpr const char* kSetKeys[][4] = {
    {"font_color_primary", "background_color", "icon_color_primary", "icon_color_secondary"},
    {"disabled_color", "background_color", "disabled_color", "disabled_color"},
    {"background_color", "color_regular_1", "background_color", "background_color"},
    {"font_color_secondary", "tab_selected_color", "icon_color_primary", "icon_color_secondary"},
};

// Pushes a new colour set read from the theme.
void push_set(lua_State* L, Set which) {
  lua_createtable(L, 0, 4);
  const int set = lua_gettop(L);
  const auto& keys = kSetKeys[static_cast<int>(which)];
  for (int i = 0; i < 4; ++i) set_theme_field(L, set, kSetFields[i], keys[i]);
  // A nil or false style keeps the theme colour just stored; any other value replaces it. The
  // other three sets ignore the style.
  if (which == Set::highlight && lua_toboolean(L, kStyle)) {
    lua_pushvalue(L, kStyle);
    lua_setfield(L, set, "bg_color");
  }
}

// Never gives mouse_down: that set comes only from a pointer event in draw_button.
Set set_of(std::string_view status) {
  if (status == "highlight") return Set::highlight;
  if (status == "disabled") return Set::disabled;
  return Set::normal;
}

// Leaves the stack as it found it, so it can be called inside the nested records below without
// moving `set` or the arguments.
kit::ControlValue color(lua_State* L, int set, const char* field) {
  lua_getfield(L, set, field);
  kit::ControlValue value = kit::value_at(L, -1);
  lua_pop(L, 1);
  return value;
}

}  // namespace

// Picks the colour set first, then draws background and content with it, and stores set and status
// last for the next call to compare against. A panel that does not open returns nothing and leaves
// the kept values untouched.
int draw_button(lua_State* L) {
  lua_settop(L, kOpacity);
  auto& ui = service(L);
  kit::Element panel(L, "panel", {});
  if (!panel.open) return 0;
  if (panel.opened.made) kit::give(L, {{"layout", kit::record({{"height", kit::whole(27)}})}});
  // The state and the data table belong to the current element, so both are fetched before a child
  // panel opens.
  const host::ElementState state = ui.state();
  push_data(L, ui.current_element());
  const int data = lua_gettop(L);
  lua_getfield(L, data, "status");
  const int kept_status_at = lua_gettop(L);
  // Tells a first call, with no stored status, from a later one whose status is "default";
  // status_of gives "default" for both.
  const bool kept = !lua_isnil(L, kept_status_at);
  const std::string_view kept_status = status_of(L, kept_status_at);
  // A nil status means "as before", while any other value, even an unknown word, is a new status.
  const std::string_view status = lua_isnil(L, kStatus) ? kept_status : status_of(L, kStatus);

  lua_getfield(L, data, "colors");
  // A new set is needed on the first call, on a status change, or when no table is stored.
  // Otherwise the stored set stays on the stack and is used again, so a hover colour outlasts the
  // frame of its event.
  if (!kept || status != kept_status || !lua_istable(L, -1)) {
    lua_pop(L, 1);
    push_set(L, set_of(status));
  }
  if (status != "disabled" && (state.on_mouse_enter || state.on_mouse_leave || state.on_mouse_down)) {
    // Each later rule overrides an earlier one.
    Set which = Set::highlight;
    // Entering gives highlight; leaving gives normal, or highlight when the kept status is
    // "highlight"; a press wins over both. So leave and down in one frame end in mouse_down.
    if (state.on_mouse_leave) which = kept_status == "highlight" ? Set::highlight : Set::normal;
    if (state.on_mouse_down) which = Set::mouse_down;
    lua_pop(L, 1);
    push_set(L, which);
  }
  // Each path above pops the old value before pushing its replacement, so exactly one set is on
  // top here.
  const int set = lua_gettop(L);

  // Opened and closed before the content panel, which makes the two siblings. The opacity is given
  // to this panel only, not to the icon or the text.
  kit::Element bg(L, "panel", std::string("bg_panel"));
  if (bg.open) {
    kit::give(L, {{"layout", kit::record({{"grow_width", kit::whole(1)}, {"grow_height", kit::whole(1)}})},
                  {"border", kit::whole(4)},
                  {"mask_image", kit::text(kit::kRadius4)},
                  {"color", color(L, set, "bg_color")},
                  {"opacity", kit::value_at(L, kOpacity)}});
  }
  bg.close();
  kit::Element content(L, "panel", std::string("content_panel"));
  if (content.open) {
    kit::give(L, {{"layout", kit::record({{"grow_height", kit::whole(1)},
                                          {"direction", kit::text("row")},
                                          {"row_content", kit::text("start")}})}});
    const bool has_icon = !lua_isnil(L, kIcon);
    if (has_icon) {
      kit::two_layer_icon(L, kIcon,
                          {{"layout", kit::record({{"width", kit::whole(20)},
                                                   {"height", kit::whole(20)},
                                                   {"margin", kit::whole(2)}})}},
                          color(L, set, "icon_color_secondary"), color(L, set, "icon_color_primary"));
    }
    if (!lua_isnil(L, kText)) {
      kit::Element label(L, "label", kit::name_at(L, kText));
      if (label.open) {
        // With an icon the label sits 2 from it and leaves 9 on the right; alone it has 10 on both
        // sides and also gets grow_width 1.
        const kit::ControlValue margin =
            has_icon ? kit::record({{"left", kit::whole(2)}, {"right", kit::whole(9)}})
                     : kit::record({{"left", kit::whole(10)}, {"right", kit::whole(10)}});
        kit::give(L, {{"text", kit::value_at(L, kText)},
                      {"font", kit::record({{"size", kit::whole(14)},
                                            {"color", color(L, set, "text_color")},
                                            {"overflow", kit::text("ellipsis")}})},
                      {"layout", kit::record({{"height", kit::whole(21)},
                                              {"grow_width", has_icon ? kit::ControlValue() : kit::whole(1)},
                                              {"margin", margin}})},
                      {"static", true}});
      }
      label.close();
    }
  }
  content.close();
  lua_pushvalue(L, set);
  lua_setfield(L, data, "colors");
  // Stores the normalised status, so an unknown word is kept as "default" and does not count as a
  // change next time. The view may point into the old stored string, which its stack slot still
  // holds while the field is overwritten.
  lua::push(L, status);
  lua_setfield(L, data, "status");
  panel.close();
  // A disabled button reports no click, as the retained button never does.
  if (status == "disabled" || !state.on_click) return 0;
  // The test above has already ruled out an empty on_click, so it can be dereferenced. Without a
  // click the function returns no value at all.
  lua_pushinteger(L, *state.on_click);
  return 1;
}

int open_button(lua_State* L) { return kit::open_widget<draw_button>(L); }

}  // namespace imgui
