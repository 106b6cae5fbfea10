/*
 * Holds the joystick presets as constant arrays and combines them into the builder table that the
 * Lua side reads by position. The rows keep spans, not copies, so the arrays need static storage
 * and can be shared between rows, as the two centred joysticks share `kCentred` and
 * `kCentredKnob`.
 */
#include "gui/control/joystick_presets.hpp"

#include <array>

namespace gui::joystick {

namespace {

// The literal's type picks the variant's alternative and with it the Lua type: 1 becomes an
// integer, true a boolean, 0.5 a float.
constexpr std::array<Preset, 2> kMoveBody = {{{"vj_press_region_type", 1}, {"vj_auto_move", true}}};
constexpr std::array<Preset, 2> kMoveCenterBody = {{{"vj_press_region_type", 0}, {"vj_auto_move", true}}};
constexpr std::array<Preset, 2> kSpellBody = {{{"vj_press_region_type", 1}, {"vj_auto_skill", true}}};
constexpr std::array<Preset, 2> kSpellCenterBody = {{{"vj_press_region_type", 0}, {"vj_auto_skill", true}}};

constexpr std::array<Preset, 3> kCentred = {
    {{"vj_release_set_position", 2}, {"vj_toggle_show", true}, {"vj_is_press_center", true}}};
constexpr std::array<Preset, 1> kToggled = {{{"vj_toggle_show", true}}};
constexpr std::array<Preset, 2> kCentredIcon = {{{"vj_is_press_center", true}, {"vj_release_set_position", 2}}};

constexpr std::array<Preset, 3> kFixedKnob = {
    {{"vj_is_main_slider", true}, {"vj_release_set_position", 2}, {"vj_move_radius", 0.5}}};
constexpr std::array<Preset, 4> kCentredKnob = {{{"vj_is_main_slider", true},
                                                 {"vj_release_set_position", 2},
                                                 {"vj_toggle_show", true},
                                                 {"vj_is_press_center", true}}};
constexpr std::array<Preset, 4> kToggledKnob = {{{"vj_is_main_slider", true},
                                                 {"vj_release_set_position", 2},
                                                 {"vj_toggle_show", true},
                                                 {"vj_move_radius", 0.5}}};

// Each row gives name, skill icon, body, background, skill, knob. An empty span presets nothing on
// that layer: the third row takes a skill icon but leaves its properties alone, while the first
// two have no such layer.
const std::array<Builder, 4> kBuilders = {{
    {"move_virtual_joystick_template", false, kMoveBody, {}, {}, kFixedKnob},
    {"move_virtual_joystick_press_center_template", false, kMoveCenterBody, kCentred, {}, kCentredKnob},
    {"spell_virtual_joystick_template", true, kSpellBody, kToggled, {}, kToggledKnob},
    {"spell_virtual_joystick_press_center_template", true, kSpellCenterBody, kCentred, kCentredIcon,
     kCentredKnob},
}};

}  // namespace

std::span<const Builder> builders() { return kBuilders; }

}  // namespace gui::joystick
