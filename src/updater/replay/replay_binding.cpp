/*
 * Downloads an archive, unpacks it into a side folder and renames that into place, then applies a
 * host switch. Control runs from download_and_play through the transfer's callback to downloaded,
 * and through the unzip callback to unpacked. Each callback reaches the Lua state through a
 * StateLink and does nothing if the state has gone. The Lua caller gets no result: whatever
 * happens after the start is only logged.
 */
#include "updater/replay/replay_binding.hpp"

#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "framework/support/logging.hpp"
#include "host/script_state.hpp"
#include "lua/boundary.hpp"
#include "lua/stack.hpp"
#include "updater/support/state_link.hpp"

namespace updater {

namespace {

using framework::log_line;
using host::Level;

constexpr const char* kFolder = "Replay";
constexpr const char* kArchive = "Replay/replay.zip";
// The archive is unpacked here first and swapped into place whole.
constexpr const char* kUnpacking = "Replay.unpacking";

const host::Services& services_of(lua_State* L) { return host::ScriptState::of(L).services(); }

// One replay download at a time per replay folder, across all the states
// of the process: they share the archive and the unpacking folder. The
// claim is held by the transfer's and the unpacking's callbacks and ends
// with the last of them, whether or not the state still lives.
class FolderClaim {
 public:
  static std::shared_ptr<FolderClaim> take(const std::string& folder) {
    std::lock_guard lock(mutex());
    // insert reports false when the folder is already in the set, and then the caller gets null
    // instead of a claim.
    if (!held().insert(folder).second) return nullptr;
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<FolderClaim>(new FolderClaim(folder));
  }
  // Runs wherever the last callback is dropped, so the set is changed under the same lock as in
  // take.
  ~FolderClaim() {
    std::lock_guard lock(mutex());
    held().erase(folder_);
  }
  FolderClaim(const FolderClaim&) = delete;
  FolderClaim& operator=(const FolderClaim&) = delete;

 private:
  explicit FolderClaim(std::string folder) : folder_(std::move(folder)) {}
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::set<std::string>& held() {
    static std::set<std::string> folders;
    return folders;
  }
  std::string folder_;
};
using Claim = std::shared_ptr<FolderClaim>;

std::string format(const char* pattern, double a, double b, double c) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, a, b, c);
  return text;
}

void unpacked(lua_State* L, const host::FileJobResult& result) {
  auto& files = services_of(L).files;
  if (!result.ok()) {
    files.remove(kUnpacking);
    log_line(L, Level::alert, "录像解压失败, error code: " + std::to_string(result.code));
    return;
  }
  // The archive stays beside what it held; the old folder goes as a whole.
  if (!files.rename(kArchive, std::string(kUnpacking) + "/replay.zip") ||
      !files.rename(kUnpacking, kFolder)) {
    // If only the second rename failed, the archive already lies in the unpacking folder and is
    // removed with it.
    files.remove(kUnpacking);
    log_line(L, Level::alert,
             "录像解压失败, error code: " + std::to_string(host::kFileJobUnwritable));
    return;
  }
  log_line(L, Level::alert, "录像解压成功，准备播放录像");
  services_of(L).dev.switches.apply(host::DevSwitch::function_key, {5});
}

void downloaded(lua_State* L, const host::HttpResponse& response, const Claim& claim) {
  if (!response.ok()) {
    // The transport code wins; with code 0 and status 404 the log shows 404.
    const int code = response.code != 0 ? response.code : response.status;
    log_line(L, Level::alert, "录像下载失败, error code: " + std::to_string(code));
    return;
  }
  log_line(L, Level::alert, "录像下载成功，准备解压录像");
  const auto& services = services_of(L);
  if (services.file_jobs == nullptr) {
    log_line(L, Level::alert,
             "录像解压失败, error code: " + std::to_string(host::kFileJobUnwritable));
    return;
  }
  // Clears what an interrupted unpacking may have left, so old files do not mix with the new ones.
  services.files.remove(kUnpacking);
  const StateLink link(L);
  // The completion captures the claim without reading it: that copy keeps the folder taken after
  // the transfer's callback has gone.
  services.file_jobs->unzip(
      kArchive, kUnpacking,
      [link](const host::FileJobProgress& progress) {
        if (lua_State* main = link.get()) {
          char text[64];
          std::snprintf(text, sizeof text, "文件数量 : %d, 已解压 : %d, 正在解压 : ", progress.total,
                        progress.done);
          log_line(main, Level::info, text + progress.current);
        }
      },
      [link, claim](host::FileJobResult result) {
        if (lua_State* main = link.get()) unpacked(main, result);
      });
}

// download_and_play(url)
int download_and_play(lua_State* L) {
  luaL_checkstring(L, 1);
  const std::string url = lua::to_text(L, 1);
  const auto& services = services_of(L);
  // Normalised, so different spellings of one folder give the same claim.
  const auto folder = (services.files.root() / kFolder).lexically_normal().string();
  // Taken before anything is created or written, so a refused call leaves the running download's
  // files alone.
  Claim claim = FolderClaim::take(folder);
  if (!claim) lua::raise(L, "replay: another replay download into this folder is under way");
  log_line(L, Level::alert, "开始下载录像");
  services.files.create_dir(kFolder);
  host::HttpRequest request;
  request.url = url;
  request.output_file = (services.files.root() / kArchive).string();
  const StateLink link(L);
  const double started = services.clock.monotonic_ms();
  const host::Clock* clock = &services.clock;
  request.on_progress = [link, started, clock](std::int64_t total, std::int64_t received) {
    lua_State* main = link.get();
    if (main == nullptr) return;
    // For 2097152 bytes after 4000 ms this is 4 s, so the speed is 524288 bytes/s and shows as
    // 512.00 KB/s. With no time elapsed the speed is 0, which avoids a division by zero.
    const double seconds = (clock->monotonic_ms() - started) / 1000;
    const double speed = seconds > 0 ? static_cast<double>(received) / seconds : 0;
    log_line(main, Level::info,
             format("下载中 : %.2f MB / %.2f MB, 下载速度 ： %.2f KB/s", received / 1048576.0,
                    total / 1048576.0, speed / 1024));
  };
  updater::request(L, std::move(request),
                   [claim = std::move(claim)](lua_State* main, host::HttpResponse response) {
                     downloaded(main, response, claim);
                   });
  return 0;
}

}  // namespace

// The module's value is the function itself, not a table holding it.
int open_replay(lua_State* L) {
  lua_pushcfunction(L, lua::fn<download_and_play>);
  return 1;
}

}  // namespace updater
