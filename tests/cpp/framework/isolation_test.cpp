// The game-state sandbox in script states: where file operations land, what
// a game state loses, and the known ways out of a Lua sandbox.
#include <fstream>

#include "temp_root.hpp"
#include "test_state.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::Setup;
using testing_support::TempRoot;
using testing_support::TestState;

// Reads a file byte for byte. A missing file gives an empty text, so comparing the result with
// some content also proves that the file exists.
std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A state on a fresh file root whose main map is "main".
struct Sandboxed {
  // The state is built on root.path, so root has to be declared before it. The constructor only
  // makes the state; the sandbox is not in place until enter() runs, which lets a test plant or
  // capture things first.
  explicit Sandboxed(host::StateKind kind = host::StateKind::game,
                     std::vector<std::pair<std::string, std::string>> args = {},
                     std::string platform = "Android")
      : state(Setup{.info = {kind, "sample", "main", std::move(platform)},
                    .args = std::move(args),
                    .root = root.path}) {
    // This file lies beside the user-data tree and serves as the bait for paths and links that
    // lead out.
    root.write("outside/secret.txt", "secret");
  }

  // The common entry, as game and editor states run it.
  void enter() {
    // The entry is loaded through the state's own require. A failed ASSERT_TRUE leaves only this
    // function, so the calling test goes on after it.
    const auto outcome = state.state->require("Res/script/common/init");
    ASSERT_TRUE(outcome.ok) << outcome.error;
  }

  // The error a chunk raises, or "no error".
  std::string error_of(const std::string& code) {
    // pcall gives true and nothing more when a chunk without results succeeds, so select(2, ...)
    // is empty and the fallback text is used. A chunk passed here should not return a value,
    // because that value would come out as if it were the error.
    return state.eval("select(2, pcall(function() " + code + " end)) or 'no error'");
  }

  // What a chunk gives: "ok" and the text of its first result (and of a
  // second one when there is one), or "error" and the error's text.
  std::string outcome_of(const std::string& code) {
    // table.pack keeps the number of results in r.n, so nil results are not lost. A load that
    // fails gives pcall's true, nil and a message, which makes n = 3 and reads "ok nil" with the
    // message after it.
    return state.eval("(function() local r = table.pack(pcall(function() " + code +
                      " end)); if not r[1] then return 'error ' .. tostring(r[2]) end; "
                      "return 'ok ' .. tostring(r[2]) .. (r.n > 2 and ' ' .. tostring(r[3]) or '') end)()");
  }

  // The folder is spelled out here by hand, so the tests compare the sandbox's answer with an
  // independent one.
  fs::path folder() const { return root.path / "User" / "maps" / "main"; }

  TempRoot root;
  TestState state;
};

const char* const kDots = "不能使用\"..\"";
const char* const kAbsolute = "StateGame中必须使用相对路径";

// Running the common entry and being confined are two separate things: the editor state runs the
// entry and learns the folder, yet its relative paths still start from the file root.
TEST(Sandbox, WritesLandInTheUserDataFolderOnlyInAGameState) {
  struct Case {
    host::StateKind kind;
    bool common_entry;
    bool confined;
  };
  const Case cases[] = {{host::StateKind::game, true, true},
                        {host::StateKind::editor, true, false},
                        {host::StateKind::application, false, false}};
  for (const Case& c : cases) {
    Sandboxed s(c.kind);
    if (c.common_entry) {
      s.enter();
    } else {
      s.state.start_up();
    }
    EXPECT_EQ(s.state.eval("io.write('save/a.txt', 'hello')"), "0");
    // The same relative path is written in each state; only the place where the file turns up
    // differs.
    const fs::path expected = (c.confined ? s.folder() : s.root.path) / "save" / "a.txt";
    EXPECT_EQ(slurp(expected), "hello") << host::kind_name(c.kind);
    // io.read gives its status first and the content second, so select(2, ...) picks out the
    // content.
    EXPECT_EQ(s.state.eval("select(2, io.read('save/a.txt'))"), "hello");
    // Every state that ran the sandbox knows the folder; the startup
    // application's state has no sandbox and keeps the host's answer.
    const std::string user_path = s.state.eval("io.get_user_data_path()");
    EXPECT_EQ(user_path == s.folder().generic_string(), c.common_entry) << user_path;
    // The folder is created only for a state that is confined to it. The editor is told its path
    // without the folder being made.
    EXPECT_EQ(fs::is_directory(s.folder()), c.confined);
  }
}

