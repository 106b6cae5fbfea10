// What a hostile map script can do to a game state: each attempt ends with
// an error logged or refused, the state goes on, and another state of the
// same process is untouched.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_root.hpp"
#include "test_state.hpp"

namespace {

using testing_support::Setup;
using testing_support::TempRoot;
using testing_support::TestState;

// Plain substring search without pattern characters, so the brackets and dots in an expected text
// such as "(map):1:" stand for themselves.
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A game state past the common entry, as a map's scripts get it.
struct GameState {
  // The file root is the temporary folder of this very object, so two GameStates in one process
  // share no files.
  GameState() : state(Setup{.info = {host::StateKind::game, "sample", "main", "Windows"}, .root = root.path}) {
    // The common entry defines what the snippets reach for, such as `base`. A failure here is
    // reported with its own error, before a snippet can fail for the wrong reason.
    const auto outcome = state.state->require("Res/script/common/init");
    EXPECT_TRUE(outcome.ok) << outcome.error;
    // Drops what start-up logged, so that `attack` reports only lines that came after it.
    state.logs.clear();
  }

  // Runs the snippet, then two frames; gives everything that came back as
  // an error: the run's outcome, the frames' errors and the error lines.
  std::string attack(const std::string& code) {
    // One failure can be returned by a frame and logged as well, and then stands here twice. The
    // result is therefore meant for substring checks, not for counting errors.
    std::string errors;
    // The leading = makes Lua use the chunk name as it stands, so messages begin with "(map):1:";
    // one of the cases expects exactly that prefix.
    if (const auto outcome = state.state->run_string(code, "=(map)"); !outcome.ok) {
      errors += outcome.error + "\n";
    }
    // A snippet that only installs a callback or starts a timer returns without an error; its
    // failure shows up once frames run.
    for (int i = 0; i < 2; ++i) {
      for (const auto& error : state.driver->frame(16)) errors += error + "\n";
    }
    // Errors raised inside a timer go to the script's error reporter and the log, so the outcome
    // and the frame results alone could miss them.
    for (const auto& line : state.lines(host::Level::error)) errors += line + "\n";
    return errors;
  }

