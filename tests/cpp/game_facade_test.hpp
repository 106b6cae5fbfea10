// A started-up state with the game facade loaded, stand-ins for the game
// objects it talks to, and a record of the game events it raises.
#pragma once

#include <msgpack.hpp>

#include <map>
#include <string>
#include <vector>

#include "test_state.hpp"

namespace testing_support {

// Game objects as the facade sees them: units (made once per id, visible
// unless told otherwise, their notifications recorded), the local player
// in slot 3, players whose team is ten times their slot, teams and actors.
inline constexpr const char* kGameObjects = R"(
  units = {}
  local unit_class = {__tostring = function(u) return 'unit#' .. u._id end}
  unit_class.__index = {
    is_visible = function(u) return u.visible end,
    event_notify = function(u, name, who)
      seen[#seen + 1] = 'unit#' .. u._id .. ':' .. name .. '(' .. tostring(who) .. ')'
    end,
  }
  function base.unit(id)
    if id == nil or id == 0 or id >= 100 then return nil end  -- 100 and up: no unit
    units[id] = units[id] or setmetatable({_id = id, visible = true}, unit_class)
    return units[id]
  end
  function base.local_player() return {_id = 3} end
  function base.player(slot) return {get_team_id = function() return slot * 10 end} end
  function base.team(id) return {team_id = id} end
  destroyed = {}
  actors = {[7] = {destroy = function(_, now) destroyed[#destroyed + 1] = now end}}
  function base.actor_info() return {actor_map = actors} end
)";

// Every event the facade raises, as "name(values)".
inline constexpr const char* kEventNames[] = {
    "消息-技能", "消息-错误", "消息-公告", "消息-聊天", "技能指示器-控制", "技能指示器-更新",
    "按键-按下", "按键-松开", "鼠标-按下", "鼠标-松开", "鼠标-移动", "滚轮-移动",
    "游戏-开始", "游戏-结束", "场景-加载完成", "游戏-设置变化", "加载地图", "加载地图进度",
    "加载地图完成", "卸载地图", "url启动游戏", "file_changed", "广播", "游戏-属性变化",
    "表现-音效事件", "表现-动画事件", "单位-选中", "单位-取消选中",
};

// The recorder: `watch(name)` keeps every raise of the event in `seen`.
inline constexpr const char* kRecorder = R"(
  seen = {}
  function watch(name)
    base.game:event(name, function(_, ...)
      local parts = {}
      for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
      seen[#seen + 1] = name .. '(' .. table.concat(parts, ',') .. ')'
    end)
  end
)";

// Starts the framework in `state` and readies the objects and the recorder.
inline void prepare_facade(host::ScriptState& state) {
  const auto run = [&](const std::string& code) {
    auto outcome = state.run_string(code, "=(fixture)");
    ASSERT_TRUE(outcome.ok) << outcome.error;
  };
  ASSERT_TRUE(state.require("base").ok);
  run(kRecorder);
  run(kGameObjects);
  for (const char* name : kEventNames) run(std::string("watch('") + name + "')");
}

struct FacadeState : TestState {
  explicit FacadeState(Setup setup = {}) : TestState(std::move(setup)) {
    prepare_facade(*state);
    logs.clear();
  }

  // The events raised since the last call, joined by " | ".
  std::string seen() {
    std::string text = eval("table.concat(seen, ' | ')");
    run("seen = {}");
    return text;
  }

  template <class... Args>
  void host_calls(const char* name, const Args&... values) {
    auto outcome = state->callback("game_events", name, values...);
    ASSERT_TRUE(outcome.ok) << outcome.error;
  }
};

// One message the state sent to the map server, unpacked by the library
// itself, independent of the state's codec.
struct SentMessage {
  msgpack::object_handle handle;
  std::string type;
  std::map<std::string, msgpack::object> args;
};

inline SentMessage unpack_sent(const std::string& bytes) {
  SentMessage m;
  m.handle = msgpack::unpack(bytes.data(), bytes.size());
  auto record = m.handle.get().as<std::map<std::string, msgpack::object>>();
  EXPECT_EQ(record.size(), 2u);
  m.type = record.at("type").as<std::string>();
  if (record.at("args").type == msgpack::type::MAP) {
    m.args = record.at("args").as<std::map<std::string, msgpack::object>>();
  }
  return m;
}

}  // namespace testing_support
