/*
 * Carries calls both ways between the Lua state and the editor host: Lua hands over undo actions,
 * a tab strip maker and wheel handlers, and the editor later calls them. A Lua value given to the
 * editor is wrapped in a Kept, which anchors it in the state and shares a cell holding the main
 * thread's pointer. When the state ends, ~Links clears that cell, so later callbacks and releases
 * do nothing. Calls from the editor run protected on the main thread and restore its stack height.
 * Without an editor, the entry points do nothing or return a default.
 */
#include "controls/tabs_bar/editor_link.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "framework/guard/guarded_call.hpp"
#include "host/script_state.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace controls::editor {

namespace {

// The state's side of its links with the editor: the Lua values the
// editor's records and strips call, and a mark that the state still runs.
struct Links {
  lua::Anchors anchors;
  // Shared with each Kept, so the cell outlives this object and still reads null for a callback
  // that comes after the end.
  std::shared_ptr<lua_State*> alive;
  // Null until a strip maker or a wheel handler is handed over; append_undo leaves it unset.
  host::EditorHost* editor = nullptr;
  std::vector<std::uint64_t> wheel_handlers;  // registered with `editor`, not yet withdrawn
  Links() = default;
  Links(const Links&) = delete;
  Links& operator=(const Links&) = delete;
  // Runs once the Lua state has closed: touches no Lua value.
  ~Links() {
    // Must come first: the calls below can destroy the last Kept of a callback, and its destructor
    // would otherwise release an anchor in a closed state.
    if (alive) *alive = nullptr;
    if (editor) {
      editor->provide_tab_strips({});
      for (const std::uint64_t id : wheel_handlers) editor->event_manager().remove_wheel_handler(id);
    }
  }
};

Links& links_of(lua_State* L) {
  auto& links = host::ScriptState::of(L).data<Links>();
  // Made on first use. It holds the main thread rather than L, which may be a coroutine that is
  // gone by the time the editor calls back.
  if (!links.alive) links.alive = std::make_shared<lua_State*>(host::ScriptState::of(L).lua());
  return links;
}

// A Lua value the editor keeps: released when the editor lets go of it
// while the state runs.
class Kept {
 public:
  Kept(lua_State* L, int index) : alive_(links_of(L).alive), slot_(links_of(L).anchors.hold(L, index)) {}
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;
  ~Kept() {
    // After the end there is nothing to release, as the anchors went with the state.
    if (lua_State* L = *alive_) host::ScriptState::of(L).data<Links>().anchors.release(L, slot_);
  }
  // The state's main thread, or null once it has ended.
  lua_State* state() const { return *alive_; }
  void push(lua_State* L) const { host::ScriptState::of(L).data<Links>().anchors.push(L, slot_); }

 private:
  std::shared_ptr<lua_State*> alive_;
  int slot_;
};

// Calls the function below the `nargs` arguments on top under a protected
// call whose errors go to the framework's reporter; leaves one result (nil
// after an error) in their place.
void call_for_result(lua_State* L, int nargs) {
  // With the function at 4 and one argument at 5, this gives 4; the handler goes in at 4 and
  // shifts them to 5 and 6, the result lands at 5, and removing the handler brings it to 4.
  const int function = lua_gettop(L) - nargs;
  framework::push_error_handler(L);
  lua_insert(L, function);
  const int status = lua_pcall(L, nargs, 1, function);
  if (status != LUA_OK) {
    framework::log_unhandled(L, status);
    lua_pop(L, 1);
    lua_pushnil(L);
  }
  lua_remove(L, function);
}

bool run_action(const std::shared_ptr<Kept>& action) {
  lua_State* L = action->state();
  if (!L) return false;
  const int top = lua_gettop(L);
  action->push(L);
  call_for_result(L, 0);
  // The nil left by a failed call reads as false, so an action that raised counts as not acted.
  const bool acted = lua_toboolean(L, -1) != 0;
  lua_settop(L, top);
  return acted;
}

// (proxy, method name, arguments...): proxy:method(arguments...).
int call_method(lua_State* L) {
  const int nargs = lua_gettop(L) - 2;
  lua_getfield(L, 1, lua_tostring(L, 2));
  // A proxy may leave out methods it has no use for; such a call is skipped without an error.
  if (!lua_isfunction(L, -1)) return 0;
  // For (proxy, "set_size", w, h) the stack becomes function, proxy, name, w, h; dropping index 3
  // leaves the proxy as self, followed by its two arguments.
  lua_insert(L, 1);
  lua_remove(L, 3);  // the name
  lua_call(L, nargs + 1, 0);
  return 0;
}

// Turns the host's virtual calls into method calls on one proxy. Each override supplies a routine
// that pushes its arguments and returns their count, and call() does the rest.
class ScriptTabStrip final : public host::TabStrip {
 public:
  explicit ScriptTabStrip(std::shared_ptr<Kept> proxy) : proxy_(std::move(proxy)) {}

