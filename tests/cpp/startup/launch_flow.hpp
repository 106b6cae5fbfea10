// A started launcher for the entrance connection's and the login flow's
// tests: the startup entry run in a folder of its own (so a test can give
// the account file), frames of 10 ms on the virtual clock, and readers of
// the page, the confirm dialog and what reached the lobby client.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app_state.hpp"
#include "pending_update.hpp"
#include "startup/launcher/launcher_state.hpp"
#include "temp_root.hpp"

namespace testing_support {

struct LaunchOptions {
  std::string platform = "Windows";
  std::vector<std::pair<std::string, std::string>> args{};
  // The account file's login flag: 1 is a saved login choice.
  int saved_login = 0;
  // An account file with a cached token of the phone's way.
  bool cached_token = false;
  // The host's environment string; none by default.
  std::optional<std::string> environment{};
  // Runs before the entry (the app's data, the lobby's map, the page's
  // answers, the updater service's address).
  std::function<void(TestState&)> prepare{};
  // The real updater; without it the update waits for good.
  bool real_update = false;
};

inline Setup launch_setup(const TempRoot& root, const LaunchOptions& o) {
  std::string account = "{\"guest_id\":\"GUEST_T\",\"login\":" + std::to_string(o.saved_login);
  if (o.cached_token) account += ",\"token\":\"cached\",\"token_type\":13";
  root.write("User/user_info.json", account + "}");
  Setup setup = app_setup(o.platform, o.args);
  if (!o.real_update) setup.add_modules = pending_update;
  setup.root = root.path;
  setup.disconnect_flows = true;  // the start-up's last member, as in every start
  return setup;
}

struct Launch : TestState {
  Launch(const TempRoot& folder, const LaunchOptions& options = {}) : TestState(launch_setup(folder, options)) {
    stand_ins.environment.text = options.environment;
    if (options.prepare) options.prepare(*this);
    run_entry(*this);
  }

  host::HeadlessLobby& lobby() { return stand_ins.lobby; }
  startup::Launcher& flags() { return startup::launcher(L()); }

  // Frames of 10 ms until `ms` have passed.
  void frames(double ms) {
    for (double at = 0; at < ms; at += 10) driver->frame(10);
  }

  std::string page(const std::string& key) {
    return eval("tostring(require('entrance.main_ui').GetBind('" + key + "'))");
  }
  // The confirm dialog's text while it shows, else "hidden".
  std::string dialog() { return eval("base.ui.bind.confirm.show and base.ui.bind.confirm.text or 'hidden'"); }
  void press_ok() { run("base.ui.bind.confirm.on_ok()"); }
  void click(const std::string& key) { run("require('entrance.main_ui').GetBind('" + key + "')()"); }

  int asked(std::string_view name) { return lobby().count(name); }
  int logins() { return asked("token_login") + asked("guest_login"); }
  // The kind of the last login sent ("token_login", "guest_login"), "" for none.
  std::string last_login() {
    const auto& calls = lobby().calls();
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
      if (it->name == "token_login" || it->name == "guest_login") return it->name;
    }
    return "";
  }
  std::string kcp() { return args.has("kcp") ? args.value("kcp") : "none"; }
  int broadcasts(std::string_view name) {
    int n = 0;
    for (const auto& text : stand_ins.app.broadcasts()) n += text.find("\"" + std::string(name) + "\"") != std::string::npos;
    return n;
  }
  std::string global(const std::string& name) { return eval("tostring(" + name + ")"); }
};

}  // namespace testing_support
