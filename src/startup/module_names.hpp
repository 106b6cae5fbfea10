// The names under which the startup application's modules are registered:
// a library of the script host rooted at "Res/startup/application/", whose
// modules name each other relative to that root ("entrance.main_ui").
#pragma once

namespace startup::module_names {

inline constexpr const char* library_root = "Res/startup/application/";
// The startup state's entry: the framework, then the launcher package.
inline constexpr const char* entry = "Res/startup/application/init";
// The launcher package, by its initialising module.
inline constexpr const char* entrance = "Res/startup/application/entrance";
inline constexpr const char* entrance_init = "Res/startup/application/entrance/init";
inline constexpr const char* launcher = "Res/startup/application/entrance/main";
inline constexpr const char* start_page = "Res/startup/application/entrance/main_ui";
inline constexpr const char* notice = "Res/startup/application/entrance/notice";
// The phone registration dialog (an empty record until it is built), the
// mini-game module and the first-run extractor.
inline constexpr const char* register_dialog = "Res/startup/application/entrance/register";
inline constexpr const char* mini_game = "Res/startup/application/entrance/wx_qq";
inline constexpr const char* extractor = "Res/startup/application/entrance/extractor";
inline constexpr const char* settings = "Res/startup/application/settings";
// The settings dialog's modules.
inline constexpr const char* settings_config = "Res/startup/application/settings/config";
inline constexpr const char* settings_merge = "Res/startup/application/settings/merge";
inline constexpr const char* settings_dialog = "Res/startup/application/settings/dialog";
inline constexpr const char* settings_detail = "Res/startup/application/settings/detail";
inline constexpr const char* settings_navigation = "Res/startup/application/settings/navigation";
inline constexpr const char* settings_ui = "Res/startup/application/settings/settings_ui";

}  // namespace startup::module_names