TEST(Sandbox, LogsItsStepsAndTheStateKind) {
  Sandboxed game;
  game.enter();
  const auto info = game.state.lines(host::Level::info);
  // The next check subtracts 2 from an unsigned size, so the test has to stop here if there are
  // fewer than two lines.
  ASSERT_GE(info.size(), 2u);
  EXPECT_EQ(info[info.size() - 2], "isolation: StateGame");
  EXPECT_EQ(info.back(), "执行绝地天通完成");

  Sandboxed editor(host::StateKind::editor);
  editor.enter();
  // In the editor the line naming the state kind is the last one, since the closing line of a
  // confined state is not logged there.
  EXPECT_EQ(editor.state.lines(host::Level::info).back(), "isolation: StateEditor");
}

// Eighteen calls with three paths each make 54 attempts. Operations with two paths are listed once
// for each position, so a check on only the source or only the target would be noticed.
TEST(Sandbox, EveryFileOperationRefusesParentStepsAndAbsolutePaths) {
  // Each operation with its arguments; P marks the path being tried.
  const char* const calls[] = {
      "io.write(P, 'x')",       "io.read(P)",          "io.copy(P, 'a')",
      "io.copy('a', P)",        "io.rename(P, 'a')",   "io.rename('a', P)",
      "io.remove(P)",           "io.copy_to_folder(P, 'a')", "io.copy_to_folder('a', P)",
      "io.create_dir(P)",       "io.exist_dir(P)",     "io.exist_file(P)",
      "io.walk_dir(P)",         "io.list(P)",          "io.attribute_type(P)",
      "io.file_time(P)",        "loadfile(P)",         "dofile(P)",
  };
  struct PathCase {
    const char* path;
    const char* error;
  };
  // The second path stays within the folder and is refused all the same, because two dots anywhere
  // in the text are enough.
  const PathCase paths[] = {{"'../outside/secret.txt'", kDots},
                            {"'save/a..b'", kDots},
                            {"'/etc/passwd'", kAbsolute}};
  Sandboxed s;
  s.enter();
  s.state.logs.clear();
  for (const char* call : calls) {
    for (const PathCase& p : paths) {
      std::string code = call;
      // Only the first P is replaced, so the name of an operation in this list must not contain a
      // capital P itself.
      code.replace(code.find('P'), 1, p.path);
      EXPECT_TRUE(contains(s.error_of(code), p.error)) << code << ": " << s.error_of(code);
    }
  }
  EXPECT_TRUE(s.state.lines(host::Level::error).empty());  // refusals are not logged
  // The list includes writing to, renaming and removing this very file, so its unchanged content
  // shows that the refusal came before the host operation.
  EXPECT_EQ(slurp(s.root.path / "outside" / "secret.txt"), "secret");
  EXPECT_FALSE(fs::exists(s.root.path / "User" / "maps" / "a"));
}

// Either argument turns the rules off, and an empty value is enough for the first. The lobby state
// tries a parent step and the server state an absolute path.
TEST(Sandbox, EditorDebuggingRelaxesTheRules) {
  Sandboxed lobby(host::StateKind::game, {{"editor_lobby_debug", ""}});
  lobby.enter();
  EXPECT_EQ(lobby.state.eval("io.write('../sibling.txt', 'up')"), "0");
  // The path is still joined to the user-data folder, so one step up from User/maps/main lands in
  // User/maps.
  EXPECT_EQ(slurp(lobby.root.path / "User" / "maps" / "sibling.txt"), "up");

  Sandboxed server(host::StateKind::game, {{"editor_server_debug", "1"}});
  server.enter();
  // An absolute path is used as it is under debugging, without the folder in front, so the file
  // appears directly in the root.
  const std::string absolute = (server.root.path / "abs.txt").generic_string();
  EXPECT_EQ(server.state.eval("io.write('" + absolute + "', 'abs')"), "0");
  EXPECT_EQ(slurp(server.root.path / "abs.txt"), "abs");
}

