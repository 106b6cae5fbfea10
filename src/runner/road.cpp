/*
 * Plays the user on the way from the startup page into the lobby, and prepares a temporary folder
 * with the packed lobby map. At each step the driver reads the page's state through Lua, decides
 * which click is due, finds the control in the headless tree, and injects a click at a point where
 * that control is really hit. Rectangles are read only after a hit test has brought the layout up
 * to date. After a click the driver waits a number of steps before it acts again.
 */
#include "runner/road.hpp"

#include <stdlib.h>

#include <functional>
#include <vector>

#include "host/archive/archive_files.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "startup/launcher/launcher_state.hpp"
#include "startup/launcher/start_binding.hpp"
#include "startup/start_page/page_parts.hpp"

namespace runner::road {

namespace {

using Node = host::HeadlessControls::Node;

// A control counts as inside itself. An empty id, or a parent missing from the tree, gives false.
bool inside(const host::HeadlessControls& controls, std::string id, const std::string& ancestor) {
  // Parents only ever lead up to a top-level control; the count bounds a
  // malformed chain.
  for (int depth = 0; depth < 4096 && !id.empty(); ++depth) {
    if (id == ancestor) return true;
    const Node* node = controls.find(id);
    if (!node) return false;
    id = node->parent;
  }
  return false;
}

// One hidden ancestor hides the control. A "show" property that is absent or not a boolean does
// not hide anything.
bool shown(const host::HeadlessControls& controls, std::string id) {
  for (int depth = 0; depth < 4096 && !id.empty(); ++depth) {
    const host::ControlValue* show = controls.property(id, "show");
    if (show && std::holds_alternative<bool>(*show) && !std::get<bool>(*show)) return false;
    const Node* node = controls.find(id);
    if (!node) return false;
    id = node->parent;
  }
  return true;
}

// Every control in tree order, walked without recursion.
void each_control(const host::HeadlessControls& controls,
                  const std::function<void(const std::string&, const Node&)>& visit) {
  // The stack is popped from the back, so siblings go on in reverse. With tops a and b, and c and
  // d under a, the visits are a, c, d, b.
  std::vector<std::string> stack(controls.top().rbegin(), controls.top().rend());
  while (!stack.empty()) {
    const std::string id = std::move(stack.back());
    stack.pop_back();
    const Node* node = controls.find(id);
    if (!node) continue;
    visit(id, *node);
    stack.insert(stack.end(), node->children.rbegin(), node->children.rend());
  }
}

bool text_is(const host::HeadlessControls& controls, const std::string& id, const char* name,
             std::initializer_list<const char*> texts) {
  const host::ControlValue* value = controls.property(id, name);
  if (!value || !std::holds_alternative<std::string>(*value)) return false;
  for (const char* text : texts) {
    if (std::get<std::string>(*value) == text) return true;
  }
  return false;
}

// What the page shows: [login_show, the start band's text, whether the
// touch holds the start, the login settled].
int read_page(lua_State* L) {
  // The order of these pushes is a contract with `page_of`, which reads the four results by
  // position from the top of the stack.
  startup::start_page::push_bind(L, "login_show");
  startup::start_page::push_bind(L, "click_anywhere_start_text");
  startup::start_page::push_bind(L, "on_start_game");
  // The start is armed only when the bound value is this very C function; a Lua function or nil
  // compares unequal. The replace then puts the boolean in the function's slot, keeping one result
  // per value.
  lua_pushboolean(L, lua_tocfunction(L, -1) == lua::fn<startup::start::start_game>);
  lua_replace(L, -2);
  lua_pushboolean(L, startup::launcher(L).login_success);
  return 4;
}

struct Page {
  bool login_show = false;
  std::string band;
  bool armed = false;
  bool settled = false;
};

std::optional<Page> page_of(host::ScriptState& state) {
  lua_State* L = state.lua();
  const int top = lua_gettop(L);
  lua_pushcfunction(L, lua::fn<read_page>);
  // The protected call turns a Lua error during the reading into an absent page, and both ways out
  // restore the stack to its height on entry.
  if (lua_pcall(L, 0, 4, 0) != LUA_OK) {
    lua_settop(L, top);
    return std::nullopt;
  }
  // A band that is not a string becomes empty text, which cannot match the start prompt.
  Page page{lua_toboolean(L, -4) != 0, lua_type(L, -3) == LUA_TSTRING ? lua::to_text(L, -3) : std::string(),
            lua_toboolean(L, -2) != 0, lua_toboolean(L, -1) != 0};
  lua_settop(L, top);
  return page;
}

bool click(host::HeadlessControls& controls, host::InputInjector& input, const std::string& id) {
  if (id.empty()) return false;
  const auto point = click_point(controls, id);
  if (!point) return false;
  input.click(point->first, point->second);
  return true;
}

}  // namespace

ServedLobby::ServedLobby(const std::filesystem::path& shipped) {
  std::error_code ec;
  // mkdtemp writes the real name over the X's, so it needs a writable string. `folder_` is set
  // only once the folder exists, so the destructor removes nothing that was not made here.
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "client-road-XXXXXX").string();
  if (ec || !::mkdtemp(pattern.data())) return;
  folder_ = pattern;
  if (!std::filesystem::is_directory(shipped, ec)) return;
  const auto result = host::archive::pack(shipped, folder_ / "lobby" / "1.zip", {}, {});
  ok_ = result.ok();
}

