// The names under which the framework's modules are registered.
#pragma once

namespace framework::module_names {

// A constant here registers nothing by itself: register_modules has to pair it with an opener
// first. This name carries open_base, and common_base is registered with
// same_module<&names::base>, so it follows whatever string stands here.
inline constexpr const char* base = "base";
// The name the common library's modules load the framework by.
inline constexpr const char* common_base = "@common.base";
// The log, trigger, event and timer modules have the dotted name alone, with no constant here for
// a full path.
inline constexpr const char* log = "base.log";
// For math, point, position, algorithm and wx the opener sits on the dotted name, and the *_path
// constant further down refers back to it. The reference goes through the constant, so a changed
// string here is picked up by the second registration as well.
inline constexpr const char* math = "base.math";
inline constexpr const char* trigger = "base.trigger";
inline constexpr const char* event = "base.event";
inline constexpr const char* timer = "base.timer";
inline constexpr const char* point = "base.point";
inline constexpr const char* position = "base.position";
inline constexpr const char* algorithm = "base.algorithm";
inline constexpr const char* wx = "base.wx";
inline constexpr const char* error_info = "base.error_info";
inline constexpr const char* cheat = "base.cheat";
// This is the module behind open_game. The constants that begin with game_ further down name other
// modules and are not parts of it.
inline constexpr const char* game = "base.game";
inline constexpr const char* screen = "base.screen";
// Not to be confused with device_settings, which has its own opener and lies outside the base
// folder.
inline constexpr const char* settings = "base.settings";
inline constexpr const char* shortcut = "base.shortcut";
// From here to portal the constants hold full names with slashes. register_modules hands the
// prefix "Res/script/common/" to add_library, so such a module is also found by its relative name:
// "base.argv" stands for the prefix followed by "base/argv".
inline constexpr const char* argv = "Res/script/common/base/argv";
inline constexpr const char* profiler = "Res/script/common/base/profiler";
inline constexpr const char* path = "Res/script/common/base/path";
// This is a different module from game_utility, whose string is "base.utility"; the two strings
// are easy to mix up.
inline constexpr const char* util = "Res/script/common/base/util";
inline constexpr const char* platform = "Res/script/common/base/platform";
inline constexpr const char* web = "Res/script/common/base/web";
// The last part of the string differs from the constant's name. Scripts find the module by the
// string, so search for that and not for "portal" when looking for its users.
inline constexpr const char* portal = "Res/script/common/base/Zorrim";
// Second names of modules the start-up loads under their short names.
inline constexpr const char* math_path = "Res/script/common/base/math";
// The two spellings are written out by hand, not computed. "base.point" with its dot turned into a
// slash and the library prefix in front gives this text, so moving the module means changing both
// constants.
inline constexpr const char* point_path = "Res/script/common/base/point";
inline constexpr const char* position_path = "Res/script/common/base/position";
inline constexpr const char* algorithm_path = "Res/script/common/base/algorithm";
inline constexpr const char* wx_path = "Res/script/common/base/wx";
// The device profile, the device settings and the localization lie directly in the common folder,
// so their relative names have no "base." in front.
inline constexpr const char* device_profile = "Res/script/common/device_profile";
inline constexpr const char* device_settings = "Res/script/common/device_settings";
inline constexpr const char* localization = "Res/script/common/localization";
// The opener is tied to this short name; json_pair is the same module under its full path.
inline constexpr const char* json = "base.json";
// A second name like the *_path constants, although it is not called one: it is registered with
// same_module<&names::json>.
inline constexpr const char* json_pair = "Res/script/common/base/json";
// Loading and saving are modules with openers of their own, not further names of base.json.
inline constexpr const char* json_load = "Res/script/common/base/json_load";
inline constexpr const char* json_save = "Res/script/common/base/json_save";
inline constexpr const char* lni_writer = "Res/script/common/base/lni_writer";
inline constexpr const char* table_writer = "Res/script/common/base/table_writer";
// A bare name without any folder, so it has to be asked for exactly as written.
inline constexpr const char* cjson = "cjson";
inline constexpr const char* common_init = "Res/script/common/init";
inline constexpr const char* common_main = "Res/script/common/main";
// The one name that register_modules hands to add_preload instead of add. Its path ends in
// "preload/reload", while restart below is plain "reload": two modules with two openers, so check
// which one a script means before changing either.
inline constexpr const char* hot_reload = "Res/script/common/preload/reload";
// The short name carries open_restart, and restart_path refers to it.
inline constexpr const char* restart = "reload";
inline constexpr const char* restart_path = "Res/script/common/reload";
inline constexpr const char* isolation = "isolation";
inline constexpr const char* co = "Res/script/common/base/co";
// From deque on the direction is reversed compared with math: the full name carries the opener,
// and the *_short constant further down refers to it. This holds for deque, event_deque, try_,
// exception, promise and base_class.
inline constexpr const char* deque = "Res/script/common/base/deque";
inline constexpr const char* event_deque = "Res/script/common/base/event_deque";
// The underscore is there because try is a C++ keyword; the registered string has none.
inline constexpr const char* try_ = "Res/script/common/base/try";
inline constexpr const char* exception = "Res/script/common/base/exception";
inline constexpr const char* promise = "Res/script/common/base/promise";
// Both class names are registered with open_class directly, so neither is declared as a second
// name of the other. class_short refers to this one.
inline constexpr const char* base_class = "Res/script/common/base/class";
inline constexpr const char* common_class = "Res/script/common/class";
// The developer tools.
inline constexpr const char* console = "Res/script/common/base/console";
inline constexpr const char* debugger = "Res/script/common/base/debugger";
// Loading this module has a visible effect: the first open also creates the panel on the screen.
inline constexpr const char* output = "Res/script/common/base/output";
inline constexpr const char* tracer = "Res/script/common/base/tracer";
inline constexpr const char* auto_test = "Res/script/common/auto_test";
// The log upload, which the developer tools and the replay end call.
inline constexpr const char* upload_log = "base.upload_log";
// The updater entry, which the common entry loads before the sandbox.
inline constexpr const char* updater_entry = "update";

// The built-in control types, components, the confirm dialog, the joystick
// builders and the editor metadata key.
inline constexpr const char* templates = "base.template";
// Names the init module inside the template folder, so it is longer than "base.template" turned
// into a path.
inline constexpr const char* templates_init = "Res/script/common/base/template/init";
// The init module of the control folder inside ui; ui_init further down is that of the ui folder
// itself.
inline constexpr const char* control_init = "Res/script/common/base/ui/control/init";
// This lies under base/ui/component, while declarative_component below is base/gui/component. The
// folders ui and gui differ by one letter, so compare the whole path before editing.
inline constexpr const char* component_base = "Res/script/common/base/ui/component/base";
inline constexpr const char* component_focus = "Res/script/common/base/ui/component/focus";
inline constexpr const char* confirm = "Res/script/common/base/confirm";
inline constexpr const char* metadata = "Res/script/common/base/gui/metadata";
// The component library's exit capsule, which the start-up creates.
inline constexpr const char* exit_capsule = "Res/appui/ui/script/components/exit_capsule";
// The disconnect and reconnect flows of the lobby subsystem, the start-up's
// last member.
inline constexpr const char* disconnect = "Res/script/common/base/disconnect";

// What the declarative components stand on: prototypes, table walks, native
// control wrappers, control utilities, selectors, key-frame states, two-way
// binds and alias props.
inline constexpr const char* table_prototype = "Res/script/common/base/gui/table_prototype";
inline constexpr const char* table_util = "Res/script/common/base/gui/table_util";
// The native wrapper sits one folder deeper than its neighbours, in gui/cxx_component.
inline constexpr const char* ui_element = "Res/script/common/base/gui/cxx_component/ui_element";
inline constexpr const char* control_util = "Res/script/common/base/gui/control_util";
inline constexpr const char* selector = "Res/script/common/base/gui/selector";
inline constexpr const char* key_frame_state = "Res/script/common/base/gui/key_frame_state";
inline constexpr const char* bibind = "Res/script/common/base/gui/bibind";
inline constexpr const char* alias_prop = "Res/script/common/base/gui/alias_prop";
// Declarative components, the editor's page loader and the copy-on-write
// component classes.
inline constexpr const char* declarative_component = "Res/script/common/base/gui/component";
inline constexpr const char* page_package = "Res/script/common/base/gui/package";
inline constexpr const char* component_opt = "Res/script/common/base/gui/component_opt";

// The older control set: its registry and one module per control.
inline constexpr const char* p_ui = "base.p_ui";
// The strings btn, new_btn and button name three separate modules, not spellings of one.
inline constexpr const char* p_ui_btn = "Res/script/common/base/p_ui/btn";
inline constexpr const char* p_ui_new_btn = "Res/script/common/base/p_ui/new_btn";
inline constexpr const char* p_ui_button = "Res/script/common/base/p_ui/button";
inline constexpr const char* p_ui_checkbox = "Res/script/common/base/p_ui/checkbox";
inline constexpr const char* p_ui_datagrid = "Res/script/common/base/p_ui/datagrid";
inline constexpr const char* p_ui_grid = "Res/script/common/base/p_ui/grid";
inline constexpr const char* p_ui_tree = "Res/script/common/base/p_ui/tree";
inline constexpr const char* p_ui_select = "Res/script/common/base/p_ui/select";
inline constexpr const char* p_ui_card_in_hand = "Res/script/common/base/p_ui/card_in_hand";
inline constexpr const char* p_ui_line_chart = "Res/script/common/base/p_ui/line_chart";

// Short names the start-up loads; each gives the module of the full name.
inline constexpr const char* deque_short = "base.deque";
inline constexpr const char* event_deque_short = "base.event_deque";
inline constexpr const char* try_short = "base.try";
inline constexpr const char* exception_short = "base.exception";
inline constexpr const char* promise_short = "base.promise";
// Leads to base_class ("Res/script/common/base/class") and not to common_class. The constant
// cannot be called plain class, which is a C++ keyword.
inline constexpr const char* class_short = "base.class";
// The self-checking examples (Lua files of the common library) and their runner.
inline constexpr const char* example_modules[] = {
    "base.example.promise_example", "base.example.deque_example", "base.example.class_example",
    "base.example.exception_example", "base.example.try_example", "base.example.http_example"};
// The runner is kept out of example_modules, so a loop over that array meets the examples but not
// the runner. The array takes its length from its initializer, so a new example needs only a new
// entry.
inline constexpr const char* example_runner = "base.example.main";
// The output panel loads the control library by this name before it builds its controls.
inline constexpr const char* ui = "base.ui";
inline constexpr const char* ui_init = "Res/script/common/base/ui/init";
inline constexpr const char* ui_bind = "base.ui.bind";
// The last part of the string is "ui" and not "tree", so this is the module ui inside the folder
// ui, distinct from base.ui itself.
inline constexpr const char* ui_tree = "base.ui.ui";
// Interface events; the plain event module is "base.event".
inline constexpr const char* ui_event = "base.ui.event";
inline constexpr const char* ui_auto_scale = "base.ui.auto_scale";
inline constexpr const char* ui_hook = "base.ui.hook";
inline constexpr const char* ui_brush = "base.ui.brush";
// Unlike the neighbouring ui names this one is a full path with slashes.
inline constexpr const char* ui_image_cache = "Res/script/common/base/ui/image_cache";

// The game-map data and object model (src/game/), each also under its
// full name.
inline constexpr const char* lni_loader = "lni_loader";
// Lies in the preload folder, not in base, so the full name cannot be formed from the short one by
// putting the library prefix in front.
inline constexpr const char* lni_loader_path = "Res/script/common/preload/lni_loader";
inline constexpr const char* game_utility = "base.utility";
inline constexpr const char* game_utility_path = "Res/script/common/base/utility";
inline constexpr const char* game_table = "base.table";
inline constexpr const char* game_table_path = "Res/script/common/base/table";
inline constexpr const char* game_hashtable = "base.hashtable";
inline constexpr const char* game_hashtable_path = "Res/script/common/base/hashtable";
inline constexpr const char* game_array = "base.array";
inline constexpr const char* game_array_path = "Res/script/common/base/array";
inline constexpr const char* game_eff = "base.eff";
inline constexpr const char* game_eff_path = "Res/script/common/base/eff";
inline constexpr const char* game_actor = "base.actor";
inline constexpr const char* game_actor_path = "Res/script/common/base/actor";
inline constexpr const char* game_server = "base.server";
inline constexpr const char* game_server_path = "Res/script/common/base/server";
inline constexpr const char* game_pay = "base.pay";
inline constexpr const char* game_pay_path = "Res/script/common/base/pay";
// A dot stands for each folder step: "base.pay.proto" pairs with base/pay/proto, a module inside
// the folder named like base.pay.
inline constexpr const char* game_pay_proto = "base.pay.proto";
inline constexpr const char* game_pay_proto_path = "Res/script/common/base/pay/proto";
inline constexpr const char* game_shell = "base.shell";
inline constexpr const char* game_shell_path = "Res/script/common/base/shell";
inline constexpr const char* game_unit = "base.unit";
inline constexpr const char* game_unit_path = "Res/script/common/base/unit";
inline constexpr const char* game_player = "base.player";
inline constexpr const char* game_player_path = "Res/script/common/base/player";
inline constexpr const char* game_team = "base.team";
inline constexpr const char* game_team_path = "Res/script/common/base/team";
inline constexpr const char* game_group = "base.group";
inline constexpr const char* game_group_path = "Res/script/common/base/group";
inline constexpr const char* game_force = "base.force";
inline constexpr const char* game_force_path = "Res/script/common/base/force";
inline constexpr const char* game_skill = "base.skill";
inline constexpr const char* game_skill_path = "Res/script/common/base/skill";
inline constexpr const char* game_buff = "base.buff";
inline constexpr const char* game_buff_path = "Res/script/common/base/buff";
inline constexpr const char* game_item = "base.item";
inline constexpr const char* game_item_path = "Res/script/common/base/item";
inline constexpr const char* game_select_hero = "base.select_hero";
inline constexpr const char* game_select_hero_path = "Res/script/common/base/select_hero";
// Like lni_loader, a bare name whose full path goes through the preload folder. The rule that fits
// the other pairs here, prefix plus "base/" plus the last part, would give the wrong path.
inline constexpr const char* game_custom = "custom";
inline constexpr const char* game_custom_path = "Res/script/common/preload/custom";
// The ordinary pairing again: "base.spell_assist_control" becomes base/spell_assist_control behind
// the library prefix.
inline constexpr const char* game_spell_assist_control = "base.spell_assist_control";
inline constexpr const char* game_spell_assist_control_path =
    "Res/script/common/base/spell_assist_control";

}  // namespace framework::module_names