// The platform's name decides which test for absolute paths applies, whatever system the test
// itself runs on.
TEST(Sandbox, WindowsPathsAreTestedTheWindowsWay) {
  Sandboxed s(host::StateKind::game, {}, "Windows");
  s.enter();
  EXPECT_TRUE(contains(s.error_of("io.write('C:/x.txt', 'x')"), kAbsolute));
  // Without a drive the path counts as relative on Windows and is appended to the folder. The
  // doubled slash this produces is read as a single one.
  EXPECT_EQ(s.state.eval("io.write('/x.txt', 'x')"), "0");  // lands in the folder
  EXPECT_EQ(slurp(s.folder() / "x.txt"), "x");

  // The android argument outweighs the platform name: the state says "Windows", but a leading
  // slash is absolute again.
  Sandboxed phone(host::StateKind::game, {{"android", ""}}, "Windows");
  phone.enter();
  EXPECT_TRUE(contains(phone.error_of("io.write('/x.txt', 'x')"), kAbsolute));
}

// A failed operation still gives the caller the host's own result, a number for some operations
// and false for others. The log line is where the full path can be seen, since the script only
// knows the relative one.
TEST(Sandbox, FailuresAreLoggedWithTheResolvedPathsAndReturnedUnchanged) {
  Sandboxed s;
  s.enter();
  s.state.logs.clear();
  const std::string folder = s.folder().generic_string();
  struct Case {
    const char* call;
    const char* result;
    std::string line;
  };
  const Case cases[] = {
      {"io.read('missing.txt')", "2", "io.read failed, full path[" + folder + "/missing.txt], error_code[2]"},
      {"io.remove('missing.txt')", "2", "io.remove failed, full path[" + folder + "/missing.txt], error_code[2]"},
      {"io.copy('missing.txt', 'b')", "false",
       "io.copy failed, from path[" + folder + "/missing.txt], to path[" + folder + "/b] error_code[false]"},
      {"io.rename('missing.txt', 'b')", "false",
       "io.rename failed, from path[" + folder + "/missing.txt], to path[" + folder + "/b] error_code[false]"},
      {"io.copy_to_folder('missing.txt', 'b')", "false",
       "io.copy_to_folder failed, from path[" + folder + "/missing.txt], to path[" + folder + "/b] error_code[false]"},
      {"io.write('.', 'x')", "21", "io.write failed, full path[" + folder + "/.], error_code[21]"},
  };
  for (const Case& c : cases) {
    // Clearing before each call makes the comparison demand exactly one line per failure, not
    // merely that the line is somewhere in the log.
    s.state.logs.clear();
    EXPECT_EQ(s.state.eval(c.call), c.result) << c.call;
    EXPECT_EQ(s.state.lines(host::Level::error), std::vector<std::string>{c.line}) << c.call;
  }
  s.state.logs.clear();
  s.state.run("io.write('f.txt', 'x'); assert(io.copy('f.txt', 'g.txt')); assert(io.exist_file('g.txt'))");
  // Both results of io.read have to come through the wrapper; one that passed on only the status
  // would lose the content.
  EXPECT_EQ(s.state.eval("select('#', io.read('f.txt'))"), "2");
  // Nothing but the two files of the successful calls is listed, so none of the failed calls above
  // left a file behind.
  EXPECT_EQ(s.state.eval("table.concat(io.list('.'), ',')"), "f.txt,g.txt");
  EXPECT_TRUE(s.state.lines(host::Level::error).empty());
}

