// input(input_name, text, type, style_id, highlight, rank)
//   -> show_text, on_input, on_focus_lose, width, height, data
//
// A text box over an editable field. The outer panel's data table keeps
// the style's size, `adaptive` and `multi_line` from the first call, the
// kept text `input_text`, `last_frame_focus`, and for an adaptive box the
// size of its text as last measured (`width`, `height`), applied from the
// next call on. The kept text is absent until the box takes the caller's
// text, and again after each loss of the focus; an emptied field keeps the
// empty text, so clearing a field reaches the caller.
#include "imgui/basic/input/input_binding.hpp"

#include <string>

#include "controls/support/component_kit.hpp"
#include "framework/support/logging.hpp"
#include "imgui/imgui/host_calls.hpp"
#include "imgui/kit/widget_kit.hpp"
#include "imgui/kit/widget_module.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace imgui {

namespace {

// Stack positions of the arguments, padded with nil up to kRank by draw_input.
enum Arg { kName = 1, kText, kType, kStyleId, kHighlight, kRank };

// Whether the value at `index` is acceptable text of the type at `type`:
// "number" wants a number or a text that converts to one; every type wants
// a value.
bool acceptable(lua_State* L, int index, int type) {
  // Used for the caller's text and for what is typed. With type "number", 5 and "12.5" pass while
  // "12a" and an empty text fail. With another type, or one that is not a string, any value but
  // nil passes.
  if (lua_isnoneornil(L, index)) return false;
  if (lua_type(L, type) != LUA_TSTRING || lua::to_view(L, type) != "number") return true;
  if (lua_type(L, index) == LUA_TNUMBER) return true;
  if (lua_type(L, index) != LUA_TSTRING) return false;
  // lua_stringtonumber pushes the converted number only on success, so only that path has a value
  // to pop.
  if (lua_stringtonumber(L, lua_tostring(L, index)) == 0) return false;
  lua_pop(L, 1);
  return true;
}

// Gives the log message a readable word for a missing value.
std::string text_form(lua_State* L, int index) {
  return lua_isnoneornil(L, index) ? std::string("nil") : lua::to_text(L, index);
}

// Keeps the style's field `key` in the data table as `kept`.
void keep(lua_State* L, int data, const kit::Style& style, const char* key, const char* kept) {
  // The pushed style value is consumed by the store, so the stack stays level.
  style.push(key);
  lua_setfield(L, data, kept);
}

}  // namespace

