/*
 * Publishes the platform predicates to Lua as a table of closures and keeps the answers per script
 * state. A script call goes from its closure to kept_answer, which on a miss builds a StateFacts
 * over the state's services, runs the predicate's test and fills the slot. platform_is gives C++
 * callers the same slots, so both sides see one answer. The package name has a slot of its own,
 * and override_binary_map swaps the module's function without touching that slot.
 */
#include "framework/platform/platform_binding.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/module_names.hpp"
#include "framework/platform/platform.hpp"
#include "framework/web/web.hpp"
#include "framework/web/web_binding.hpp"
#include "framework/wx/wx_binding.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace framework {

namespace {

// The kept answers of one state. The first answer that is not absent
// stays, whatever the host's facts say later.
struct Answers {
  // Slot i belongs to platform::predicates()[i]. An empty slot means not computed yet, which
  // differs from a kept false.
  std::vector<std::optional<bool>> predicates = std::vector<std::optional<bool>>(
      platform::predicates().size());
  // Also empty when platform::binary answered none, so that answer is worked out again on the next
  // call.
  std::optional<std::string> binary;
};

// The host's facts for one computation. The page and the mini-game host are
// asked each question once, however often the predicates that make up the
// answer read it.
class StateFacts final : public platform::Facts {
 public:
  explicit StateFacts(lua_State* L) : L_(L), state_(host::ScriptState::of(L)) {}

  std::string_view host_platform() override { return state_.info().platform; }
  bool has_arg(std::string_view name) override { return state_.services().args.has(name); }
  std::string arg(std::string_view name) override { return state_.services().args.value(name); }
  std::string_view map_name() override { return state_.info().map_name; }
  std::string page(std::string_view expression) override {
    auto it = page_answers_.find(expression);
    if (it == page_answers_.end()) {
      it = page_answers_.emplace(expression, state_.services().page.evaluate(expression)).first;
    }
    return it->second;
  }
  bool portal_sdk_known() override {
    const auto sdk = page_sdk(L_);
    return sdk && web::sdk_type(*sdk);
  }
  // A failed call still yields a record, with both fields absent, and that record is kept: the
  // host is not asked again within this computation.
  platform::SystemInfo system_info() override {
    if (!system_info_) system_info_ = ask_system_info();
    return *system_info_;
  }

 private:
  platform::SystemInfo ask_system_info() {
    // Taken before the call, so the first result sits at top + 1 and the later lua_settop drops
    // however many results came back.
    const int top = lua_gettop(L_);
    platform::SystemInfo info;
    if (call_mini_game_api(L_, "get_system_info", 0) > 0 && lua_istable(L_, top + 1)) {
      info.brand = text_field(top + 1, "brand");
      info.system = text_field(top + 1, "system");
    }
    lua_settop(L_, top);
    return info;
  }

  std::optional<std::string> text_field(int record, const char* name) {
    std::optional<std::string> text;
    // Only a real string counts; a number is not converted. The text is copied before the pop,
    // after which Lua may free its own copy.
    if (lua_getfield(L_, record, name) == LUA_TSTRING) text = std::string(lua::to_view(L_, -1));
    lua_pop(L_, 1);
    return text;
  }

  lua_State* L_;
  host::ScriptState& state_;
  std::map<std::string, std::string, std::less<>> page_answers_;
  std::optional<platform::SystemInfo> system_info_;
};

bool kept_answer(lua_State* L, size_t index) {
  auto& kept = host::ScriptState::of(L).data<Answers>().predicates[index];
  if (!kept) {
    StateFacts facts(L);
    const bool answer = platform::predicates()[index].test(facts);
    // Computing may have run script code that kept the answer already.
    if (!kept) kept = answer;
  }
  return *kept;
}

// Upvalue 1: the predicate's index. Arguments are ignored.
int predicate(lua_State* L) {
  lua_pushboolean(L, kept_answer(L, static_cast<size_t>(lua_tointeger(L, lua_upvalueindex(1)))));
  return 1;
}

int binary(lua_State* L) {
  auto& kept = host::ScriptState::of(L).data<Answers>().binary;
  if (!kept) {
    StateFacts facts(L);
    kept = platform::binary(facts);
  }
  // No package for this platform reaches the script as nil.
  if (kept) lua::push(L, *kept);
  else lua_pushnil(L);
  return 1;
}

// Upvalue 1: the name given to override_binary_map.
int overridden_binary(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  return 1;
}

// Upvalue 1: the module's table, whose `binary` it replaces.
int override_binary_map(lua_State* L) {
  // A missing name becomes nil, which the replaced function then returns. The swap is made in the
  // module's table, so a script that fetched `binary` earlier still holds the computing function.
  lua_settop(L, 1);
  lua::push<overridden_binary>(L, 1);
  lua_setfield(L, lua_upvalueindex(1), "binary");
  return 0;
}

}  // namespace

// Searches by name and shares the slot with the script closure of that name. An unknown name
// raises a Lua error instead of reading as false.
bool platform_is(lua_State* L, std::string_view name) {
  const auto all = platform::predicates();
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].name == name) return kept_answer(L, i);
  }
  lua::raise(L, "no platform predicate " + std::string(name));
}

int open_platform(lua_State* L) {
  auto& state = host::ScriptState::of(L);
  state.load(L, module_names::web);
  state.load(L, module_names::argv);

  lua_newtable(L);
  const int module = lua_gettop(L);
  const auto all = platform::predicates();
  for (size_t i = 0; i < all.size(); ++i) {
    // The closure carries the index, not the name: the third predicate's closure holds 2 and reads
    // slot 2 without a search.
    lua_pushinteger(L, static_cast<lua_Integer>(i));
    lua::push<predicate>(L, 1);
    // The copy supplies the terminating zero that lua_setfield needs and a string_view does not
    // promise.
    lua_setfield(L, module, std::string(all[i].name).c_str());
  }
  lua::push<binary>(L);
  lua_setfield(L, module, "binary");
  lua_pushvalue(L, module);
  lua::push<override_binary_map>(L, 1);
  lua_setfield(L, module, "override_binary_map");
  return 1;
}

}  // namespace framework