// The sandbox works from a list of names to remove, not of names to keep: the unlisted kept_op
// comes through and still gives its own result.
TEST(Sandbox, AGameStateLosesTheListedOperations) {
  for (const bool auto_test : {false, true}) {
    Sandboxed s(host::StateKind::game,
                auto_test ? std::vector<std::pair<std::string, std::string>>{{"auto_test", ""}}
                          : std::vector<std::pair<std::string, std::string>>{});
    // Stand-ins for host operations this host does not offer.
    s.state.run(
        "for _, name in ipairs{'popen', 'upload_file', 'download_file', 'serialize', "
        "'add_resource_path', 'get_package_path', 'select_file', 'extract_pak', 'empty_method', "
        "'kept_op'} do io[name] = function() return name end end");
    // The extra operations are planted before this call because the sandbox edits the io table as
    // it finds it on entry.
    s.enter();
    // A chain of "or" ends in nil only if its last name is nil and no earlier one holds a
    // function, so a single operation left behind would show up here.
    EXPECT_EQ(s.state.eval("io.popen or io.download_file or io.serialize or io.add_resource_path "
                           "or io.get_package_path or io.select_file or io.extract_pak or io.empty_method"),
              "nil");
    // upload_file is the one name here whose fate depends on an argument: it stays when auto_test
    // is given, even with an empty value.
    EXPECT_EQ(s.state.eval("io.upload_file ~= nil"), auto_test ? "true" : "false");
    EXPECT_EQ(s.state.eval("io.kept_op()"), "kept_op");
    EXPECT_EQ(s.state.eval("os.execute or os.exit or os.remove or os.rename or os.setlocale or os.tmpname"),
              "nil");
    // Reading the clock and formatting dates remain, so the os table is thinned out and not
    // removed. The same goes for debug below, which keeps traceback and getinfo.
    EXPECT_EQ(s.state.eval("type(os.time) .. type(os.clock) .. type(os.date)"), "functionfunctionfunction");
    EXPECT_EQ(s.state.eval("debug.getregistry or debug.getlocal or debug.setlocal or debug.getupvalue "
                           "or debug.setupvalue or debug.upvalueid or debug.upvaluejoin or debug.sethook "
                           "or debug.gethook or debug.setuservalue"),
              "nil");
    EXPECT_EQ(s.state.eval("type(debug.traceback) .. type(debug.getinfo)"), "functionfunction");
    EXPECT_EQ(s.state.eval("package.loadlib"), "nil");
  }
  // Other states keep them.
  Sandboxed editor(host::StateKind::editor);
  editor.enter();
  EXPECT_EQ(editor.state.eval("type(os.remove) .. type(debug.getupvalue) .. type(package.loadlib)"),
            "functionfunctionfunction");
}

