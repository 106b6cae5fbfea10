#include "gui/hook/hook_binding.hpp"

#include <string>
#include <vector>

#include "framework/platform/platform_binding.hpp"
#include "framework/support/records.hpp"
#include "gui/hook/relative_size.hpp"
#include "gui/ui/game_events.hpp"
#include "gui/ui/gui_proxy.hpp"
#include "gui/ui/ui_state.hpp"
#include "gui/ui/ui_tree.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

constexpr const char* kResolutionChanged = "画面-分辨率变化";
constexpr const char* kSizeIdPrefix = "____r_size__";
// Deeper template trees (or trees that hold themselves) are refused.
constexpr size_t kMaxDepth = 1000;

struct HookData {
  lua_Integer sizes = 0;  // the size counter
};

std::optional<double> held_number(lua_State* L, const ui::UiData& ui, int record, ui::Key key) {
  std::optional<double> out;
  ui::push_key(L, ui, key);
  if (lua_rawget(L, record) == LUA_TNUMBER) out = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return out;
}

// The relative size a layout record asks for, if any.
std::optional<hook::RelativeSize> relative_size(lua_State* L, int layout) {
  layout = lua_absindex(L, layout);
  const auto& ui = ui::data(L);
  hook::RelativeSize size{held_number(L, ui, layout, ui::Key::r_width), held_number(L, ui, layout, ui::Key::r_height),
                          {}};
  if (!size.r_width && !size.r_height) return std::nullopt;
  if (push_raw(L, layout, "ratio") == LUA_TTABLE) {
    lua_rawgeti(L, -1, 1);
    lua_rawgeti(L, -2, 2);
    if (lua_type(L, -2) == LUA_TNUMBER && lua_type(L, -1) == LUA_TNUMBER) {
      size.ratio = std::pair{lua_tonumber(L, -2), lua_tonumber(L, -1)};
    }
    lua_pop(L, 2);
  }
  lua_pop(L, 1);
  return size;
}

// Writes the pixel size of the layout record at `layout` for the host's
// present resolution.
void apply_size(lua_State* L, int layout, const hook::RelativeSize& size) {
  const auto screen = host::ScriptState::of(L).services().screen.resolution();
  const auto pixels = hook::pixel_size(size, screen.width, screen.height);
  if (pixels.width) {
    lua::push_number(L, *pixels.width);
    set_raw(L, layout, "width");
  }
  if (pixels.height) {
    lua::push_number(L, *pixels.height);
    set_raw(L, layout, "height");
  }
}

// "画面-分辨率变化" for one sized node. Upvalues: 1 its layout record, 2 its id.
int follow_resolution(lua_State* L) {
  const int layout = lua_upvalueindex(1);
  if (auto size = relative_size(L, layout)) apply_size(L, layout, *size);
  ui::push_ref(L, ui::data(L).map);
  lua_pushvalue(L, lua_upvalueindex(2));
  const bool created = lua_rawget(L, -2) == LUA_TTABLE;
  lua_pop(L, 2);
  if (!created) return 0;
  lua_pushvalue(L, layout);
  ui::host_set(L, lua::to_view(L, lua_upvalueindex(2)), "layout", lua_gettop(L));
  lua_pop(L, 1);
  return 0;
}

bool custom_font(lua_State* L) {
  return platform_is(L, "is_wx") || platform_is(L, "is_qq") ||
         host::ScriptState::of(L).services().args.has("custom_font");
}

// The texts the walk reads and writes on every node, pushed once per walk
// (stack indices).
struct HookTexts {
  int ui_type;
  int font;
  int family_key;
  int family;  // the platform's family
  int layout;
};

void push_hook_texts(lua_State* L, const ui::UiData& ui, HookTexts& texts, const char* family) {
  const auto mark = [L](int& slot) { slot = lua_gettop(L); };
  ui::push_key(L, ui, ui::Key::ui_type);
  mark(texts.ui_type);
  ui::push_key(L, ui, ui::Key::font);
  mark(texts.font);
  lua_pushliteral(L, "family");
  mark(texts.family_key);
  lua_pushstring(L, family);
  mark(texts.family);
  ui::push_key(L, ui, ui::Key::layout);
  mark(texts.layout);
}

// The record's own field under the text at `key`, pushed; returns its type.
int push_own(lua_State* L, int record, int key) {
  lua_pushvalue(L, key);
  return lua_rawget(L, record);
}

void font_hook(lua_State* L, const HookTexts& texts, int node) {
  bool text = false;
  if (push_own(L, node, texts.ui_type) == LUA_TSTRING) {
    const std::string_view type = lua::to_view(L, -1);
    text = type == "label" || type == "input";
  }
  lua_pop(L, 1);
  if (!text) return;
  if (push_own(L, node, texts.font) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, texts.font);
    lua_pushvalue(L, -2);
    lua_rawset(L, node);
  }
  lua_pushvalue(L, texts.family_key);
  lua_pushvalue(L, texts.family);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void size_hook(lua_State* L, const HookTexts& texts, int node) {
  if (push_own(L, node, texts.layout) != LUA_TTABLE) {
    lua_pop(L, 1);
    return;
  }
  const int layout = lua_gettop(L);
  if (auto size = relative_size(L, layout)) {
    apply_size(L, layout, *size);
    const lua_Integer counter = ++host::ScriptState::of(L).data<HookData>().sizes;
    const std::string id = kSizeIdPrefix + std::to_string(counter);
    lua::push(L, id);
    set_raw(L, node, "id");
    lua_pushvalue(L, layout);
    lua::push(L, id);
    lua::push<follow_resolution>(L, 2);
    ui::on_game_event(L, kResolutionChanged);
  }
  lua_settop(L, layout - 1);
}

// Visits the tree at `root` in pre-order: a node, then each numbered child
// (up to the first gap), descending.
void run_hooks(lua_State* L, int root) {
  root = lua_absindex(L, root);
  const char* family = custom_font(L) ? "Custom" : "Microsoft Yahei";
  ui::push_key(L, ui::Key::id);  // makes the held keys
  lua_pop(L, 1);
  const int top = lua_gettop(L);
  luaL_checkstack(L, 8, "template hooks");
  HookTexts texts{};
  push_hook_texts(L, ui::data(L), texts, family);
  const int base = lua_gettop(L);
  std::vector<lua_Integer> next;  // per node on the stack, its next child
  lua_pushvalue(L, root);
  next.push_back(0);
  while (!next.empty()) {
    const int node = base + static_cast<int>(next.size());
    if (next.back() == 0) {
      font_hook(L, texts, node);
      size_hook(L, texts, node);
    }
    if (lua_rawgeti(L, node, ++next.back()) == LUA_TTABLE) {
      if (next.size() >= kMaxDepth) lua::raise(L, "template tree deeper than " + std::to_string(kMaxDepth) + " levels");
      luaL_checkstack(L, 2, "template tree");
      next.push_back(0);
      continue;
    }
    lua_pop(L, 2);  // the end of the children, and the node
    next.pop_back();
  }
  lua_settop(L, top);
}

// create (template, name, further arguments ...)
int hooked_create(lua_State* L) {
  if (lua_istable(L, 1)) run_hooks(L, 1);
  return ui::ui_create(L);
}

}  // namespace

int open_hook(lua_State* L) {
  ui::push_ref(L, ui::data(L).ui);
  lua::push<hooked_create>(L);
  lua_setfield(L, -2, "create");
  return 1;
}

}  // namespace framework
