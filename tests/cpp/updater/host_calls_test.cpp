// The host's file library as the updater uses it: unpacking (a hostile
// archive refused), the patch tool on a small fixture, digests, the flagged
// store, flushes, the waiting forms inside coroutines, answers that come
// after their state has ended, and what a game state's sandbox leaves of
// these operations.
#include <gtest/gtest.h>

#include <string>

#include "archive_maker.hpp"
#include "host/digest.hpp"
#include "lua/boundary.hpp"
#include "pump_until.hpp"
#include "temp_root.hpp"
#include "test_state.hpp"
#include "updater/host_calls/host_calls.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::pump_until;
using testing_support::read_file;
using testing_support::Setup;
using testing_support::TempRoot;
using testing_support::TestState;

// A module of the waiting forms, for scripts of the tests.
int open_waiting(lua_State* L) {
  // The pair of null pointers ends the list, as Lua's registration arrays require.
  const luaL_Reg functions[] = {{"unzip", lua::fn<updater::host_calls::unzip>},
                                {"apply_patch", lua::fn<updater::host_calls::apply_patch>},
                                {"serialize", lua::fn<updater::host_calls::serialize>},
                                {nullptr, nullptr}};
  lua_newtable(L);
  lua::set_functions(L, functions);
  // The one returned value is the table, which becomes the result of require 'waiting'.
  return 1;
}

// Its root is the test's temporary folder, so relative names in scripts resolve there. Tests
// declare the TempRoot first: it is then destroyed last, after the state and its background
// workers.
struct FileState : TestState {
  explicit FileState(const TempRoot& temp, host::StateKind kind = host::StateKind::application)
      : TestState(Setup{{.kind = kind, .main_map_name = "main"},
                        {},
                        [](host::ModuleRegistry& modules) { modules.add("waiting", lua::fn<open_waiting>); },
                        temp.path}) {}

  // Runs the pump until the global `done` is set.
  bool wait_done() {
    // An unset global reads as nil in Lua, so a script that starts a second operation has to set
    // done back to nil first, or this would return at once on the old answer.
    return pump_until(stand_ins.pump, [this] { return eval("done ~= nil") == "true"; });
  }
};

// The tests write their results beside the inputs, so they work on copies and leave the shared
// fixtures as they are.
void copy_patch_fixture(const TempRoot& temp) {
  fs::create_directories(temp.path / "patch");
  for (const char* name : {"old.bin", "old-new.patch", "new.bin"}) {
    fs::copy_file(fs::path(TEST_FIXTURES_DIR) / "patch" / name, temp.path / "patch" / name);
  }
}

TEST(HostFiles, UnzipAnswersOnTheFrameLoopWithProgressAndRefusesAHostileArchive) {
  TempRoot temp;
  testing_support::make_archive(temp.path / "good.zip", {{"a.txt", "a"}, {"sub/b.txt", "bb"}});
  // The harmless entry comes first on purpose: it would already be on disk if the archive were
  // unpacked entry by entry until the bad one was met.
  testing_support::make_archive(temp.path / "evil.zip", {{"fine.txt", "x"}, {"../escaped.txt", "x"}});
  FileState state(temp);
  state.run(
      "reports = 0; io.unzip('good.zip', 'out', function(total, n, current) reports = reports + 1; "
      "total_seen = total end, function(code, message) done = code end)");
  EXPECT_EQ(state.eval("done"), "nil");  // never from inside the call
  ASSERT_TRUE(state.wait_done());
  EXPECT_EQ(state.eval("done"), "0");
  EXPECT_EQ(read_file(temp.path / "out/sub/b.txt"), "bb");

  // Without a progress function the finish callback takes the third place.
  state.run("done = nil; io.unzip('evil.zip', 'evil', function(code, message) done = code; why = message end)");
  ASSERT_TRUE(state.wait_done());
  EXPECT_EQ(state.eval("done"), std::to_string(host::kFileJobUnsafeEntry));
  EXPECT_NE(state.eval("why").find("leaves the folder"), std::string::npos);
  // From the folder 'evil' the entry's name leads up to the root, so this is where the file would
  // have appeared.
  EXPECT_FALSE(fs::exists(temp.path / "escaped.txt"));
  EXPECT_FALSE(fs::exists(temp.path / "evil/fine.txt"));
}

// The damaged patch starts with the bsdiff magic, so looking at the first eight bytes alone would
// not reveal it.
TEST(HostFiles, ThePatchToolMakesTheNewFileAndRefusesADamagedPatch) {
  TempRoot temp;
  copy_patch_fixture(temp);
  temp.write("patch/damaged.patch", "BSDIFF40 not really");
  FileState state(temp);
  state.run("io.apply_patch('patch/old.bin', 'patch/old-new.patch', 'patch/made.bin', "
            "function(code) done = code end)");
  ASSERT_TRUE(state.wait_done());
  EXPECT_EQ(state.eval("done"), "0");
  EXPECT_EQ(read_file(temp.path / "patch/made.bin"), read_file(temp.path / "patch/new.bin"));

  state.run("done = nil; io.apply_patch('patch/old.bin', 'patch/damaged.patch', 'patch/bad.bin', "
            "function(code) done = code end)");
  ASSERT_TRUE(state.wait_done());
  EXPECT_EQ(state.eval("done"), std::to_string(host::kFileJobBadArchive));
  // A failed patch leaves no output file that could be taken for a finished one.
  EXPECT_FALSE(fs::exists(temp.path / "patch/bad.bin"));
}