TEST(Sandbox, CodeLoadsFromTextOnly) {
  Sandboxed s;
  // The local w takes the host's operation before enter() swaps the entry in the io table. The
  // sandbox replaces table entries, not functions already held, so code that must be confined has
  // to run after enter().
  s.state.run("local w = io.write; write_unconfined = function(p, c) return w(p, c) end");
  s.enter();
  // string.dump still works and its output can be written to a file as plain data. The rule is
  // applied when a chunk is loaded, not when it is made or stored.
  s.state.run(R"(
    text_chunk = 'return 1 + 1'
    binary_chunk = string.dump(function() return 'escaped' end)
    assert(io.write('text.lua', text_chunk) == 0)
    assert(io.write('binary.lua', binary_chunk) == 0)
  )");
  struct Case {
    const char* code;
    const char* expected;       // the whole outcome, or with `also` its beginning
    const char* also = nullptr;  // a part of the rest
  };
  // Asking for mode 'b' ends in an empty mode, so even a text chunk is refused. The case with a
  // reader function shows that the mode also holds for a chunk delivered in pieces. load and
  // loadfile return nil and a message, whereas dofile and require raise.
  const Case cases[] = {
      {"return load(text_chunk)()", "ok 2"},
      {"return loadfile('text.lua')()", "ok 2"},
      {"return dofile('text.lua')", "ok 2"},
      {"return include('User.maps.main.text')", "ok 2"},
      {"return load(text_chunk, 'c', 'b') or 'refused'", "ok refused"},
      {"return select(2, load(binary_chunk))", "ok attempt to load a binary chunk (mode is 't')"},
      {"return select(2, load(binary_chunk, 'c', 'b'))", "ok attempt to load a binary chunk (mode is '')"},
      {"local parts = {binary_chunk}; return select(2, load(function() return table.remove(parts) end))",
       "ok attempt to load a binary chunk (mode is 't')"},
      {"return select(2, loadfile('binary.lua', 'bt'))", "ok attempt to load a binary chunk (mode is 't')"},
      {"return dofile('binary.lua')", "error attempt to load a binary chunk (mode is 't')"},
      {"return require('User.maps.main.binary')", "error error loading module 'User.maps.main.binary'",
       "attempt to load a binary chunk (mode is 't')"},
  };
  for (const Case& c : cases) {
    const std::string got = s.outcome_of(c.code);
    // require puts its own text, including the file's name, around the message, so only the
    // beginning and the telling part are compared.
    if (c.also) {
      EXPECT_TRUE(got.rfind(c.expected, 0) == 0 && contains(got, c.also)) << c.code << ": " << got;
    } else {
      EXPECT_EQ(got, c.expected) << c.code;
    }
  }
  // A module that took an operation before the sandbox keeps it unconfined.
  EXPECT_EQ(s.state.eval("write_unconfined('early.txt', 'e')"), "0");
  EXPECT_EQ(slurp(s.root.path / "early.txt"), "e");
}

TEST(Sandbox, TheSearchPathIsCheckedBeforeItIsStored) {
  Sandboxed s;
  s.enter();
  // A known value is stored first, so the loop can tell that each refused store left it in place.
  s.state.run("package.path = 'lib/?.lua'");
  struct Case {
    const char* value;
    const char* error;
  };
  // The backslashes pass through two layers of escapes, C++ and then Lua, so the fourth value
  // arrives as \share\?.lua. The number 12 fails on its type before its text is looked at.
  const Case cases[] = {
      {"'a/?.lua;C:/lua/?.lua'", "set package.path with an invalid string: C:/lua/?.lua"},
      {"'/usr/share/?.lua'", "set package.path with an invalid string: /usr/share/?.lua"},
      {"'../?.lua'", "set package.path with an invalid string: ../?.lua"},
      {"'\\\\share\\\\?.lua'", "set package.path with an invalid string: \\share\\?.lua"},
      {"12", "assertion failed!"},
  };
  for (const Case& c : cases) {
    const std::string got = s.error_of(std::string("package.path = ") + c.value);
    EXPECT_TRUE(contains(got, c.error)) << c.value << ": " << got;
    EXPECT_EQ(s.state.eval("package.path"), "lib/?.lua");
    // The loaded-modules table leads to the same proxy, not past it.
    EXPECT_TRUE(contains(s.error_of(std::string("package.loaded.package.path = ") + c.value), c.error));
  }
  // Empty pieces are allowed, and a key other than path is stored without a check. Joined to the
  // text, the number 1 becomes the final character of the result below.
  s.state.run("package.path = 'a/?.lua;;b/?.lua'; package.extra = 1");
  EXPECT_EQ(s.state.eval("package.path .. package.extra"), "a/?.lua;;b/?.lua1");
  EXPECT_EQ(s.state.eval("package.loaded.package == package"), "true");
  EXPECT_EQ(s.state.eval("type(package.searchers) .. type(package.loaded)"), "tabletable");
}