  // Declared before `state`, whose initializer reads root.path. Destruction runs the other way
  // round, so the state is gone before its folder is.
  TempRoot root;
  TestState state;
};

// Each snippet gets a GameState of its own, because many of them rewrite things the whole Lua
// state shares, such as _G, `base` or the metatable of strings. A single bystander state lives
// through the entire loop and shows that the damage stays where it was done.
TEST(HostileScripts, EachAttemptEndsInAnErrorAndTheStatesGoOn) {
  struct Case {
    const char* code;
    // Only a fragment is compared, so a position or traceback around the message may change
    // without breaking the case.
    const char* error;  // a part of what must be reported
  };
  // The numbers are picked for how they slip through checks. 0/0 is NaN, for which both n < 1 and
  // n > 100 are false, so a range check has to ask whether the value lies inside, not whether it
  // lies outside. 1e300 is finite but far beyond a 64-bit integer, hence "no integer
  // representation". Two cases raise a message of their own as the last statement: "bounded" is
  // reported only if the assignment before it returned, and "handled after destroy: 0 false"
  // carries the handler count and the result of `emit`.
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
      // Counts and indexes that are NaN, infinite or huge.
      {"require 'Res/script/common/base/p_ui/line_chart'; "
       "base.ui.create(base.ui.panel({base.p_ui.line_chart({y_info_max_count = 0/0})}))",
       "line chart: y_info_max_count must be a number from 1 to 100"},
      {"require 'Res/script/common/base/p_ui/line_chart'; "
       "base.ui.create(base.ui.panel({base.p_ui.line_chart({x_info_max_count = 1e300})}))",
       "line chart: x_info_max_count must be a number from 1 to 100"},
      {"require 'Res/script/common/base/p_ui/card_in_hand'; "
       "base.ui.create(base.ui.panel({base.p_ui.card_in_hand({array = math.huge, base.ui.label({})})}))",
       "card_in_hand: array must be a number from 0 to 1000, got inf"},
      {"require 'Res/script/common/base/p_ui/card_in_hand'; local _, api = base.ui.create(base.ui.panel("
       "{base.p_ui.card_in_hand({array = 1, bind = {add_card = 'add'}, base.ui.label({})})})); "
       "api.add = {index = 0/0}",
       "card_in_hand: add_card index must be a finite number"},
      {"local com = require 'Res/script/common/base/gui/component'; "
       "local h = com {base.ui.panel {com.array {name = 'rows', default = 2, base.ui.label {}}}}:new(); "
       "h:get_parts('rows')[1]:set(0/0)",
       "array part: set count must be a number from 0 to 10000"},
      {"base.ui.create(base.ui.panel({array = 1e300, base.ui.label({})}))",
       "template: array must be a number from 0 to 10000"},
      {"local task = require('update.core.update_task'):new({update_list = {}}); "
       "task.to_download_list = {{name = 'pkA', path = 'Res/maps', url = 'http://127.0.0.1:9/a.zip', "
       "version = 0/0}}; require('Res/script/common/base/co').async(function() task:run() end)",
       "refused: its version is not a whole number"},
      {"local task = require('update.core.update_task'):new({update_list = {}}); "
       "task.to_download_list = {{name = 'pkA', path = 'Res/maps', url = 'http://127.0.0.1:9/a.zip', "
       "version = 1e300}}; require('Res/script/common/base/co').async(function() task:run() end)",
       "refused: its version is not a whole number"},
      {"local task = require('update.core.update_task'):new({update_list = {}}); "
       "task.to_download_list = {{name = 'pkA', path = 'Res/maps', url = 'http://127.0.0.1:9/a.zip', "
       "version = 2, size = -1/0}}; require('Res/script/common/base/co').async(function() task:run() end)",
       "refused: its size is not a whole number"},
      {"local task = require('update.core.update_task'):new({update_list = {}}); "
       "task.to_download_list = {{name = 'pkA', path = 'Res/maps', url = 'http://127.0.0.1:9/a.zip', "
       "version = 2, old_version = 2.5}}; require('Res/script/common/base/co').async(function() task:run() end)",
       "refused: its old_version is not a whole number"},
      {"local im = require 'Res/appui/ui/script/imgui/imgui'; im.begin_view('main'); im.begin_ui('label', 0/0)",
       "a name is a text or a whole number"},
      {"local im = require 'Res/appui/ui/script/imgui/imgui'; im.begin_view('main'); "
       "im.begin_template(1e300, function() return setmetatable({}, {__index = error}) end)",
       "a name is a text or a whole number"},
      {"local im = require 'Res/appui/ui/script/imgui/imgui'; im.begin_view('main'); "
       "im.begin_template('w', function() return setmetatable({}, {__index = function(_, k) error('no ' .. k) end}) end)",
       "no class"},
      {"require('Res/appui/ui/script/imgui/imgui').style.add('input', {}, 0/0)", "a style id is a text or a whole number"},
      {"local im = require 'Res/appui/ui/script/imgui/init'; im.begin_view('main'); im.icon('pen', 0/0)",
       "an icon size is a finite number or a size name"},
      {"local im = require 'Res/appui/ui/script/imgui/init'; im.style.add('dropdown', {width = 0}, 'z'); "
       "im.begin_view('main'); im.dropdown('d', {}, function() end, 1, 'z', 'main', 1)",
       "width is a finite number other than 0"},
      {"local im = require 'Res/appui/ui/script/imgui/init'; im.begin_view('main'); "
       "im.dropdown('d', {'abc'}, function(l, i) return l[i] end, 1, 'default', 'main', 1, {{st = 1.5, ed = 1e300}})",
       "whole-number st and ed"},
      {"local im = require 'Res/appui/ui/script/imgui/init'; im.begin_view('main'); "
       "im.input('i', setmetatable({}, {__tostring = function() error('no text') end}), 'number')",
       "no text"},
      // Game data: formulas from data and positions from scripts.
      {"base.game.lni.format('{(function() while true do end end)()}', nil, {level = 1, max_level = 1})",
       "instructions"},
      {"local a = base.array(0); a[0 / 0] = 1", "数组的索引必须是整数"},
      {"base.game.lni.normalize({max_level = math.huge})", "max_level must be a whole number"},
      {"base.game.lni.loader('[a]\\nx = ' .. string.rep('{', 100000), 'f', {})", "f:2: tables nested deeper"},
      {"local lni = base.game.lni; lni.set_marco('custom', require 'custom'); "
       "local _, e = pcall(lni.format, '$a$', nil, {a = '$a$'}); "
       "lni.set_marco('custom', nil); error(e)",
       "nested more than 16"},
      {"local t = {} t.t = t base.game.server('x')(t)", "cannot pack"},
      {"base.proto.s2c_rpc({cls = 'actor', method = 'set_owner', args = setmetatable({}, {__len = function() return math.maxinteger end})})",
       "rpc argument list"},
      // Game objects: ids and counters from scripts.
      {"base.unit(0 / 0)", "number has no integer representation"},
      {"base.group():insert(0 / 0)", "index is NaN"},
      {"local g = base.group() g.max = math.huge g:insert({})", "group counter out of range"},
      {"zu_skill(3, 1, base.unit(5)):move(1e300)", "number has no integer representation"},
      {"require('base.spell_assist_control').change_operation_type(0 / 0)",
       "number has no integer representation"},
      {"require('base.spell_assist_control').set_rotate(1 / 0, 0)", "direction must be finite"},
      // The host's raw operations for scenes and examples.
      {"require('host').timer(0 / 0, print)", "the delay must be a number from 0"},
      {"require('host').loop(1e300, print)", "the period must be a number from 0"},
      {"local h = require('host').timer(10, print); local fake = {}; h.remove(fake)", "host timer expected"},
      {"require('host').set_resolution(1 / 0, 600)", "the width must be a number from 1"},
      {"require('host').canvas('c', 'os_execute')", "not a canvas operation"},
      {"require('host').add_control('', '{\"id\": \"a\", \"children\": ' .. string.rep('[', 100000))",
       "nests too deep"},
      {"require('host').add_control('', '[1, 2]')", "must be a JSON object"},
      {"require('host').http_request({url = 'file:///etc/passwd'}, print)", "http or https address"},
      {"require('host').http_request({url = 'http://127.0.0.1:9/', output = {}}, print)",
       "must be an output stream"},
      {"require('host').set_unit_location(1, 0 / 0, 0, 0)", "a finite number expected"},
      {"require('host').set_unit_scale(1.5, 1)", "number has no integer representation"},
      // A destroyed component instance runs no handler any more.
      {"local com = require 'Res/script/common/base/gui/component'; "
       "local c = com {event = {ping = function() error('the default handler ran') end}}:new(); "
       "local heard = 0; c:connect('ping', function() heard = heard + 1 end); c:destroy(); "
       "local emitted = c:emit('ping'); error('handled after destroy: ' .. heard .. ' ' .. tostring(emitted))",
       "handled after destroy: 0 false"},
      // A form's filter the matcher refuses, and a rewritten row count.
      {"local F = require 'Res/appui/ui/script/components/form/simple_form'; "
       "local _, b = base.ui.create(F {form = {{type = 'label', text = 'x'}}, bind = {filter = 'f'}}); "
       "b.f = string.rep('(', 40) .. 'x' .. string.rep(')', 40)",
       "too many captures"},
      {"local F = require 'Res/appui/ui/script/components/form/form'; local D = base.ui.component('d', F); "
       "function D:define() F.define(self) self.row_count = math.maxinteger end; "
       "local _, b = base.ui.create(D {bind = {form_value = 'v'}}); b.v = {}; error('bounded')",
       "bounded"},
  };
  // Created before the first case and kept to the end, so a change that leaked through
  // process-wide data would have the whole loop to reach it.
  GameState bystander;
  // The callback counts the frames this state really ran; the total is compared after the loop.
  bystander.state.run("count = 0; game_events.on_update = function() count = count + 1 end");
  int frames = 0;
  for (const Case& c : cases) {
    GameState s;
    // The snippet and its two frames run here; the checks below look at what is left of the state.
    const std::string errors = s.attack(c.code);
    // Asked separately from the text, so a snippet that passes in silence is told apart from one
    // that fails with another message.
    EXPECT_FALSE(errors.empty()) << c.code;
    // The snippet is printed along with what came back, since the cases carry no names.
    EXPECT_TRUE(contains(errors, c.error)) << c.code << "\n" << errors;
    // Nothing was left on the host's stack, and the attacked state still
    // runs code and frames.
    EXPECT_EQ(lua_gettop(s.state.state->lua()), 0) << c.code;
    // A fresh chunk must still compile and run. It uses nothing but `assert` and arithmetic,
    // because the snippet may have removed `base` or put an __index that raises on _G.
    EXPECT_EQ(s.state.state->run_string("assert(1 + 1 == 2)").ok, true) << c.code;
    // The snippet's callback may still be installed and fail again, so the errors this frame
    // returns are left aside; what counts is that the call comes back.
    s.state.driver->frame(16);
    // The bystander advances once per case, right after the other state has been through its
    // snippet.
    bystander.state.driver->frame(16);
    ++frames;
  }
  // The counter starts at the integer 0 and grows by integer steps, so Lua prints it without a
  // fraction and it can be compared with std::to_string. A frame the bystander missed would leave
  // it short.
  EXPECT_EQ(bystander.state.eval("count"), std::to_string(frames));
  // The bystander's own log must be free of errors too; an error reported to the wrong state would
  // appear here.
  EXPECT_TRUE(bystander.state.lines(host::Level::error).empty());
}