  void set_position(double x, double y) override {
    call("set_position", [=](lua_State* L) { lua_pushnumber(L, x); lua_pushnumber(L, y); return 2; });
  }
  void set_size(double w, double h) override {
    call("set_size", [=](lua_State* L) { lua_pushnumber(L, w); lua_pushnumber(L, h); return 2; });
  }
  void add_title(std::string_view window_id, std::string_view title) override {
    // The captured views stay valid because call() runs the routine before it returns; it must not
    // be stored.
    call("add_title", [=](lua_State* L) { lua::push(L, window_id); lua::push(L, title); return 2; });
  }
  void remove_title(std::string_view window_id) override {
    call("remove_title", [=](lua_State* L) { lua::push(L, window_id); return 1; });
  }
  void select_title(std::string_view window_id) override {
    call("select_title", [=](lua_State* L) { lua::push(L, window_id); return 1; });
  }
  void reset() override { call("reset", [](lua_State*) { return 0; }); }
  void destroy() override { call("destroy", [](lua_State*) { return 0; }); }

 private:
  void call(const char* method, const std::function<int(lua_State*)>& push_arguments) {
    lua_State* L = proxy_->state();
    if (!L) return;
    const int top = lua_gettop(L);
    // The method is looked up inside the guarded call, so an error raised by the proxy's own
    // __index is caught as well.
    lua_pushcfunction(L, lua::fn<call_method>);
    proxy_->push(L);
    lua_pushstring(L, method);
    const int nargs = 2 + push_arguments(L);
    framework::guarded_call(L, nargs);
    lua_settop(L, top);
  }

  std::shared_ptr<Kept> proxy_;
};

}  // namespace

bool present(lua_State* L) { return host::ScriptState::of(L).services().editor != nullptr; }

void append_undo(lua_State* L, std::string_view name, std::string_view data, int undo, int redo) {
  auto* editor = host::ScriptState::of(L).services().editor;
  if (!editor) return;
  // Kept cannot be copied, so the action shares it by pointer; the anchor is released when the
  // last copy of the action is gone.
  auto undo_action = std::make_shared<Kept>(L, undo);
  auto redo_action = std::make_shared<Kept>(L, redo);
  editor->undo_redo().append({std::string(name), std::string(data),
                              [undo_action] { return run_action(undo_action); },
                              [redo_action] { return run_action(redo_action); }});
}

std::optional<std::string> dock_area_root(lua_State* L, std::string_view dock_area_id) {
  auto* editor = host::ScriptState::of(L).services().editor;
  if (!editor) return std::nullopt;
  return editor->dock_area_root(dock_area_id);
}

void provide_tab_strips(lua_State* L, int make) {
  auto* editor = host::ScriptState::of(L).services().editor;
  if (!editor) return;
  auto& links = links_of(L);
  // Lets ~Links take the maker back from the editor when the state ends.
  links.editor = editor;
  auto maker = std::make_shared<Kept>(L, make);
  editor->provide_tab_strips([maker](std::string_view dock_area_id) -> std::unique_ptr<host::TabStrip> {
    lua_State* S = maker->state();
    if (!S) return nullptr;
    const int top = lua_gettop(S);
    maker->push(S);
    lua::push(S, dock_area_id);
    call_for_result(S, 1);
    std::unique_ptr<host::TabStrip> strip;
    // The proxy is anchored before the stack is cut back. Any result that is not a table,
    // including the nil after an error, yields no strip.
    if (lua_istable(S, -1)) strip = std::make_unique<ScriptTabStrip>(std::make_shared<Kept>(S, -1));
    lua_settop(S, top);
    return strip;
  });
}

namespace {

// The handle's remove(). Upvalue: the id of the registration.
int withdraw_wheel_handler(lua_State* L) {
  auto& links = links_of(L);
  const auto id = static_cast<std::uint64_t>(lua_tointeger(L, lua_upvalueindex(1)));
  auto& ids = links.wheel_handlers;
  const auto it = std::find(ids.begin(), ids.end(), id);
  // An id is listed from registration until withdrawal, so a second remove() finds nothing and
  // ~Links does not withdraw it again.
  if (it == ids.end() || links.editor == nullptr) return 0;
  ids.erase(it);
  links.editor->event_manager().remove_wheel_handler(id);
  return 0;
}

}  // namespace

void push_wheel_handler(lua_State* L, int handler) {
  auto* editor = host::ScriptState::of(L).services().editor;
  if (!editor) {
    lua_pushnil(L);
    return;
  }
  auto& links = links_of(L);
  links.editor = editor;
  auto kept = std::make_shared<Kept>(L, handler);
  const std::uint64_t id = editor->event_manager().add_wheel_handler([kept](const host::WheelStep& step) {
    lua_State* S = kept->state();
    if (!S) return;
    const int top = lua_gettop(S);
    kept->push(S);
    lua_pushnumber(S, step.amount);
    lua_pushinteger(S, step.buttons);
    lua_pushinteger(S, step.qualifiers);
    lua::push(S, step.window);
    framework::guarded_call(S, 4);
    lua_settop(S, top);
  });
  // The handle has no finalizer: dropping it withdraws nothing, and the handler stays until
  // remove() or the end of the state.
  links.wheel_handlers.push_back(id);
  lua_createtable(L, 0, 1);
  lua_pushinteger(L, static_cast<lua_Integer>(id));
  lua_pushcclosure(L, lua::fn<withdraw_wheel_handler>, 1);
  lua_setfield(L, -2, "remove");
}

int left_button(lua_State* L) {
  auto* editor = host::ScriptState::of(L).services().editor;
  return editor ? editor->left_button() : 1;
}

}  // namespace controls::editor
