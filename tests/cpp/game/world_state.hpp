// A game state with actor data and the map server's end of the pipe, for
// the actor and channel tests.
#pragma once

#include <string>
#include <vector>

#include "test_state.hpp"

namespace testing_support {

struct WorldState : TestState {
  WorldState()
      : TestState(Setup{.info = {.map_name = "world_map", .main_map_name = "common"}}) {
    stand_ins.game_tables.set("ActorData",
                              "[fire]\nNodeType = 'particle'\n"
                              "[mage]\nNodeType = 'model'\n"
                              "[$$m.actor.a]\nNodeType = 'particle'\n"
                              "[$$m.actor.b]\nNodeType = 'sound'\n"
                              "[$$m.actor.c]\nNodeType = 'particle'\n");
    start_up();
    logs.clear();
  }

  host::RecordingWorld& world() { return stand_ins.world; }

  // The host requests since the last call, joined by " | ".
  std::string requests() {
    std::string text;
    for (const auto& line : world().requests) text += (text.empty() ? "" : " | ") + line;
    world().requests.clear();
    return text;
  }

  // The records sent to the map server since the last call, decoded.
  std::vector<std::string> sent() {
    auto records = stand_ins.map_server.records();
    stand_ins.map_server.clear();
    return records;
  }

  // The map server sends {type, args = the value of `args`}; the host
  // delivers it at once.
  void server_says(const std::string& type, const std::string& value) {
    ASSERT_EQ(luaL_dostring(L(), ("return " + value).c_str()), LUA_OK) << lua_tostring(L(), -1);
    stand_ins.map_server.answer(L(), type, -1);
    lua_pop(L(), 1);
    for (const auto& outcome : stand_ins.map_server.deliver(*state)) {
      EXPECT_TRUE(outcome.ok) << outcome.error;
    }
  }

  template <class... Args>
  void host_calls(const char* name, const Args&... values) {
    auto outcome = state->callback("game_events", name, values...);
    ASSERT_TRUE(outcome.ok) << outcome.error;
  }
};

}  // namespace testing_support