// A map rewrites the entrance address to steer the update folder out of
// the file root, where a package and its aside folder wait: the task's
// folder stays the one the host set, and nothing outside is written or
// removed.
TEST(HostileScripts, TheUpdateFolderCannotBeSteeredByAMap) {
  // The temporary folder holds two siblings: `client`, which becomes the game's file root, and
  // `outside`, which the game must not touch.
  TempRoot temp;
  // The two packages have different contents, so a swap of pkA and pkA-old would be noticed as
  // well as a removal.
  temp.write("outside/Res/maps/pkA/main.lua", "mine");
  temp.write("outside/Res/maps/pkA-old/main.lua", "aside");
  // Writing a file is what brings the `client` folder into being before the state uses it as its
  // root.
  temp.write("client/keep.txt", "");
  TestState game(testing_support::Setup{.info = {host::StateKind::game, "sample", "main", "Windows"}, .root = temp.path / "client"});
  ASSERT_TRUE(game.state->require("Res/script/common/init").ok);
  // rawset writes past a __newindex on _G. With the new address the folder would be
  // Update/../../outside: seen from `client`, the first step up leaves Update, the second leaves
  // `client`, and the path ends in the sibling `outside`. The package name, path and old_version
  // match what waits there, so a steered task would find folders to work on. `task` stays global
  // for the `eval` below.
  game.run(R"(
    rawset(_G, 'IP', '../../outside')
    task = require('update.core.update_task'):new({update_list = {'pkA'}})
    task.to_download_list = {{name = 'pkA', version = 2, path = 'Res/maps', url = 'http://127.0.0.1:9/pkA/2.zip',
                              md5 = 'x', size = 1, suffix = 'client', old_version = 1}}
    require('Res/script/common/base/co').async(function() task:run() end)
  )");
  // The task runs in a coroutine and goes on over later frames; twenty of them at 16 ms give it
  // 320 ms of game time.
  for (int i = 0; i < 20; ++i) game.driver->frame(16);
  // The folder is still named after the host's own address, although the global was replaced
  // before the task was created.
  EXPECT_EQ(game.eval("task.update_folder_root"), "Update/entrance.vorn.example");
  EXPECT_EQ(testing_support::read_file(temp.path / "outside/Res/maps/pkA/main.lua"), "mine");
  EXPECT_EQ(testing_support::read_file(temp.path / "outside/Res/maps/pkA-old/main.lua"), "aside");
  // The contents above would not reveal an added file, so the complete tree is listed, folders
  // included.
  std::vector<std::string> outside;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.path / "outside"))
    outside.push_back(std::filesystem::relative(entry.path(), temp.path).generic_string());
  // Directory iteration has no fixed order. In the sorted list pkA-old comes before pkA/main.lua,
  // because '-' has a lower character code than '/'.
  std::sort(outside.begin(), outside.end());
  EXPECT_EQ(outside, (std::vector<std::string>{"outside/Res", "outside/Res/maps", "outside/Res/maps/pkA",
                                               "outside/Res/maps/pkA-old", "outside/Res/maps/pkA-old/main.lua",
                                               "outside/Res/maps/pkA/main.lua"}));
  // Looks one level higher: a path that climbed out of `client` to some other name would leave a
  // third entry here.
  std::vector<std::string> top;
  for (const auto& entry : std::filesystem::directory_iterator(temp.path)) top.push_back(entry.path().filename());
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"client", "outside"}));
}

