// What the immediate-mode widgets share: props records built natively and
// given to the current element, the facade's live theme and its style
// registry, marked ranges read from scripts, and the two-layer icon.
//
// Every widget function has the facade as its first upvalue.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "host/immediate_ui.hpp"
#include "imgui/kit/text_cuts.hpp"
#include "lua/api.hpp"

namespace imgui::kit {

using host::ControlValue;
using Field = std::pair<std::string_view, ControlValue>;

inline constexpr int kFacade = lua_upvalueindex(1);

inline constexpr std::string_view kRadius4 = "image/basic/radius_4.png";
inline constexpr std::string_view kRadius16 = "image/basic/radius_16.png";

// A record of the fields that hold a value (those without one are left out).
ControlValue record(std::initializer_list<Field> fields);
// Gives the current element the fields that hold a value.
void give(lua_State* L, std::initializer_list<Field> fields);

// The value at `index` as the host takes it (none for nil).
ControlValue value_at(lua_State* L, int index);
// The value at `index` when it is true in Lua's sense, else `otherwise`.
ControlValue value_or(lua_State* L, int index, ControlValue otherwise);
ControlValue text(std::string_view text);
inline ControlValue whole(std::int64_t n) { return n; }
ControlValue number(double n);

// A key of the facade's current theme.
ControlValue theme_value(lua_State* L, const char* key);

// A widget's style: the chosen record (or nil) and the widget's default
// record, pushed in that order; fields are read from the chosen one, else
// from the default one.
class Style {
 public:
  Style(lua_State* L, const char* widget, int style_id);
  // Pushes the field.
  void push(const char* key) const;
  ControlValue value(const char* key) const;
  // A finite number; raises otherwise (`nonzero`: and not 0).
  double number(const char* key, bool nonzero = false) const;

 private:
  lua_State* L_;
  const char* widget_;
  int chosen_;
  int fallback_;
};

// Marked ranges at `index`: nothing for nil or an empty list; raises for
// anything but a list of records with whole-number `st` and `ed`.
std::optional<std::vector<ByteRange>> ranges_at(lua_State* L, int index);
// A whole number at `index`, else nothing.
std::optional<std::int64_t> whole_at(lua_State* L, int index);

// Opens an element; its body is described only when `drawn`, and only a
// drawn element is closed again.
struct Element {
  Element(lua_State* L, std::string_view type, const host::ImmediateName& name);
  ~Element() = default;
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;
  void close();

  lua_State* L;
  host::Opened opened;
  bool open = false;
};

// The name at `index` (none, a text or a whole number).
host::ImmediateName name_at(lua_State* L, int index);

// An icon's two layers: a panel named by the icon id at `id` with the
// secondary layer and its own props, and inside it an unnamed panel with
// the primary layer filling it, described whatever the host answers.
void two_layer_icon(lua_State* L, int id, std::initializer_list<Field> outer, const ControlValue& secondary_color,
                    const ControlValue& primary_color);

// How the labels of a marked text look: the font of plain and of marked
// pieces, the colour by mark, and the plain pieces' `text_align` (none for
// none).
struct MarkedLook {
  ControlValue plain_font, marked_font;
  ControlValue plain_color, highlight_color, chosen_color;
  ControlValue text_align;
};

// Labels named "label" for the pieces of `text` cut at the ranges; marked
// pieces get a rounded border of 2 over "image/basic/radius_16.png".
void marked_labels(lua_State* L, std::string_view text, std::span<const ByteRange> ranges,
                   std::optional<std::int64_t> rank, const MarkedLook& look);
// One plain label named "label" with the value at `index` as its text.
void plain_label(lua_State* L, int index, const MarkedLook& look);

// The text widgets' hooks, when given: the props function at `props`
// gives the current element props from this frame's `hover`, `on_click`
// and `focus`, then the function at `callback` is called with them (and
// the value at `extra`, when not 0).
void pointer_hooks(lua_State* L, const host::ElementState& state, int props, int callback, int extra = 0);

}  // namespace imgui::kit