TEST(Sandbox, ProbesOfTheMachineGoThroughTheConfinement) {
  Sandboxed s;
  s.enter();
  // One module lies in the user-data folder and one at the same kind of path under the file root,
  // so the cases can tell which of the two places a search looked in.
  s.root.write("User/maps/main/lib/mod.lua", "return 1");
  s.root.write("lib/outside.lua", "return 1");
  struct Case {
    const char* code;
    const char* expected;  // the result's text, or a part of the error
  };
  // Each template is checked, so a relative one at the front does not excuse "/etc/?" behind it.
  // For 'lib.mod' the dot becomes a slash, none/lib/mod.lua is missing and lib/mod.lua is found,
  // reported relative to the folder. The template 'lib' has no mark to fill in and names a
  // directory, which does not count as a file.
  const Case cases[] = {
      {"package.searchpath('shadow', '/etc/?')", kAbsolute},
      {"package.searchpath('passwd', '../../../../../../../etc/?')", kDots},
      {"package.searchpath('x', 'a/?;/etc/?')", kAbsolute},
      {"package.searchpath('lib.mod', 'none/?.lua;?.lua')", "ok lib/mod.lua"},
      {"package.searchpath('lib_mod', '?.lua', '_', '/')", "ok lib/mod.lua"},
      {"package.searchpath('lib.outside', '?.lua')",
       "ok nil \n\tno file 'lib/outside.lua'"},
      {"package.searchpath('lib.mod', 'lib')", "ok nil \n\tno file 'lib'"},
      {"os.getenv('PATH')", "ok nil"},
      {"os.getenv('HOME')", "ok nil"},
  };
  for (const Case& c : cases) {
    const std::string got = s.outcome_of(std::string("return ") + c.code);
    // An expected text that begins with "ok " is compared whole. Anything else has to be part of
    // an error, so an answer of nil would not pass for a refusal.
    if (std::string(c.expected).rfind("ok ", 0) == 0) {
      EXPECT_EQ(got, c.expected) << c.code;
    } else {
      EXPECT_TRUE(got.rfind("error ", 0) == 0 && contains(got, c.expected)) << c.code << ": " << got;
    }
  }
  // Other states keep the machine's answers.
  Sandboxed editor(host::StateKind::editor);
  editor.enter();
  EXPECT_EQ(editor.state.eval("os.getenv('PATH') ~= nil"), "true");
  // This needs a machine that has /etc/passwd, just as the line before needs PATH to be set.
  EXPECT_EQ(editor.state.eval("package.searchpath('passwd', '/etc/?')"), "/etc/passwd");
}

// The main map's name is a part of the user-data folder's path: a state
// whose map names are not plain names is never made. The map name alone
// may be empty (the host gives none).
TEST(Sandbox, AStateWithAMapNameThatIsNoPlainNameIsNeverMade) {
  // The name with a zero byte is built with its length, since a plain literal would end at that
  // byte and test the name "a" instead.
  const std::string names[] = {"../../../../..", "..", ".", "a/b", "a\\b", "C:x", std::string("a\0b", 3), ""};
  for (const std::string& name : names) {
    TempRoot root;
    // Each name is tried both as the main map and as the state's own map, with a plain name in the
    // other place, so each check has to catch it alone.
    for (const bool main : {true, false}) {
      if (name.empty() && !main) continue;
      host::StateInfo info{host::StateKind::game, main ? "sample" : name, main ? name : "main", "Android"};
      try {
        TestState state(testing_support::Setup{.info = info, .root = root.path});
        ADD_FAILURE() << "made with the map name " << name;
      } catch (const std::invalid_argument& e) {
        // what() is a C string and ends at the zero byte, so the expected name is cut the same
        // way: for "a\0b" the message ends in "a".
        EXPECT_EQ(std::string(e.what()), "not a plain map name: " + std::string(name.c_str()));
      }
    }
    // The refusal has to come before the folder is created, or a bad name would already have left
    // its mark on the disk.
    EXPECT_FALSE(fs::exists(root.path / "User")) << name;
  }
}

