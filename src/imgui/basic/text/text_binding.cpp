// text(text_name, width, height, adaptive, text, text_color, bg_color,
//      event_props, callback, font_size): a rounded text box.
#include "imgui/basic/text/text_binding.hpp"

#include "imgui/imgui/host_calls.hpp"
#include "imgui/kit/widget_kit.hpp"
#include "imgui/kit/widget_module.hpp"

namespace imgui {

namespace {

// Numbering starts at 1 so that an entry is also the Lua stack index of its argument, and the
// order must match the order in which scripts pass them.
enum Arg { kName = 1, kWidth, kHeight, kAdaptive, kText, kTextColor, kBgColor, kEventProps, kCallback, kFontSize };

}  // namespace

int draw_text(lua_State* L) {
  // Pads missing arguments with nil and drops extra ones, so the indices up to kFontSize (10) can
  // be read and an omitted argument counts as nil below. A new last argument has to take over this
  // line too.
  lua_settop(L, kFontSize);
  kit::Element panel(L, "panel", kit::name_at(L, kName));
  if (!panel.open) return 0;
  // Read before the label opens, while the panel is still the innermost element.
  const host::ElementState state = service(L).state();
  kit::pointer_hooks(L, state, kEventProps, kCallback);
  // Exactly true: sized by the content. Otherwise each side without a size
  // grows.
  const bool adaptive = lua_isboolean(L, kAdaptive) && lua_toboolean(L, kAdaptive);
  // A given size or adaptive mode leaves the grow value empty. With width 120, height nil and
  // adaptive false, grow_width is empty and grow_height is 1.
  const kit::ControlValue grow_width = !adaptive && lua_isnil(L, kWidth) ? kit::whole(1) : kit::ControlValue();
  const kit::ControlValue grow_height = !adaptive && lua_isnil(L, kHeight) ? kit::whole(1) : kit::ControlValue();
  kit::give(L, {{"layout", kit::record({{"grow_width", grow_width},
                                        {"grow_height", grow_height},
                                        {"width", kit::value_at(L, kWidth)},
                                        {"height", kit::value_at(L, kHeight)},
                                        {"direction", kit::text("row")},
                                        {"row_content", kit::text("start")},
                                        {"padding", kit::record({{"left", kit::whole(2)}, {"right", kit::whole(2)}})}})},
                {"border", kit::whole(4)},
                {"mask_image", kit::text(kit::kRadius4)},
                {"color", kit::value_at(L, kBgColor)}});
  kit::Element label(L, "label", std::string("text"));
  if (label.open) {
    const kit::ControlValue size = lua_isnil(L, kFontSize) ? kit::whole(12) : kit::value_at(L, kFontSize);
    // The label shares the panel's grow_width, so it stretches only when the panel does; its
    // height stays 18 whatever the font size.
    kit::give(L, {{"text", kit::value_at(L, kText)},
                  {"font", kit::record({{"size", size},
                                        {"color", kit::value_at(L, kTextColor)},
                                        {"align", kit::text("left")},
                                        {"overflow", kit::text("ellipsis")}})},
                  {"layout", kit::record({{"height", kit::whole(18)}, {"grow_width", grow_width}})}});
  }
  // Elements nest, so the label closes before the panel.
  label.close();
  panel.close();
  return 0;
}

int open_text(lua_State* L) { return kit::open_widget<draw_text>(L); }

}  // namespace imgui