// Runs in a fixed order: check the text, load the kept values, work out the size, draw labels or
// the field, measure, return. The data table carries the edit between calls, so the caller sees
// the kept text while the field has focus and its own text otherwise.
int draw_input(lua_State* L) {
  lua_settop(L, kRank);
  // Text of the wrong type draws no element. The caller gets five values, its own text, false,
  // false, 0 and 0, and no data table.
  if (!acceptable(L, kText, kType)) {
    framework::log_line(L, host::Level::error,
                        "Try to push a fake_input but text:" + text_form(L, kText) +
                            " does not match the text_type:" + text_form(L, kType));
    lua_pushvalue(L, kText);
    lua_pushboolean(L, 0);
    lua_pushboolean(L, 0);
    lua_pushinteger(L, 0);
    lua_pushinteger(L, 0);
    return 5;
  }
  auto& ui = service(L);
  kit::Element outer(L, "panel", kit::name_at(L, kName));
  // Taken while the outer panel is current. It later decides between marked labels and the
  // editable field.
  const bool panel_focus = outer.open && ui.state().focus;
  if (outer.open) {
    push_data(L, ui.current_element());
  } else {
    lua_newtable(L);  // drawn nowhere: nothing to keep
  }
  const int data = lua_gettop(L);
  const kit::Style style(L, "input", kStyleId);

  // A missing `style_width` marks the first call. The four fields are stored then, and later calls
  // read the stored copies, so another style id does not change them.
  lua_getfield(L, data, "style_width");
  const bool first = lua_isnil(L, -1);
  lua_pop(L, 1);
  if (first) {
    keep(L, data, style, "width", "style_width");
    keep(L, data, style, "height", "style_height");
    keep(L, data, style, "adaptive", "adaptive");
    keep(L, data, style, "multi_line", "multi_line");
  }
  const double style_width = controls::kit::number_at(L, data, "style_width");
  const double style_height = controls::kit::number_at(L, data, "style_height");
  const bool adaptive = controls::kit::flag_at(L, data, "adaptive");
  const bool multi_line = controls::kit::flag_at(L, data, "multi_line");
  double width = style_width, height = style_height;
  lua_getfield(L, data, "width");
  const bool measured = !lua_isnil(L, -1);
  lua_pop(L, 1);
  // The measured size can only enlarge the box. With style width 100, a measured 130 gives 132
  // after the 2 extra, while a measured 60 gives 62 and the width stays 100.
  if (adaptive && measured) {
    const double measured_width = controls::kit::number_at(L, data, "width") + 2;
    const double measured_height = controls::kit::number_at(L, data, "height");
    if (measured_width > width) width = measured_width;
    if (measured_height > height) height = measured_height;
  }
  // An adaptive box uses the size just worked out; any other takes width, height and grow weights
  // directly from the current style.
  const kit::ControlValue size_layout =
      adaptive ? kit::record({{"width", kit::number(width)}, {"height", kit::number(height)}})
               : kit::record({{"width", style.value("width")},
                              {"height", style.value("height")},
                              {"grow_width", style.value("grow_width")},
                              {"grow_height", style.value("grow_height")}});
  if (outer.open) kit::give(L, {{"layout", size_layout}});

  lua_getfield(L, data, "input_text");
  // Takes the caller's text only when none is kept, so text being edited is not overwritten by the
  // argument.
  if (lua_isnil(L, -1)) {
    lua_pushvalue(L, kText);
    lua_setfield(L, data, "input_text");
  }
  lua_pop(L, 1);

  const kit::ControlValue text_size = style.value("text_size");
  const kit::ControlValue text_color = style.value("text_color");
  const kit::ControlValue background = style.value("background_color");
  // The inner panel's weight leaves out 10 units of the style width: at width 200 it is 0.95.
  const double inner_weight = 1 - 10 / style.number("width", true);
  // Reserves two fixed slots for results, the caller's text and nil. Later code writes into them
  // with lua_replace, so their indices stay valid whatever is pushed and popped above.
  lua_pushvalue(L, kText);
  const int show_text = lua_gettop(L);
  lua_pushnil(L);
  const int on_input = lua_gettop(L);
  bool lost = false;

  kit::Element inner(L, "panel", {});
  if (inner.open) {
    kit::give(L, {{"layout", kit::record({{"grow_width", kit::number(inner_weight)},
                                          {"grow_height", kit::whole(1)},
                                          {"direction", kit::text("row")},
                                          {"row_content", kit::text("start")}})},
                  {"static", true},
                  {"z_index", kit::whole(2)}});
  }
  const auto ranges = kit::ranges_at(L, kHighlight);
  // Marked labels can't be edited, so they appear only while the panel has no focus. With focus,
  // or without highlight ranges, the real input field is drawn.
  if (ranges && !panel_focus) {
    lua_getfield(L, data, "input_text");
    const std::string kept = lua::to_text(L, -1);
    lua_pop(L, 1);
    const kit::MarkedLook look{
        .plain_font = kit::record({{"size", text_size},
                                   {"color", text_color},
                                   {"align", kit::text("left")},
                                   {"multi_line", multi_line}}),
        .marked_font = kit::record({{"size", text_size},
                                    {"color", style.value("highlight_text_color")},
                                    {"align", kit::text("left")},
                                    {"multi_line", multi_line}}),
        .plain_color = background,
        .highlight_color = style.value("highlight_background_color"),
        .chosen_color = style.value("chosen_background_color"),
        .text_align = {},
    };
    kit::marked_labels(L, kept, *ranges, kit::whole_at(L, kRank), look);
  } else {
    kit::Element field(L, "input", {});
    const host::ElementState state = field.open ? ui.state() : host::ElementState{};
    // The old flag must be read before the next lines overwrite it. A stored true with no focus
    // now gives `lost` true, and the flag then stored makes it false again next time.
    lost = controls::kit::flag_at(L, data, "last_frame_focus") && !state.focus;
    lua_pushboolean(L, state.focus);
    lua_setfield(L, data, "last_frame_focus");
    if (state.on_input) {
      lua::push(L, *state.on_input);
      lua_replace(L, on_input);
      // The typed text is returned even if it does not fit the type, but only fitting text is
      // kept. With type "number" and "12" kept, typing "12a" returns "12a" as on_input while "12"
      // remains in the data table.
      if (acceptable(L, on_input, kType)) {
        lua_pushvalue(L, on_input);
        lua_setfield(L, data, "input_text");
      }
    }
    // Includes the call in which the focus is lost, so the caller receives the final kept text
    // together with the loss flag.
    if (state.focus || lost) {
      lua_getfield(L, data, "input_text");
      lua_replace(L, show_text);
    }
    if (field.open) {
      kit::give(L, {{"text", kit::value_at(L, show_text)},
                    {"font", kit::record({{"size", text_size},
                                          {"color", text_color},
                                          {"align", kit::text("left")},
                                          {"multi_line", multi_line}})},
                    {"multi_line", multi_line},
                    {"color", background},
                    {"layout", size_layout}});
    }
    // Must follow the copy into show_text, or the final text would be gone. The empty field makes
    // the next call start from the caller's text again.
    if (lost) {
      lua_pushnil(L);
      lua_setfield(L, data, "input_text");
    }
    field.close();
  }
  inner.close();

  // Draws the same text a second time in a panel of opacity 0, just to learn its size. It uses
  // show_text, so the measurement follows the text as it is typed.
  if (adaptive) {
    kit::Element measure(L, "panel", std::string("compute_width_panel"));
    if (measure.open && measure.opened.made) {
      kit::give(L, {{"layout", kit::record({{"width", kit::whole(-1)},
                                            {"height", kit::whole(-1)},
                                            {"direction", kit::text("row")},
                                            {"row_content", kit::text("start")},
                                            {"position", [] {
                                               auto at = std::make_shared<host::ControlTable>();
                                               at->list = {kit::whole(0), kit::whole(0)};
                                               return kit::ControlValue(at);
                                             }()}})},
                    {"static", true},
                    {"opacity", kit::whole(0)}});
    }
    kit::Element label(L, "label", std::string("input_label_start"));
    if (label.open) {
      kit::give(L, {{"text", kit::value_at(L, show_text)},
                    {"layout", kit::record({{"width", kit::whole(-1)}, {"height", kit::whole(-1)}})},
                    {"font", kit::record({{"size", text_size},
                                          {"line_height", kit::whole(1)},
                                          {"multi_line", multi_line},
                                          {"color", kit::text("rgba(255,255,255,0)")}})},
                    {"multi_line", multi_line},
                    {"color", background},
                    {"static", true}});
      // If no rectangle is available, the earlier measurement stays in the data table and remains
      // in use.
      if (const auto rect = ui.rect(ui.state().id)) {
        lua_pushnumber(L, rect->width);
        lua_setfield(L, data, "width");
        lua_pushnumber(L, rect->height);
        lua_setfield(L, data, "height");
      }
    }
    label.close();
    measure.close();
  }
  // Elements are closed in the reverse of the order in which they were opened, the outer panel
  // last.
  outer.close();

  lua_pushvalue(L, show_text);
  lua_pushvalue(L, on_input);
  lua_pushboolean(L, lost);
  // The size returned is the one used for this call's layout. A measurement just stored shows up
  // in the result of the next call.
  lua::push_number(L, width);
  lua::push_number(L, height);
  lua_pushvalue(L, data);
  return 6;
}

int open_input(lua_State* L) { return kit::open_widget<draw_input>(L); }

}  // namespace imgui