// Each waiting form returns the host's code as an ordinary result, so the three operations read as
// a sequence though each one is answered through the pump.
TEST(HostFiles, TheWaitingFormsSuspendTheCoroutineUntilTheHostAnswers) {
  TempRoot temp;
  copy_patch_fixture(temp);
  testing_support::make_archive(temp.path / "good.zip", {{"a.txt", "a"}});
  FileState state(temp);
  state.run(
      "local w = require 'waiting'\n"
      "steps = {}\n"
      "coroutine.wrap(function()\n"
      "  steps[#steps + 1] = 'unzip ' .. w.unzip('good.zip', 'out')\n"
      "  steps[#steps + 1] = 'patch ' .. w.apply_patch('patch/old.bin', 'patch/old-new.patch', 'patch/m.bin')\n"
      "  steps[#steps + 1] = 'flush ' .. w.serialize()\n"
      "  done = table.concat(steps, ', ')\n"
      "end)()");
  // The coroutine has already run up to its first unzip and is suspended there; control came back
  // without the pump, so no step is recorded yet.
  EXPECT_EQ(state.eval("#steps"), "0");
  ASSERT_TRUE(state.wait_done());
  EXPECT_EQ(state.eval("done"), "unzip 0, patch 0, flush 0");
  EXPECT_EQ(read_file(temp.path / "patch/m.bin"), read_file(temp.path / "patch/new.bin"));
  // The main chunk can't be suspended, so the waiting form raises an error there instead of
  // blocking.
  auto outcome = state.state->run_string("require('waiting').serialize()");
  ASSERT_FALSE(outcome.ok);
  EXPECT_NE(outcome.error.find("cannot wrap coroutine by main thread!!!"), std::string::npos);
}

TEST(HostFiles, DigestsFlaggedTextsAndFlushes) {
  TempRoot temp;
  temp.write("file.bin", "hello");
  FileState state(temp);
  EXPECT_EQ(state.eval("io.md5('file.bin')"), host::md5_hex("hello"));
  EXPECT_EQ(state.eval("io.md5('missing.bin')"), "nil");

  // The third argument picks the flagged store. A read gives the code first and the text second,
  // hence the select.
  EXPECT_EQ(state.eval("io.write('appui', '0', true)"), "0");
  EXPECT_EQ(state.eval("select(2, io.read('appui', true))"), "0");
  EXPECT_EQ(state.eval("io.read('appui')"), std::to_string(ENOENT));  // not a file of the root
  // A flagged name has to be one plain name: a parent step, a subfolder, a colon and an empty name
  // each give EINVAL.
  for (const char* name : {"../appui", "a/b", "c:x", ""}) {
    EXPECT_EQ(state.eval(std::string("io.write('") + name + "', '0', true)"), std::to_string(EINVAL)) << name;
  }

  state.run("io.serialize(function(code) done = code end)");
  // Still true here even if the worker has finished, because the answer arrives only through the
  // pump, which has not run since the call.
  EXPECT_EQ(state.eval("io.is_serializing()"), "true");
  ASSERT_TRUE(state.wait_done());
  EXPECT_EQ(state.eval("done .. ' ' .. tostring(io.is_serializing())"), "0 false");
}

// The second state shares the job workers and the pump with the first, so its job goes on after
// the state is destroyed at the end of the block.
TEST(HostFiles, AnAnswerAfterItsStateHasEndedReachesNothing) {
  TempRoot temp;
  testing_support::make_archive(temp.path / "good.zip", {{"a.txt", "a"}});
  FileState state(temp);
  {
    auto other = state.another_state({.kind = host::StateKind::application, .main_map_name = "main"});
    ASSERT_TRUE(other->run_string("io.unzip('good.zip', 'out', function() error('must not run') end)").ok);
  }
  // Once no job is active the answer has had its chance; a callback that ran would raise its
  // error, which the empty error log rules out.
  EXPECT_TRUE(pump_until(state.stand_ins.pump, [&] { return state.file_jobs.active() == 0; }));
  EXPECT_TRUE(state.lines(host::Level::error).empty());
}

// In a game state relative names start at the map's folder, here User/maps/main, which is why the
// archive is placed there.
TEST(HostFiles, AGameStateKeepsTheseOperationsOnlyInsideItsFolder) {
  TempRoot temp;
  fs::create_directories(temp.path / "User/maps/main");
  testing_support::make_archive(temp.path / "User/maps/main/pack.zip", {{"a.txt", "a"}});
  temp.write("outside.bin", "x");
  FileState state(temp, host::StateKind::game);
  ASSERT_TRUE(state.state->require("Res/script/common/init").ok);
  // All three functions are absent in a game state, so the joined text is three times nil.
  EXPECT_EQ(state.eval("tostring(io.serialize) .. tostring(io.is_serializing) .. tostring(io.read_cache)"),
            "nilnilnil");
  state.run("io.unzip('pack.zip', 'out', function(code) done = code end)");
  ASSERT_TRUE(state.wait_done());
  EXPECT_EQ(state.eval("done"), "0");
  EXPECT_EQ(read_file(temp.path / "User/maps/main/out/a.txt"), "a");
  // Three steps up from User/maps/main is the root, where outside.bin does exist, so the failure
  // is a refusal and not a missing file. It comes as a raised error, not as a code.
  for (const char* call : {"io.md5('../../../outside.bin')", "io.unzip('pack.zip', '../x', print)",
                           "io.apply_patch('a', 'b', '../c', print)"}) {
    EXPECT_FALSE(state.state->run_string(call).ok) << call;
  }
}

}  // namespace
