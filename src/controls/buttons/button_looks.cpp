/*
 * Keeps the push buttons' appearance in constant tables and answers lookups into them. The values
 * of Variant and Look serve directly as indices, so the order of rows here must match the enum
 * declarations. The lookups return references into tables that last for the whole program, while
 * the row spacing is worked out per call.
 */
#include "controls/buttons/button_looks.hpp"

namespace controls::buttons {

namespace {

using K = Colour::Kind;

constexpr Colour key(std::string_view name) { return {K::key, name}; }
constexpr Colour fixed(std::string_view colour) { return {K::fixed, colour}; }
constexpr Colour accent() { return {K::accent, {}}; }
// A default Colour has the kind unchanged; the tool button's press row is four of these, so that
// look alters no colour.
constexpr Colour same() { return {}; }

// [variant][look]
constexpr std::array<std::array<LookColours, 5>, 3> kLooks = {{
    {{
        {key("background_color1"), key("icon_color_primary"), key("icon_color_secondary"), key("font_color_primary")},
        {accent(), key("background_color1"), key("background_color1"), key("background_color1")},
        {fixed("#000000"), key("icon_color_primary"), key("icon_color_secondary"), key("font_color_secondary")},
        {key("background_color1"), key("disabled_color"), key("disabled_color"), key("disabled_color")},
        {accent(), key("background_color1"), key("background_color1"), key("background_color1")},
    }},
    {{
        {fixed("#131313"), key("icon_color_primary"), key("icon_color_secondary"), key("font_color_secondary")},
        {accent(), key("icon_color_light"), key("icon_color_light"), key("font_color_primary")},
        {same(), same(), same(), same()},
        {key("background_color"), key("disabled_color"), key("disabled_color"), key("disabled_color")},
        {accent(), key("icon_color_dark"), key("icon_color_dark"), key("font_color_primary")},
    }},
    {{
        {key("background_color"), key("icon_color_primary"), key("icon_color_secondary"), key("font_color_primary")},
        {same(), key("icon_color_light"), key("icon_color_light"), key("font_color_primary")},
        {fixed("#000000"), key("icon_color_primary"), key("icon_color_primary"), key("font_color_secondary")},
        {same(), key("disabled_color"), key("disabled_color"), key("disabled_color")},
        {same(), accent(), accent(), key("font_color_primary")},
    }},
}};

// The flags are positional, in the field order of Traits: the scene row has content_props and
// width_optional false and the four between them true.
constexpr std::array<Traits, 3> kTraits = {{
    {"appui_button", true, true, true, true, true, true},
    {"appui_tool_button", false, false, false, false, false, false},
    {"appui_scene_button", false, true, true, true, true, false},
}};

}  // namespace

const LookColours& colours(Variant variant, Look look) {
  return kLooks[static_cast<size_t>(variant)][static_cast<size_t>(look)];
}

const Traits& traits(Variant variant) { return kTraits[static_cast<size_t>(variant)]; }

// The numbers count only where their flag is true: text alone gives a real padding of 0 and 0,
// while an icon alone leaves the margin unset, and neither leaves both unset.
Spacing spacing(bool icon, bool text) {
  if (text && !icon) return {true, 0, 0, true, 10, 10};
  if (text && icon) return {true, 5, 0, true, 4, 9};
  if (icon) return {true, 2, 2, false, 0, 0};
  return {};
}

// The match is exact and case-sensitive; looks such as hover and press are not statuses and are
// refused.
bool valid_status(std::string_view status) {
  return status == "default" || status == "disabled" || status == "highlight";
}

}  // namespace controls::buttons
