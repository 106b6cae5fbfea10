// What a hostile map script can do to a game state: each attempt ends with
// an error logged or refused, the state goes on, and another state of the
// same process is untouched.
#include "temp_root.hpp"
#include "test_state.hpp"

namespace {

using testing_support::Setup;
using testing_support::TempRoot;
using testing_support::TestState;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A game state past the common entry, as a map's scripts get it.
struct GameState {
  GameState() : state(Setup{.info = {host::StateKind::game, "sample", "main", "Windows"}, .root = root.path}) {
    const auto outcome = state.state->require("Res/script/common/init");
    EXPECT_TRUE(outcome.ok) << outcome.error;
    state.logs.clear();
  }

  // Runs the snippet, then two frames; gives everything that came back as
  // an error: the run's outcome, the frames' errors and the error lines.
  std::string attack(const std::string& code) {
    std::string errors;
    if (const auto outcome = state.state->run_string(code, "=(map)"); !outcome.ok) {
      errors += outcome.error + "\n";
    }
    for (int i = 0; i < 2; ++i) {
      for (const auto& error : state.driver->frame(16)) errors += error + "\n";
    }
    for (const auto& line : state.lines(host::Level::error)) errors += line + "\n";
    return errors;
  }

  TempRoot root;
  TestState state;
};

TEST(HostileScripts, EachAttemptEndsInAnErrorAndTheStatesGoOn) {
  struct Case {
    const char* code;
    const char* error;  // a part of what must be reported
  };
  const Case cases[] = {
      // Turning the error value into text raises.
      {"getmetatable('').__tostring = function() error('boom') end; error('x')", "x"},
      {"error(setmetatable({}, {__tostring = function() error('boom') end}))", "error object is a table value"},
      {"error(setmetatable({}, {__tostring = function() return {} end}))", "error object is a table value"},
      {"game_events.on_update = function() error(setmetatable({}, {__tostring = error})) end",
       "error object is a table value"},
      {"error()", "nil"},
      // The host's reads of the callback tables run a script's metamethods.
      {"game_events = setmetatable({}, {__index = function(_, k) error('no ' .. k) end})", "no on_update"},
      {"game_events = nil; setmetatable(_G, {__index = function(_, k) error('no ' .. k) end})",
       "no game_events"},
      {"game_events.on_post_update = nil; "
       "setmetatable(game_events, {__index = function(_, k) error('no ' .. k) end})",
       "game_events.on_post_update failed: (map):1: no on_post_update"},
      {"game_events.on_update = setmetatable({}, {__call = function() error('called') end})", "called"},
      // The error reporter is taken away or broken while a timer raises.
      {"base.error = function() error('in handler') end; base.wait(1, function() error('timer failed') end)",
       "in handler"},
      {"base.error = coroutine.yield; base.wait(1, function() error('timer failed') end)",
       "attempt to yield"},
      {"base.error = setmetatable({}, {__call = function() error('x') end}); "
       "base.wait(1, function() error('timer failed') end)",
       "timer failed"},
      {"local wait = base.wait; base = nil; "
       "setmetatable(_G, {__index = function(_, k) error('no ' .. k) end}); "
       "wait(1, function() error('timer failed') end)",
       "timer failed"},
      // Callbacks that cannot be run the way the host calls them.
      {"game_events.on_update = function() coroutine.yield() end", "attempt to yield"},
      {"local function deep() return 1 + deep() end; deep()", "stack overflow"},
      {"local t = setmetatable({}, {}); getmetatable(t).__index = t; return t.x", "'__index' chain too long"},
      // Hostile values handed to the framework's tables.
      {"base.json.encode(setmetatable({}, {__index = function() error('idx') end, __pairs = error}))", ""},
      {"base.ui.create(setmetatable({}, {__index = function(_, k) error('no ' .. k) end}))", "no class"},
      {"base.ui.create(42)", "a template must be a table"},
      {"getmetatable('').__index = function() error('string index') end; base.ui.create({})", ""},
      {"local im = require 'Res/appui/ui/script/imgui/imgui'; im.begin_view('main'); im.begin_ui('label', 0/0)",
       "a name is a text or a whole number"},
      {"local im = require 'Res/appui/ui/script/imgui/imgui'; im.begin_view('main'); "
       "im.begin_template(1e300, function() return setmetatable({}, {__index = error}) end)",
       "a name is a text or a whole number"},
      {"local im = require 'Res/appui/ui/script/imgui/imgui'; im.begin_view('main'); "
       "im.begin_template('w', function() return setmetatable({}, {__index = function(_, k) error('no ' .. k) end}) end)",
       "no class"},
      {"require('Res/appui/ui/script/imgui/imgui').style.add('input', {}, 0/0)", "a style id is a text or a whole number"},
      // Game data: formulas from data and positions from scripts.
      {"base.game.lni.format('{(function() while true do end end)()}', nil, {level = 1, max_level = 1})",
       "instructions"},
      {"local a = base.array(0); a[0 / 0] = 1", "数组的索引必须是整数"},
      {"base.game.lni.normalize({max_level = math.huge})", "max_level must be a whole number"},
      {"base.game.lni.loader('[a]\\nx = ' .. string.rep('{', 100000), 'f', {})", "f:2: tables nested deeper"},
      {"local t = {} t.t = t base.game.server('x')(t)", "cannot pack"},
      {"base.proto.s2c_rpc({cls = 'actor', method = 'set_owner', args = setmetatable({}, {__len = function() return math.maxinteger end})})",
       "rpc argument list"},
      // A destroyed component instance runs no handler any more.
      {"local com = require 'Res/script/common/base/gui/component'; "
       "local c = com {event = {ping = function() error('the default handler ran') end}}:new(); "
       "local heard = 0; c:connect('ping', function() heard = heard + 1 end); c:destroy(); "
       "local emitted = c:emit('ping'); error('handled after destroy: ' .. heard .. ' ' .. tostring(emitted))",
       "handled after destroy: 0 false"},
  };
  GameState bystander;
  bystander.state.run("count = 0; game_events.on_update = function() count = count + 1 end");
  int frames = 0;
  for (const Case& c : cases) {
    GameState s;
    const std::string errors = s.attack(c.code);
    EXPECT_FALSE(errors.empty()) << c.code;
    EXPECT_TRUE(contains(errors, c.error)) << c.code << "\n" << errors;
    // Nothing was left on the host's stack, and the attacked state still
    // runs code and frames.
    EXPECT_EQ(lua_gettop(s.state.state->lua()), 0) << c.code;
    EXPECT_EQ(s.state.state->run_string("assert(1 + 1 == 2)").ok, true) << c.code;
    s.state.driver->frame(16);
    bystander.state.driver->frame(16);
    ++frames;
  }
  EXPECT_EQ(bystander.state.eval("count"), std::to_string(frames));
  EXPECT_TRUE(bystander.state.lines(host::Level::error).empty());
}

}  // namespace