ServedLobby::~ServedLobby() {
  // With an error code, a failed removal is ignored rather than thrown out of the destructor.
  std::error_code ec;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

// Finds a point where a click reaches the control or one of its descendants, since another control
// may cover part of it. The centre is tried first, then a grid of four rows by five columns, 21
// points in all. For x 100 and width 200 the centre's x is 200. Nothing is returned for an empty
// rectangle or when every point hits something else.
std::optional<std::pair<int, int>> click_point(host::HeadlessControls& controls, const std::string& id) {
  controls.control_at(0, 0);  // the tree laid out as it stands now
  const Node* node = controls.find(id);
  if (!node || node->rect.width <= 0 || node->rect.height <= 0) return std::nullopt;
  const auto& r = node->rect;
  std::vector<std::pair<double, double>> tried = {{0.5, 0.5}};
  for (double fy : {0.1, 0.3, 0.7, 0.9}) {
    for (double fx : {0.1, 0.3, 0.5, 0.7, 0.9}) tried.emplace_back(fx, fy);
  }
  for (const auto& [fx, fy] : tried) {
    const int x = static_cast<int>(r.x + r.width * fx), y = static_cast<int>(r.y + r.height * fy);
    if (inside(controls, controls.control_at(x, y), id)) return std::make_pair(x, y);
  }
  return std::nullopt;
}

std::string guest_button(host::HeadlessControls& controls) {
  std::string found;
  each_control(controls, [&](const std::string& id, const Node& node) {
    // The walk cannot be stopped, so the empty test keeps the first match in tree order.
    if (found.empty() && node.type == "button" &&
        text_is(controls, id, "image", {"image/游客.png", "image/游客_竖屏.png"}) && shown(controls, id)) {
      found = id;
    }
  });
  return found;
}

std::string touch_area(host::HeadlessControls& controls) {
  // The largest shown panel that takes clicks: the area filling the start
  // panel.
  controls.control_at(0, 0);  // the tree laid out as it stands now
  std::string found;
  double area = 0;
  each_control(controls, [&](const std::string& id, const Node& node) {
    if (node.type != "panel" || !controls.reports(id, "on_click") || !shown(controls, id)) return;
    const double here = node.rect.width * node.rect.height;
    // The strict comparison from 0 leaves out panels without area and keeps the earlier of two
    // equal ones.
    if (here > area) {
      area = here;
      found = id;
    }
  });
  return found;
}

// Makes at most one click per call and returns its name, or an empty string when nothing was
// clicked. A page that cannot be read ends the step before the pause counter moves.
std::string Driver::step(host::ScriptState& startup, host::HeadlessControls& controls, host::InputInjector& input) {
  const auto page = page_of(startup);
  if (!page) return "";
  // A click is not repeated for a while: the page needs some frames to
  // answer (a login, a rejoin query, a quick start).
  if (since_click_ < kPause) {
    ++since_click_;
    return "";
  }
  // The pause starts only when a click was really injected; if the button is missing or covered,
  // the next step tries again.
  if (page->login_show && click(controls, input, guest_button(controls))) {
    since_click_ = 0;
    return "guest";
  }
  // The touch waits for all of these together: login settled, start function bound, prompt showing
  // and login panel gone. The prompt is compared exactly, so a change to its text on the page must
  // be made here too.
  if (page->settled && page->armed && page->band == "轻触进入游戏~" && !page->login_show &&
      click(controls, input, touch_area(controls))) {
    since_click_ = 0;
    return "touch";
  }
  return "";
}

}  // namespace runner::road