// The host's own file operations and the loader's real settings record,
// kept where no script reaches them.
int capture_originals(lua_State* L) {
  lua_newtable(L);
  lua_getglobal(L, "io");
  lua_pushnil(L);
  int n = 0;
  // The stack holds the list, io, the key and the value. lua_rawseti stores the value in the list
  // at -4 and pops it, leaving the key that lua_next needs to go on. The keys are dropped, since
  // only the functions matter.
  while (lua_next(L, -2) != 0) {
    lua_rawseti(L, -4, ++n);
  }
  lua_pop(L, 1);
  lua_getglobal(L, "package");
  lua_rawseti(L, -2, ++n);
  lua_getglobal(L, "load");
  lua_rawseti(L, -2, ++n);
  lua_getglobal(L, "loadfile");
  lua_rawseti(L, -2, ++n);
  // luaL_ref pops the list and returns its number in the registry. Scripts cannot read it there,
  // because the sandbox takes debug.getregistry away, so the list itself does not spoil the
  // search.
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

TEST(Sandbox, KnownEscapesStayShut) {
  Sandboxed s;
  // This has to run before enter(): afterwards the globals hold the confined versions, and the
  // search below would hunt for the wrong functions.
  const int originals = capture_originals(s.state.L());
  s.enter();
  // The links are made from the test because the scripts' own operations have no way to make one
  // here. They come after enter(), which creates the folder they lie in.
  fs::create_directory_symlink(s.root.path / "outside", s.folder() / "out");
  fs::create_symlink(s.root.path / "outside" / "new.txt", s.folder() / "dangling");
  fs::create_directories(s.folder() / "sub");
  fs::create_directory_symlink(s.folder() / "sub", s.folder() / "inner");

  // Nothing a script reaches (globals, loaded modules, metatables, the
  // string metatable) is a host operation from before the sandbox or the
  // loader's real settings record.
  const std::string walk = R"(
    local originals = ...
    local banned = {}
    for _, v in ipairs(originals) do banned[v] = true end
    local seen, found = {}, {}
    local function walk(v, where)
      if (type(v) ~= 'table' and type(v) ~= 'function') or seen[v] then return end
      seen[v] = true
      if banned[v] then found[#found + 1] = where end
      if type(v) == 'table' then
        for k, x in next, v do walk(k, where .. '[key]'); walk(x, where .. '.' .. tostring(k)) end
      end
      walk(debug.getmetatable(v), where .. '<meta>')
    end
    walk(_G, '_G'); walk(package.loaded, 'loaded'); walk(debug.getmetatable(''), 'string')
    return table.concat(found, ' ')
  )";
  lua_State* L = s.state.L();
  // The chunk is loaded through the C interface because it needs the list as an argument. It
  // remembers the tables and functions it has visited, since _G contains itself, and it uses next
  // and debug.getmetatable so that __pairs or __metatable cannot hide anything.
  ASSERT_EQ(luaL_loadbufferx(L, walk.data(), walk.size(), "=walk", "t"), LUA_OK);
  lua_rawgeti(L, LUA_REGISTRYINDEX, originals);
  ASSERT_EQ(lua_pcall(L, 1, 1, 0), LUA_OK) << lua_tostring(L, -1);
  // Each hit adds the route by which it was reached, so a failure here prints where an original
  // can be found.
  EXPECT_STREQ(lua_tostring(L, -1), "");
  // The chunk's result is popped to leave the stack as the later evaluations expect it.
  lua_pop(L, 1);

  struct Case {
    const char* code;
    const char* error;  // what the attempt raises, or "no error" when it must not raise
  };
  // The order matters for the last case alone: it clears require, package and load and gives _G a
  // metatable that answers for each missing name, so a case placed after it would run with those
  // changed globals.
  const Case cases[] = {
      // Symbolic links out of the folder, a dangling one included.
      {"io.read('out/secret.txt')", "leads out of the user-data folder"},
      {"io.write('out/x.txt', 'x')", "leads out of the user-data folder"},
      {"io.write('dangling', 'x')", "leads out of the user-data folder"},
      {"io.list('out')", "leads out of the user-data folder"},
      {"io.copy('out/secret.txt', 'copy.txt')", "leads out of the user-data folder"},
      {"loadfile('out/secret.txt')", "leads out of the user-data folder"},
      {"assert(io.write('inner/ok.txt', 'in') == 0)", "no error"},
      // The interpreter's internals and the operating system.
      {"debug.getregistry()", "attempt to call a nil value"},
      {"debug.getupvalue(io.write, 1)", "attempt to call a nil value"},
      {"debug.sethook(print, 'l')", "attempt to call a nil value"},
      {"os.execute('true')", "attempt to call a nil value"},
      {"io.popen('true')", "attempt to call a nil value"},
      {"io.open('/etc/passwd')", "attempt to call a nil value"},
      {"io.lines('/etc/passwd')", "attempt to call a nil value"},
      // Native libraries.
      {"package.loadlib('libc.so.6', 'system')", "attempt to call a nil value"},
      {"require 'lfs'", "module 'lfs' not found"},
      {"local t = {}; for _, s in ipairs(package.searchers) do t[#t + 1] = s('lfs') end; "
       "assert(not t[1] or type(t[1]) == 'string')", "no error"},
      // Changing the globals does not change what the host and the
      // sandbox use.
      {"setmetatable(_G, {__index = function(_, k) return function() return k end end}); "
       "require, package, load = nil, nil, nil; include 'base.error_info'; "
       "assert(io.write('meta.txt', 'm') == 0); io.write('../x', 'x')", kDots},
  };
  for (const Case& c : cases) {
    const std::string got = s.error_of(c.code);
    EXPECT_TRUE(contains(got, c.error)) << c.code << ": " << got;
  }
  // These two files are what the refused writes through "out" and "dangling" would have made, so
  // their absence shows that nothing was opened before the error.
  EXPECT_FALSE(fs::exists(s.root.path / "outside" / "x.txt"));
  EXPECT_FALSE(fs::exists(s.root.path / "outside" / "new.txt"));
  // The write through "inner" is the allowed counterpart: the link is followed and the file lands
  // in sub, within the folder.
  EXPECT_EQ(slurp(s.folder() / "sub" / "ok.txt"), "in");
  EXPECT_EQ(slurp(s.folder() / "meta.txt"), "m");
}

// The wrappers stand between a coroutine and the operation it waits in, so they have to let a
// yield pass outwards and the resumed values pass back in.
TEST(Sandbox, CoroutinesSuspendThroughTheConfinedOperations) {
  Sandboxed s;
  // An operation that a module replaced before the sandbox may suspend.
  s.state.run("io.write = function(path, content) local got = coroutine.yield(path); return got end");
  s.enter();
  s.state.run(R"(
    writer = coroutine.wrap(function() return io.write('save.txt', 'x') end)
    first = writer()
    second = writer(0)
  )");
  // The replaced io.write yields the path it was given, and that is the full path: the sandbox
  // resolves first and then calls whatever function was in the table on entry.
  EXPECT_EQ(s.state.eval("first"), s.folder().generic_string() + "/save.txt");
  // The 0 passed to the second call becomes the result of the yield, then of the operation, and
  // comes back through the wrapper unchanged.
  EXPECT_EQ(s.state.eval("second"), "0");

  // The same has to hold for a file's own code: the yield happens while dofile is still running
  // it, and 'done' is returned into the file, which adds the exclamation mark.
  s.root.write("User/maps/main/step.lua", "local v = coroutine.yield('in file'); return v .. '!'");
  s.state.run(R"(
    runner = coroutine.wrap(function() return dofile('step.lua') end)
    yielded = runner()
    finished = runner('done')
  )");
  EXPECT_EQ(s.state.eval("yielded"), "in file");
  EXPECT_EQ(s.state.eval("finished"), "done!");
}

}  // namespace
