/*
 * Exchanges package names for the texture variants that suit the present platform.
 * `texture_variants` collects the platform's facts once per call and lets `texture_variant` choose
 * for each name; Lua reaches the same path through `on_prepare_update`, in the table that
 * `open_mini_game` returns.
 */
#include "startup/mini_game/mini_game_binding.hpp"

#include <optional>

#include "framework/platform/platform_binding.hpp"
#include "framework/support/logging.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "startup/mini_game/mini_game_start.hpp"
#include "startup/mini_game/texture_variant.hpp"

namespace startup {

namespace mini_game {

namespace {

bool is(lua_State* L, const char* predicate) { return framework::platform_is(L, predicate); }

std::optional<std::string> argument(lua_State* L, const char* name) {
  const auto& args = host::ScriptState::of(L).services().args;
  // Keeps an absent argument apart from one that is present with an empty value.
  if (!args.has(name)) return std::nullopt;
  return args.value(name);
}

VariantFacts facts_of(lua_State* L) {
  VariantFacts facts;
  facts.web_texture = argument(L, "web_texture");
  facts.wx_map = argument(L, "wx_map");
  facts.wx_lobby = argument(L, "wx_lobby");
  facts.web_ios = is(L, "is_web_ios");
  facts.mini_android = is(L, "is_wx_android") || is(L, "is_qq_android");
  facts.mini_ios = is(L, "is_wx_ios") || is(L, "is_qq_ios");
  // The page is asked when the rule calls this, not while the facts are gathered. It captures `L`,
  // so the facts must not outlive the call they were made for.
  facts.hd_screen = [L] {
    auto& page = host::ScriptState::of(L).services().page;
    // Compared as texts, and both sides must match: 414 by 896 passes, 896 by 414 does not.
    return page.evaluate("window.screen.width") == "414" && page.evaluate("window.screen.height") == "896";
  };
  return facts;
}

// on_prepare_update(list) -> the list of the variants
int on_prepare_update(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, 1));
  std::vector<std::string> names;
  for (lua_Integer i = 1; i <= n; ++i) {
    // A number is not converted but raises an error that gives its position, counted from 1.
    if (lua_rawgeti(L, 1, i) != LUA_TSTRING) luaL_error(L, "package name %d is not a text", static_cast<int>(i));
    names.push_back(lua::to_text(L, -1));
    lua_pop(L, 1);
  }
  const auto variants = texture_variants(L, names);
  lua_createtable(L, static_cast<int>(std::min<std::size_t>(variants.size(), 1 << 16)), 0);
  lua_Integer at = 0;
  for (const auto& name : variants) {
    lua::push(L, name);
    lua_rawseti(L, -2, ++at);
  }
  return 1;
}

}  // namespace

std::vector<std::string> texture_variants(lua_State* L, const std::vector<std::string>& names) {
  const VariantFacts facts = facts_of(L);
  std::vector<std::string> out;
  out.reserve(names.size());
  for (const auto& name : names) {
    framework::log_line(L, host::Level::info, "添加资源包 [" + name + "]");
    Variant variant = texture_variant(name, facts);
    // Logged before the next line moves the name out of `variant`.
    if (variant.high_definition) framework::log_line(L, host::Level::info, "use hd map " + variant.name);
    out.push_back(std::move(variant.name));
  }
  return out;
}

}  // namespace mini_game

int open_mini_game(lua_State* L) {
  // On other platforms the start handlers are not registered, but the table is returned all the
  // same.
  if (mini_game::is(L, "is_wx") || mini_game::is(L, "is_qq")) mini_game::register_start_handlers(L);
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, lua::fn<mini_game::on_prepare_update>);
  lua_setfield(L, -2, "on_prepare_update");
  return 1;
}

}  // namespace startup
