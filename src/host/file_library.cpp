#include "host/file_library.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/digest.hpp"
#include "host/script_state.hpp"
#include "lua/anchors.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"

namespace host {

namespace {

Files& files(lua_State* L) { return ScriptState::of(L).services().files; }

// The callbacks of a state's background file work. An answer that comes
// after the state has ended finds `alive` expired and does nothing.
struct Pending {
  lua::Anchors anchors;
  std::shared_ptr<char> alive = std::make_shared<char>();
  int flushes = 0;
};

Pending& pending(lua_State* L) { return ScriptState::of(L).data<Pending>(); }

// Holds the function at `index` (nothing for nil); gives its slot, 0 for none.
int hold_function(lua_State* L, int index) {
  if (lua_isnoneornil(L, index)) return 0;
  luaL_checktype(L, index, LUA_TFUNCTION);
  return pending(L).anchors.hold(L, index);
}

// A call of a held function later, on the frame loop, while its state
// lives: `push` pushes the arguments and gives their count.
class Later {
 public:
  Later(lua_State* L, int slot, const char* what)
      : state_(&ScriptState::of(L)), alive_(pending(L).alive), slot_(slot), what_(what) {}

  template <class Push>
  void call(Push&& push, bool last = true) const {
    if (alive_.expired() || slot_ == 0) return;
    lua_State* L = state_->lua();
    if (!lua_checkstack(L, 8)) return;
    auto& held = pending(L).anchors;
    if (last) held.take(L, slot_);
    else held.push(L, slot_);
    const int nargs = push(L);
    state_->call_pushed(what_, nargs);
  }

  // Lets go of the function without calling it.
  void drop() const {
    if (alive_.expired() || slot_ == 0) return;
    lua_State* L = state_->lua();
    pending(L).anchors.take(L, slot_);
    lua_pop(L, 1);
  }

  bool alive() const { return !alive_.expired(); }
  ScriptState& state() const { return *state_; }

