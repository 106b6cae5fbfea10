/*
 * Holds the fixed table of built-in control types and answers lookups over it. Each row of kTypes
 * ties a name to a span over one of the property arrays above it and, where needed, a Special
 * marker. The lookups return spans and pointers into this static data, so callers own nothing and
 * the results stay valid as long as the program runs. Two small numeric rules for progress values
 * and font sizes stand beside it.
 */
#include "gui/template/control_types.hpp"

#include <array>
#include <cmath>

namespace gui::templates {

namespace {

using P = std::string_view;

// Sizes in these arrays are written out: a name too many does not compile, but a size larger than
// the list leaves empty names at the end. Change both together. A name may occur in several lists,
// as "loop" and "text" do.
constexpr std::array<P, 2> kButton = {"hover_image", "active_image"};
constexpr std::array<P, 4> kInput = {"text", "click_select", "password_mask", "return_key"};
constexpr std::array<P, 1> kLabel = {"text"};
constexpr std::array<P, 10> kPanel = {"enable_scroll", "scroll_direction", "scroll_color",
                                      "scroll_image", "scroll_width", "scroll_elasticity",
                                      "scroll_deceleration", "scroll", "group", "window_id"};
constexpr std::array<P, 7> kParticle = {"effect", "play", "stop", "speed", "particle_size",
                                        "direct_scale", "particle_endfly"};
constexpr std::array<P, 7> kProgress = {"progress_type", "progress", "progress_rotate",
                                        "slider_enable", "slider_image", "slider_size",
                                        "slider_translate"};
constexpr std::array<P, 2> kScene = {"part_cloth", "save"};
constexpr std::array<P, 3> kSpine = {"resource", "loop", "animation"};
constexpr std::array<P, 8> kSprites = {"frame_count", "row_frame_count", "start_frame", "end_frame",
                                       "sprite_size", "loop", "interval", "playing"};
constexpr std::array<P, 2> kViewport = {"name", "viewport_name"};
constexpr std::array<P, 7> kJoystick = {"vj_press_region_type", "vj_active_percent", "vj_center",
                                        "vj_is_press_center", "vj_is_release_reset",
                                        "vj_auto_move", "vj_auto_skill"};
constexpr std::array<P, 6> kSlider = {"vj_is_main_slider", "vj_release_set_position",
                                      "vj_toggle_show", "vj_is_press_center", "vj_move_radius",
                                      "vj_move_ratio"};
constexpr std::array<P, 12> kWindow = {"title_name", "title_icon", "dock_target", "dock_type",
                                       "dock_width", "dock_height", "drag_initial_horizontal",
                                       "drag_initial_vertical", "drag_step_horizontal",
                                       "drag_step_vertical", "fixed", "dragable"};
constexpr std::array<P, 2> kColorPacker = {"color_rgb", "color_hsv"};
constexpr std::array<P, 1> kLiteCode = {"lite_code_text"};
constexpr std::array<P, 2> kMinimap = {"follow_target_id", "map_ratio"};
constexpr std::array<P, 1> kVideo = {"src"};
constexpr std::array<P, 8> kScrollRect = {"sr_movement_type", "sr_elasticity", "sr_sensitivity",
                                          "sr_deceleration", "sr_inertia", "sr_vertical",
                                          "sr_horizontal", "sr_normalized_position"};
constexpr std::array<P, 2> kWebview = {"url", "html"};
// Kept apart from kScene, so these names are not among the scene type's own properties; callers
// get them through scene_records.
constexpr std::array<P, 5> kSceneRecords = {"camera_info", "model", "particle", "buff", "light"};

// Row order is the registration order. Empty braces mean no properties of its own, and a row
// without a marker gets Special::none. The size 22 must follow the rows, since a spare slot would
// become a type with an empty name.
const std::array<ControlType, 22> kTypes = {{
    {"button", kButton},
    {"canvas", {}},
    {"dock_area", {}},
    {"input", kInput, Special::input},
    {"label", kLabel, Special::label},
    {"panel", kPanel, Special::panel},
    {"particle", kParticle},
    {"progress", kProgress, Special::progress},
    {"scene", kScene, Special::scene},
    {"spine", kSpine},
    {"sprites", kSprites},
    {"viewport", kViewport},
    {"virtual_joystick", kJoystick},
    {"virtual_joystick_listener", {}},
    {"virtual_joystick_slider", kSlider, Special::slider},
    {"window", kWindow},
    {"color_packer", kColorPacker},
    {"lite_code", kLiteCode},
    {"minimap_canvas", kMinimap},
    {"video", kVideo},
    {"scroll_rect", kScrollRect},
    {"webview", kWebview},
}};

}  // namespace

std::span<const ControlType> all_types() { return kTypes; }

std::vector<const ControlType*> registered_types(bool game_state) {
  std::vector<const ControlType*> types;
  for (const auto& type : kTypes) {
    // Leaves 21 types in a game state. find_type does not apply this filter and still finds
    // "webview" there.
    if (game_state && type.name == "webview") continue;
    types.push_back(&type);
  }
  return types;
}

// Compares names exactly, case included, and gives null for an unknown one.
const ControlType* find_type(std::string_view name) {
  for (const auto& type : kTypes) {
    if (type.name == name) return &type;
  }
  return nullptr;
}

std::span<const std::string_view> scene_records() { return kSceneRecords; }

double round_progress(double value, double step) {
  // Written as a negation so that a NaN step is caught along with zero and negative ones; the
  // value then passes through unrounded.
  if (!(step > 0)) return value;
  // Halves go upward: 0.75 with step 0.5 gives 1.5 + 0.5 = 2, so 1. The result is not limited to
  // any range.
  return std::floor(value / step + 0.5) * step;
}

// 13.2 becomes 14, while 14 stays 14.
double host_font_size(double size) { return std::ceil(size); }

}  // namespace gui::templates