// Attempts on what a game state shares with the rest of the client on disk:
// each raises or reports an error, and the files named afterwards hold what
// they held (empty: absent).
TEST(HostileScripts, SharedFilesStayAsTheyWere) {
  using Files = std::vector<std::pair<std::string, std::string>>;  // path below the root, content
  // Holds std::string rather than const char*, since several snippets and paths are put together
  // at run time and have to be owned by the case.
  struct Case {
    std::string code;
    std::string error;
    Files before;
    Files after;
  };
  const std::string account = "User/user_info.json";
  // Compared byte for byte afterwards. The spaces around the colons matter: a rewrite with the
  // same fields but another layout would count as a change.
  const std::string saved = "{\"guest_id\" : \"GUEST_x\", \"login\" : 1, \"token\" : \"t\", \"token_type\" : 13}";
  // Shared by the cases that try to save, log out or mark the login, so each of these routes must
  // end in the same refusal.
  const std::string read_only = "the account record is read-only in a game state";
  // The folder in which the map's relative names end up: a snippet says 'bomb.7z' and the case
  // puts the file at User/maps/main/bomb.7z. The last part is the map name given in GameState.
  const std::string map = "User/maps/main/";
  // TEST_FIXTURES_DIR comes from the build as a macro, so the archives are found whatever the
  // working directory is.
  const auto fixture = [](const char* name) {
    return testing_support::read_file(std::filesystem::path(TEST_FIXTURES_DIR) / "archive" / name);
  };
  // io.unzip reports through this callback, not by raising. Raising from it turns the code and
  // message into an error that `attack` can collect, for example "unzip 2: entry unpacks to more
  // than it declares: zeros.bin".
  const std::string unzip = "function(code, message) error('unzip ' .. code .. ': ' .. message) end";
  // The replay case asks twice for the same folder within one snippet, so the second request meets
  // the first still under way. The archive cases name the output as well: a refused archive must
  // not leave a partly unpacked file behind.
  const std::vector<Case> cases = {
      {"local a = require 'base.account'; a.set_token('forged', 13); a.save()", read_only, {{account, saved}},
       {{account, saved}}},
      {"require 'base.account'.save()", read_only, {{account, saved}}, {{account, saved}}},
      {"require 'base.account'.logout()", read_only, {{account, saved}}, {{account, saved}}},
      {"require 'base.account'.mark_login_next_success()", read_only, {{account, saved}}, {{account, saved}}},
      {"require 'base.account'.init()", "", {}, {{account, ""}}},
      {"local replay = require 'base.replay'; replay('http://127.0.0.1:9/r.zip'); "
       "replay('http://127.0.0.1:9/r.zip')",
       "another replay download into this folder is under way", {}, {{"Replay/replay.zip", ""}}},
      {"io.unzip('bomb.7z', 'out', " + unzip + ")", "unzip 2: reading the archive needs more than its memory bound",
       {{map + "bomb.7z", fixture("claims-memory.7z")}}, {{map + "out", ""}}},
      {"io.unzip('big.zip', 'out', " + unzip + ")", "unzip 2: entry unpacks to more than it declares: zeros.bin",
       {{map + "big.zip", fixture("inflates-past-its-size.zip")}}, {{map + "out/zeros.bin", ""}}},
  };
  // As in the test above, a new state and a new folder for each case keep one snippet's files away
  // from the next.
  for (const Case& c : cases) {
    GameState s;
    // Written after the common entry has run and before the snippet, so start-up has not seen
    // these files and the snippet finds them in place.
    for (const auto& [file, content] : c.before) s.root.write(file, content);
    std::string errors = s.attack(c.code);
    // Background work answers on a later frame.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Ends as soon as the expected text has arrived; the ten seconds are used up only by a case
    // that is going to fail.
    while (!contains(errors, c.error) && std::chrono::steady_clock::now() < deadline) {
      // `attack` returns the error lines still in the log, so without clearing them the same lines
      // would be appended again on every round.
      s.state.logs.clear();
      // Called for its two frames, in which finished background work is handed back to the script.
      errors += s.attack("");
    }
    EXPECT_TRUE(contains(errors, c.error)) << c.code << "\n" << errors;
    // Checked after the error has arrived, so the operation has already been refused when the
    // files are read.
    for (const auto& [file, content] : c.after) {
      EXPECT_EQ(testing_support::read_file(s.root.path / file), content) << c.code << ": " << file;
      // Reading a file that does not exist and reading an empty one give the same text here, so
      // absence needs a check of its own.
      if (content.empty()) {
        EXPECT_FALSE(std::filesystem::exists(s.root.path / file)) << c.code << ": " << file;
      }
    }
    // A value left behind by an error path would pile up over the frames; the depth must be back
    // at zero.
    EXPECT_EQ(lua_gettop(s.state.state->lua()), 0) << c.code;
    EXPECT_TRUE(s.state.state->run_string("assert(1 + 1 == 2)").ok) << c.code;
  }
}

}  // namespace