 private:
  ScriptState* state_;
  std::weak_ptr<char> alive_;
  int slot_;
  const char* what_;
};

void push_list(lua_State* L, const std::vector<std::string>& items) {
  lua_createtable(L, static_cast<int>(items.size()), 0);
  lua_Integer i = 0;
  for (const auto& item : items) {
    lua::push(L, item);
    lua_rawseti(L, -2, ++i);
  }
}

int push_read(lua_State* L, const ReadResult& result) {
  lua_pushinteger(L, result.code);
  if (result.code != 0) return 1;
  lua::push(L, result.content);
  return 2;
}

}  // namespace

// write(path, content, flagged) -> code; flagged: the text goes to the
// flagged store under the name `path`.
int io_write(lua_State* L) {
  const auto path = lua::check_view(L, 1);
  const auto content = lua::check_view(L, 2);
  auto& service = files(L);
  lua_pushinteger(L, lua_toboolean(L, 3) ? service.write_flagged(path, content) : service.write(path, content));
  return 1;
}

// read(path, flagged) -> 0, content | code
int io_read(lua_State* L) {
  const auto path = lua::check_view(L, 1);
  auto& service = files(L);
  return push_read(L, lua_toboolean(L, 2) ? service.read_flagged(path) : service.read(path));
}

// read_cache(name) -> 0, content | code: an entry of the installed
// resource archive.
int io_read_cache(lua_State* L) { return push_read(L, files(L).read_cache(lua::check_view(L, 1))); }

// md5(path) -> the file's digest, or nothing when it cannot be read.
int io_md5(lua_State* L) {
  const auto path = lua::check_view(L, 1);
  const std::filesystem::path given(path);
  const auto digest = md5_file(given.is_absolute() ? given : files(L).root() / given);
  if (!digest) return 0;
  lua::push(L, *digest);
  return 1;
}

// serialize(done): the writes so far made durable; done(code) later.
int io_serialize(lua_State* L) {
  Later done(L, hold_function(L, 1), "io.serialize");
  ++pending(L).flushes;
  files(L).flush([done](int code) {
    if (!done.alive()) return;
    --pending(done.state().lua()).flushes;
    done.call([code](lua_State* T) {
      lua_pushinteger(T, code);
      return 1;
    });
  });
  return 0;
}

// is_serializing() -> whether a flush this state asked for has not answered.
int io_is_serializing(lua_State* L) {
  lua_pushboolean(L, pending(L).flushes > 0);
  return 1;
}

// The completion of unzip(archive, folder, [progress,] done): the last
// function given.
int completion_index(lua_State* L, int first_optional) {
  return lua_gettop(L) > first_optional ? first_optional + 1 : first_optional;
}

// unzip(archive, folder, [progress,] done): unpacks in the background;
// progress(entries, done, current) as it goes, done(code, message) at the
// end (code 0 on success).
int io_unzip(lua_State* L) {
  auto* jobs = ScriptState::of(L).services().file_jobs;
  if (!jobs) lua::raise(L, "the host unpacks no archives");
  std::string archive(lua::check_view(L, 1));
  std::string folder(lua::check_view(L, 2));
  const int done_at = completion_index(L, 3);
  Later done(L, hold_function(L, done_at), "io.unzip");
  Later progress(L, done_at == 4 ? hold_function(L, 3) : 0, "io.unzip progress");
  auto finished = std::make_shared<bool>(false);  // no report reaches the state after the end
  jobs->unzip(
      std::move(archive), std::move(folder),
      [progress, finished](const FileJobProgress& now) {
        if (*finished) return;
        progress.call(
            [&now](lua_State* T) {
              lua_pushinteger(T, now.total);
              lua_pushinteger(T, now.done);
              lua::push(T, now.current);
              return 3;
            },
            false);
      },
      [done, progress, finished](FileJobResult result) {
        *finished = true;
        progress.drop();
        done.call([&result](lua_State* T) {
          lua_pushinteger(T, result.code);
          lua::push(T, result.error);
          return 2;
        });
      });
  return 0;
}

// apply_patch(old, patch, new, done): makes `new` from `old` and the patch
// in the background; done(code, message) at the end (code 0 on success).
int io_apply_patch(lua_State* L) {
  auto* tool = ScriptState::of(L).services().patch_tool;
  if (!tool) lua::raise(L, "the host has no patch tool");
  std::string old_file(lua::check_view(L, 1));
  std::string patch(lua::check_view(L, 2));
  std::string new_file(lua::check_view(L, 3));
  Later done(L, hold_function(L, 4), "io.apply_patch");
  tool->apply(std::move(old_file), std::move(patch), std::move(new_file), [done](FileJobResult result) {
    done.call([&result](lua_State* T) {
      lua_pushinteger(T, result.code);
      lua::push(T, result.error);
      return 2;
    });
  });
  return 0;
}

namespace {

// remove(path) -> code
int remove(lua_State* L) {
  lua_pushinteger(L, files(L).remove(lua::check_view(L, 1)));
  return 1;
}

template <bool (Files::*op)(std::string_view, std::string_view)>
int two_paths(lua_State* L) {
  lua_pushboolean(L, (files(L).*op)(lua::check_view(L, 1), lua::check_view(L, 2)));
  return 1;
}

int create_dir(lua_State* L) {
  lua_pushboolean(L, files(L).create_dir(lua::check_view(L, 1)));
  return 1;
}

template <bool (Files::*test)(std::string_view) const>
int path_test(lua_State* L) {
  lua_pushboolean(L, (files(L).*test)(lua::check_view(L, 1)));
  return 1;
}

template <std::vector<std::string> (Files::*names)(std::string_view) const>
int path_list(lua_State* L) {
  push_list(L, (files(L).*names)(lua::check_view(L, 1)));
  return 1;
}

int attribute_type(lua_State* L) {
  lua::push(L, files(L).attribute_type(lua::check_view(L, 1)));
  return 1;
}

int file_time(lua_State* L) {
  const auto time = files(L).file_time(lua::check_view(L, 1));
  if (!time) return 0;
  lua_pushinteger(L, static_cast<lua_Integer>(*time));
  return 1;
}

// The host's user folder: "User" under the application root.
int get_user_data_path(lua_State* L) {
  lua::push(L, files(L).root().generic_string() + "/User");
  return 1;
}

const luaL_Reg kFunctions[] = {
    {"write", lua::fn<io_write>},
    {"read", lua::fn<io_read>},
    {"read_cache", lua::fn<io_read_cache>},
    {"md5", lua::fn<io_md5>},
    {"serialize", lua::fn<io_serialize>},
    {"is_serializing", lua::fn<io_is_serializing>},
    {"remove", lua::fn<remove>},
    {"copy", lua::fn<two_paths<&Files::copy>>},
    {"rename", lua::fn<two_paths<&Files::rename>>},
    {"copy_to_folder", lua::fn<two_paths<&Files::copy_to_folder>>},
    {"create_dir", lua::fn<create_dir>},
    {"exist_dir", lua::fn<path_test<&Files::exist_dir>>},
    {"exist_file", lua::fn<path_test<&Files::exist_file>>},
    {"list", lua::fn<path_list<&Files::list>>},
    {"walk_dir", lua::fn<path_list<&Files::walk_dir>>},
    {"attribute_type", lua::fn<attribute_type>},
    {"file_time", lua::fn<file_time>},
    {"get_user_data_path", lua::fn<get_user_data_path>},
    {nullptr, nullptr},
};

}  // namespace

void install_file_library(lua_State* L) {
  lua_newtable(L);
  lua::set_functions(L, kFunctions);
  const auto& services = ScriptState::of(L).services();
  if (services.file_jobs) {
    lua_pushcfunction(L, lua::fn<io_unzip>);
    lua_setfield(L, -2, "unzip");
  }
  if (services.patch_tool) {
    lua_pushcfunction(L, lua::fn<io_apply_patch>);
    lua_setfield(L, -2, "apply_patch");
  }
  luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
  lua_pushvalue(L, -2);
  lua_setfield(L, -2, "io");
  lua_pop(L, 1);
  lua_setglobal(L, "io");
}

}  // namespace host
