/*
 * Builds the console's command list afresh on each call; nothing is executed here. Two local
 * helpers append the entries, one for plain actions and one for developer switches, so the list
 * order is the order of the statements. The `mini_game` argument decides on a single entry, and
 * the rest is the same in both cases.
 */
#include "framework/console/commands.hpp"

#include <string>

namespace framework::console {

std::vector<Command> console_commands(bool mini_game) {
  using S = host::DevSwitch;
  std::vector<Command> list;
  auto action = [&list](std::string name, Action what) { list.push_back({std::move(name), what}); };
  // An entry here has either `fixed` values or a nonzero `takes`, never both; the toggles and a
  // few others have neither.
  auto switch_to = [&list](std::string name, S which, std::vector<double> fixed = {},
                           int takes = 0, bool flag = false) {
    list.push_back({std::move(name), Action::dev_switch, which, std::move(fixed), takes, flag});
  };
  action("清缓存", Action::clear_cache);
  action("关控制台", Action::close_panel);
  if (mini_game) action("查看已用空间", Action::used_space);
  // The number goes into both the name and the value: "skin_type=2" carries {2}.
  for (int type = 0; type < 4; ++type)
    switch_to("skin_type=" + std::to_string(type), S::skin_type, {double(type)});
  action("reload", Action::reload);
  action("map", Action::map);
  action("toggle_console", Action::toggle_console);
  action("发log", Action::upload_logs);
  action("发多log", Action::upload_logs);
  // Starts at 1 so that the value matches the key's label: "F1" carries {1} and "F12" carries
  // {12}.
  for (int key = 1; key <= 12; ++key)
    switch_to("F" + std::to_string(key), S::function_key, {double(key)});
  switch_to("open_render_mask", S::render_mask, {1});
  switch_to("close_render_mask", S::render_mask, {0});
  action("exit", Action::exit);
  action("engine_exit", Action::engine_exit);
  for (int fps : {30, 60, 144}) switch_to("fps" + std::to_string(fps), S::max_frame_rate, {double(fps)});
  switch_to("bake_shadow", S::bake_shadow);
  switch_to("radius", S::show_radius);
  switch_to("select", S::show_selection);
  switch_to("boundingbox", S::show_bounding_box);
  const std::pair<const char*, S> toggles[] = {
      {"toggle_ui", S::toggle_ui},
      {"toggle_vsync", S::toggle_vsync},
      {"toggle_instance", S::toggle_instance},
      {"toggle_terrain", S::toggle_terrain},
      {"toggle_particle", S::toggle_particle},
      {"toggle_bg", S::toggle_background},
      {"toggle_shadow", S::toggle_shadow},
      {"toggle_animated_model", S::toggle_animated_model},
      {"toggle_animation", S::toggle_animation},
      {"toggle_postprocess", S::toggle_postprocess},
      {"toggle_cluster", S::toggle_cluster},
  };
  for (const auto& [name, which] : toggles) switch_to(name, which);
  switch_to("open_cluster", S::cluster, {1});
  switch_to("close_cluster", S::cluster, {0});
  switch_to("open_merge_light", S::merge_light, {1});
  switch_to("close_merge_light", S::merge_light, {0});
  switch_to("open_merge_mesh", S::merge_mesh, {1});
  switch_to("close_merge_mesh", S::merge_mesh, {0});
  // The position in this array is the value sent, from 0 for "render_low" to 3 for "render_full",
  // so reordering the names changes what they select.
  const char* qualities[] = {"render_low", "render_medium", "render_high", "render_full"};
  // Built without the helpers because it needs an action other than `dev_switch` together with a
  // value; `S::skin_type` fills the switch position so that the quality can follow it.
  for (int quality = 0; quality < 4; ++quality)
    list.push_back({qualities[quality], Action::render_quality, S::skin_type, {double(quality)}});
  action("get_ren_quali", Action::get_render_quality);
  switch_to("set_sound_volume", S::sound_volume, {}, 1);
  switch_to("set_background_texture", S::background_texture, {}, 1);
  switch_to("set_background_texture_uv", S::background_texture_uv, {}, 4);
  // The one entry that sets `flag`; it also has a `takes` of 1.
  switch_to("set_need_clear_resource_cache", S::clear_resource_cache, {}, 1, true);
  switch_to("set_logic_view", S::logic_view, {}, 2);
  switch_to("lock_scene_view", S::scene_view_lock, {1});
  switch_to("unlock_scene_view", S::scene_view_lock, {0});
  action("lua", Action::script);
  return list;
}

}  // namespace framework::console
