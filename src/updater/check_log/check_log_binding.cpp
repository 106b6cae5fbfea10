/*
 * Expires old logs, then sends off leftover crash dumps and deletes them once that has worked.
 * `start` gathers the paths into a Lua table that travels as the upvalue of `crash_uploaded`, so
 * the completion deletes just the files listed before the upload, and a dump written in the
 * meantime stays for a later start.
 */
#include "updater/check_log/check_log_binding.hpp"

#include <string>
#include <vector>

#include "framework/support/logging.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "updater/log_upload/log_names.hpp"
#include "updater/log_upload/log_upload_binding.hpp"

namespace updater {

namespace {

using framework::log_line;
using host::Level;

constexpr const char* kDumps = "logs/dump";

// The crash upload's completion (archive name, address, result). Upvalue:
// the list of dump paths found before the upload. The dumps go only once
// the upload has succeeded; a failed one leaves them for the next start.
int crash_uploaded(lua_State* L) {
  if (lua_tointeger(L, 3) != 0) {
    log_line(L, Level::warn, "上传崩溃失败, 保留dump文件");
    return 0;
  }
  log_line(L, Level::info, "上传崩溃完毕");
  auto& files = host::ScriptState::of(L).services().files;
  const auto count = static_cast<lua_Integer>(lua_rawlen(L, lua_upvalueindex(1)));
  for (lua_Integer i = 1; i <= count; ++i) {
    lua_rawgeti(L, lua_upvalueindex(1), i);
    const std::string path = lua::to_text(L, -1);
    lua_pop(L, 1);
    log_line(L, Level::info, "删除 " + path);
    files.remove(path);
  }
  return 0;
}

int start(lua_State* L) {
  const auto& services = host::ScriptState::of(L).services();
  // `logs` may be null; expiry is then skipped and the dumps are still handled.
  if (services.logs != nullptr) services.logs->expire(log_upload::kExpirySeconds);
  std::vector<std::string> dumps;
  if (services.files.exist_dir(kDumps)) {
    for (const auto& name : services.files.list(kDumps)) {
      const std::string path = std::string(kDumps) + "/" + name;
      // Subfolders are skipped; the list holds plain files together with their folder, such as
      // logs/dump/a.dmp.
      if (services.files.exist_file(path)) dumps.push_back(path);
    }
  }
  if (dumps.empty()) {
    log_line(L, Level::info, "没有dump文件");
    return 0;
  }
  log_line(L, Level::info, "发现 " + std::to_string(dumps.size()) + " 个dump文件");
  lua_settop(L, 0);
  lua_pushcfunction(L, lua::fn<upload_log>);
  lua_pushliteral(L, "crash");
  lua_createtable(L, static_cast<int>(dumps.size()), 0);
  for (std::size_t i = 0; i < dumps.size(); ++i) {
    lua::push(L, dumps[i]);
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  // The closure takes the table off the stack as its upvalue, so `upload_log` is called with three
  // arguments: "crash", the closure and 3.
  lua::push<crash_uploaded>(L, 1);
  lua_pushinteger(L, 3);
  lua_call(L, 3, 0);
  return 0;
}

const luaL_Reg kFunctions[] = {
    {"start", lua::fn<start>},
    {nullptr, nullptr},
};

}  // namespace

int open_check_log(lua_State* L) {
  lua_createtable(L, 0, 1);
  lua::set_functions(L, kFunctions);
  return 1;
}

}  // namespace updater
