// icon_text(icon_name, width, height, text, text_color, bg_color,
//           icon_bg_color, event_props, callback): an icon with a text
// beside it. The data table's `text_color` starts each frame as the
// argument; the callback may change it for that frame.
#include "imgui/basic/icon_text/icon_text_binding.hpp"

#include "imgui/imgui/host_calls.hpp"
#include "imgui/kit/widget_kit.hpp"
#include "imgui/kit/widget_module.hpp"

namespace imgui {

namespace {

enum Arg { kIcon = 1, kWidth, kHeight, kText, kTextColor, kBgColor, kIconBgColor, kEventProps, kCallback };

// A missing or zero side grows.
bool grows(lua_State* L, int index) {
  // Only a real number 0 counts; the string "0" is passed on as a size.
  return lua_isnil(L, index) || (lua_type(L, index) == LUA_TNUMBER && lua_tonumber(L, index) == 0);
}

}  // namespace

// Opens the panel, lets the hooks run, then draws icon and label side by side. It returns nothing
// to Lua; a caller influences the result through the arguments and the callback's changes to the
// data table.
int draw_icon_text(lua_State* L) {
  lua_settop(L, kCallback);
  kit::Element panel(L, "panel", std::string("icon_text"));
  if (!panel.open) return 0;
  // State and data table are taken while the outer panel is the current element, before the icon
  // panel opens.
  const host::ElementState state = service(L).state();
  push_data(L, service(L).current_element());
  const int data = lua_gettop(L);
  // Must precede pointer_hooks, or the reset would wipe out the callback's change. A nil argument
  // clears the field, so no colour from an earlier frame is left over.
  lua_pushvalue(L, kTextColor);
  lua_setfield(L, data, "text_color");
  kit::pointer_hooks(L, state, kEventProps, kCallback, data);
  // Each side uses either a size or a grow weight, and the other of the pair is an empty value.
  // With width nil and height 24, grow_width is 1, height is 24, and both width and grow_height
  // are empty.
  const bool grow_width = grows(L, kWidth);
  const bool grow_height = grows(L, kHeight);
  kit::give(L, {{"layout", kit::record({{"width", grow_width ? kit::ControlValue() : kit::value_at(L, kWidth)},
                                        {"height", grow_height ? kit::ControlValue() : kit::value_at(L, kHeight)},
                                        {"grow_width", grow_width ? kit::whole(1) : kit::ControlValue()},
                                        {"grow_height", grow_height ? kit::whole(1) : kit::ControlValue()},
                                        {"direction", kit::text("row")},
                                        {"row_content", kit::text("start")},
                                        {"padding", kit::record({{"left", kit::whole(8)}})}})},
                {"border", kit::whole(4)},
                {"mask_image", kit::text(kit::kRadius4)},
                {"color", kit::value_at(L, kBgColor)}});
  kit::Element icon(L, "panel", std::string("icon"));
  if (icon.open) {
    kit::give(L, {{"layout", kit::record({{"width", kit::whole(20)},
                                          {"height", kit::whole(20)},
                                          {"direction", kit::text("row")},
                                          {"row_content", kit::text("start")}})}});
    // A nil or false colour leaves out the round image, so only the icon's two layers are drawn.
    if (lua_toboolean(L, kIconBgColor)) {
      kit::give(L, {{"image", kit::text("image/basic/circle_16.png")}, {"color", kit::value_at(L, kIconBgColor)}});
    }
    // The icon's own colours, which do not follow the theme.
    kit::two_layer_icon(L, kIcon, {{"layout", kit::record({{"width", kit::whole(20)}, {"height", kit::whole(20)}})}},
                        kit::text("#494949"), kit::text("#797979"));
  }
  // Closed before the label opens, so the label becomes the icon's neighbour in the row and not
  // its child.
  icon.close();
  kit::Element label(L, "label", std::string("right_text"));
  if (label.open) {
    // Read only now, after the hooks have run, to pick up the callback's colour. If the callback
    // removed the field, the argument is used instead. The value is taken before the pop.
    lua_getfield(L, data, "text_color");
    const kit::ControlValue color = kit::value_or(L, -1, kit::value_at(L, kTextColor));
    lua_pop(L, 1);
    kit::give(L, {{"text", kit::value_at(L, kText)},
                  {"font", kit::record({{"size", kit::whole(12)},
                                        {"color", color},
                                        {"align", kit::text("left")},
                                        {"overflow", kit::text("ellipsis")}})},
                  {"layout", kit::record({{"height", kit::whole(18)}, {"margin", kit::record({{"left", kit::whole(8)}})}})}});
  }
  label.close();
  panel.close();
  return 0;
}

int open_icon_text(lua_State* L) { return kit::open_widget<draw_icon_text>(L); }

}  // namespace imgui
