#include "updater/update_run/update_run.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "updater/local_version/local_version.hpp"
#include "updater/service/package_rows.hpp"

namespace updater {

namespace fs = std::filesystem;

namespace {

bool present(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

void remove_file(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

std::string text_of(const PackageRow& row) { return row.name + "(" + row.record_suffix() + ")"; }

// Whether `path` lies at or below `base` once both are resolved lexically.
bool within(const fs::path& base, const fs::path& path) {
  const fs::path b = base.lexically_normal();
  const fs::path p = path.lexically_normal();
  auto it = p.begin();
  for (const auto& part : b) {
    if (part.empty()) continue;
    while (it != p.end() && it->empty()) ++it;
    if (it == p.end() || *it != part) return false;
    ++it;
  }
  for (; it != p.end(); ++it) {
    if (*it == "..") return false;
  }
  return true;
}

}  // namespace

UpdateRun::UpdateRun(UpdateServices services, fs::path update_folder, std::vector<PackageRow> rows, UpdateHooks hooks)
    : services_(std::move(services)),
      folder_(std::move(update_folder)),
      rows_(std::move(rows)),
      hooks_(std::move(hooks)),
      fetcher_(services_.http, services_.delay, services_.fetch),
      alive_(std::make_shared<bool>(true)) {
  if (services_.file_root.empty()) services_.file_root = folder_.parent_path().parent_path();
}

UpdateRun::~UpdateRun() { *alive_ = false; }

void UpdateRun::log(host::Level level, const std::string& text) const {
  if (hooks_.log) hooks_.log(level, text);
}

void UpdateRun::set_status(const std::string& status, const std::string& error) {
  status_ = status;
  if (hooks_.on_status) hooks_.on_status(status, error);
}

void UpdateRun::later(std::chrono::milliseconds delay, std::function<void()> fn) {
  ++waiting_;
  std::weak_ptr<bool> alive = alive_;
  services_.delay(delay, [this, alive, fn = std::move(fn)] {
    if (alive.expired()) return;
    --waiting_;
    fn();
  });
}

bool UpdateRun::confined(const fs::path& path) const {
  return local_version::inside_update_folder(services_.file_root, path.string()) && within(folder_, path);
}

void UpdateRun::refuse(std::string error) { refused_ = std::move(error); }

void UpdateRun::start(std::function<void()> ended) {
  on_ended_ = std::move(ended);
  started_ = true;
  if (status_ != "waiting") {  // cancelled before its turn
    check_end();
    return;
  }
  status_ = "pending";
  if (!refused_.empty()) {
    abort(refused_);
    return;
  }
  // The folder itself and every row's folders are checked before anything
  // is fetched or touched.
  const fs::path updates = services_.file_root / std::string(local_version::kUpdateFolder);
  if (!confined(folder_) || within(folder_, updates)) {
    abort("unsafe update folder [" + folder_.string() + "]");
    return;
  }
  for (const auto& row : rows_) {
    const auto folders = install_folders(row.path, row.name, row.version, row.is_server);
    if (!folders || !confined(folder_ / folders->install) || !confined(folder_ / folders->side) ||
        !confined(folder_ / cache_folder(row.name, row.is_server))) {
      abort("unsafe install folder [" + row.path + "/" + row.name + "]");
      return;
    }
  }
  // A swap cut short (a kill, a crash) left a package moved aside: put
  // right now, whatever becomes of this run.
  for (const auto& row : rows_) {
    const fs::path install = folder_ / install_folders(row.path, row.name, row.version, row.is_server)->install;
    if (clear_leftovers(install) == Leftover::stuck)
      log(host::Level::warn, "cannot put right " + aside_of(install).string());
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    subs_.push_back(Sub{rows_[i], false, {}});
    to_fetch_.push_back(static_cast<int>(i));
  }
  if (subs_.empty()) set_status("success");
  pump();
  check_end();
}

void UpdateRun::stop_fetches() {
  for (const auto& [sub, id] : transfers_) {
    fetcher_.cancel(id);
    --fetching_;
  }
  transfers_.clear();
}

void UpdateRun::abort(const std::string& error) {
  if (status_ != "pending") return;
  log(host::Level::error, error);
  to_fetch_.clear();
  to_unpack_.clear();
  stop_fetches();
  drop_installs(true);
  set_status("aborted", error);
  check_end();
}

void UpdateRun::cancel() {
  to_fetch_.clear();
  to_unpack_.clear();
  stop_fetches();
  drop_installs(true);
  set_status("cancelled");
  if (started_) check_end();
}

void UpdateRun::check_end() {
  if (ended_ || !started_) return;
  if (status_ == "pending" || fetching_ > 0 || !installs_.empty() || waiting_ > 0) return;
  ended_ = true;
  if (on_ended_) on_ended_();
}

void UpdateRun::pump() {
  while (status_ == "pending" && fetching_ < kFetchers && !to_fetch_.empty()) {
    const int sub = to_fetch_.front();
    to_fetch_.pop_front();
    fetch(sub);
  }
  while (status_ == "pending" && installs_.size() < kUnpacksAhead && !to_unpack_.empty()) {
    const int sub = to_unpack_.front();
    // A row that unpacks into the side folder of an install under way (the
    // same package twice) waits for that install to end.
    const Sub& s = subs_[static_cast<std::size_t>(sub)];
    if (const auto folders = install_folders(s.row.path, s.row.name, s.row.version, s.row.is_server)) {
      const fs::path side = folder_ / folders->side;
      const auto same = [&side](const Install& entry) { return entry.side == side; };
      if (std::any_of(installs_.begin(), installs_.end(), same)) break;
    }
    to_unpack_.pop_front();
    unpack(sub);
  }
}

void UpdateRun::fetch(int sub) {
  Sub& s = subs_[static_cast<std::size_t>(sub)];
  const bool patch = s.row.patch && !s.patch_failed;
  const std::string& url = patch ? s.row.patch->url : s.row.url;
  if (!safe_name(s.row.name)) {
    abort("unsafe package name [" + s.row.name + "]");
    return;
  }
  const fs::path file = folder_ / cache_folder(s.row.name, s.row.is_server) / cache_file_name(url);
  if (!confined(file) || file.filename().empty()) {
    abort("unsafe cache file [" + file.string() + "]");
    return;
  }
  ++fetching_;
  FetchJob job;
  job.candidates = candidates(hooks_.rewrite ? hooks_.rewrite(url, patch) : std::vector<std::string>{}, url);
  job.file = file.string();
  job.md5 = patch ? s.row.patch->md5 : s.row.md5;
  job.on_bytes = [this](std::int64_t bytes) { downloaded_ += static_cast<double>(bytes); };
  job.on_attempt = [this](const std::string& candidate) { log(host::Level::info, "download[" + candidate + "] begin"); };
  job.on_failure = [this](const std::string& candidate, const std::string& error) {
    log(host::Level::warn, "download[" + candidate + "] failed, reason:" + error);
  };
  job.on_backwards = [this, sub](std::int64_t previous, std::int64_t now) {
    log(host::Level::warn, "sub_task[" + text_of(subs_[static_cast<std::size_t>(sub)].row) + "] downloaded[" +
                               std::to_string(previous) + "] > now[" + std::to_string(now) + "], 非常奇怪");
  };
  transfers_[sub] =
      fetcher_.fetch(std::move(job), [this, sub, patch](FetchResult result) { fetched(sub, patch, result); });
}

void UpdateRun::fetched(int sub, bool patch, const FetchResult& result) {
  Sub& s = subs_[static_cast<std::size_t>(sub)];
  transfers_.erase(sub);
  if (!result.ok) {
    --fetching_;
    abort(result.error);
    check_end();
    return;
  }
  log(host::Level::info, "download[" + s.row.name + "] finish");
  if (!patch) {
    --fetching_;
    s.archive = result.file;
    if (status_ == "pending") {
      to_unpack_.push_back(sub);
    } else {
      log(host::Level::info, "download[" + text_of(s.row) + "] success, but to_unzip_deque closed, so ignore it");
    }
    pump();
    check_end();
    return;
  }
  // Merging: the base archive is named after the recorded version.
  const long long base_version = hooks_.recorded_version ? hooks_.recorded_version(s.row.name) : 0;
  const fs::path cache = folder_ / cache_folder(s.row.name, false);
  std::string extension = ".7z";
  if (!present(cache / (std::to_string(base_version) + extension))) extension = ".zip";
  const std::string base = (cache / (std::to_string(base_version) + extension)).string();
  const std::string merged_file = (cache / (std::to_string(s.row.version) + extension)).string();
  log(host::Level::info, "merge_patch begin. package[" + s.row.name + "], old_version[" + std::to_string(base_version) +
                             "], online_version[" + std::to_string(s.row.version) + "]");
  // A merge cut short leaves the package to be fetched whole next time.
  if (hooks_.record) {
    const std::string error = hooks_.record(s.row.name, 0, s.row.record_suffix());
    if (!error.empty()) {
      --fetching_;
      abort(error);
      check_end();
      return;
    }
  }
  if (!services_.patch_tool) {
    merged(sub, base, result.file, merged_file, host::FileJobResult{host::kFileJobUnreadable, {}, {}});
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  services_.patch_tool->apply(base, result.file, merged_file,
                              [this, alive, sub, base, patch_file = result.file, merged_file](host::FileJobResult r) {
                                if (alive.expired()) return;
                                merged(sub, base, patch_file, merged_file, r);
                              });
}

void UpdateRun::merged(int sub, const std::string& base, const std::string& patch, const std::string& merged_file,
                       const host::FileJobResult& result) {
  Sub& s = subs_[static_cast<std::size_t>(sub)];
  const int code = result.code;
  --fetching_;
  remove_file(base);
  remove_file(patch);
  // A merged archive counts only when it is the package's archive; the
  // patch tool took its digest as it made it, off the frame loop.
  const bool ok = code == 0 && same_digest(result.md5, s.row.md5);
  if (ok) {
    log(host::Level::info, "打补丁成功, " + base + ", " + merged_file + ", " + patch);
    s.archive = merged_file;
    if (status_ == "pending") to_unpack_.push_back(sub);
  } else {
    if (code == 0) remove_file(merged_file);
    log(host::Level::warn, "打补丁失败, " + base + ", " + merged_file + ", " + patch);
    log(host::Level::warn, "patch_failed! " + text_of(s.row));
    s.patch_failed = true;
    if (status_ == "pending") to_fetch_.push_front(sub);
  }
  pump();
  check_end();
}

void UpdateRun::unpack(int sub) {
  Sub& s = subs_[static_cast<std::size_t>(sub)];
  const auto folders = install_folders(s.row.path, s.row.name, s.row.version, s.row.is_server);
  if (!folders) {
    abort("unsafe install folder [" + s.row.path + "/" + s.row.name + "]");
    return;
  }
  const fs::path side = folder_ / folders->side;
  const fs::path install = folder_ / folders->install;
  if (!confined(side) || !confined(install) || !confined(s.archive)) {
    abort("unsafe install folder [" + s.row.path + "/" + s.row.name + "]");
    return;
  }
  installs_.push_back(Install{sub, side, install});
  log(host::Level::info, "解压路径 : " + side.string());
  log(host::Level::info, "准备解压 : " + s.archive + " ...");
  auto go = [this, sub, side] {
    std::weak_ptr<bool> alive = alive_;
    services_.jobs.unzip(subs_[static_cast<std::size_t>(sub)].archive, side.string(), nullptr,
                         [this, alive, sub](host::FileJobResult r) {
                           if (alive.expired()) return;
                           unpacked(sub, r.code);
                         });
  };
  if (!present(side)) {
    go();
    return;
  }
  later(kRetryPause, [this, sub, side, go] {
    const Install* entry = install_of(sub);
    if (entry && entry->dropped) {  // given up meanwhile: nothing to unpack
      forget_install(sub);
      run_swaps();
      check_end();
      return;
    }
    log(host::Level::warn, "extract_path[" + side.string() + "]已存在, 先把它删了");
    std::error_code ec;
    fs::remove_all(side, ec);
    if (ec || present(side)) {
      fail_install(sub, "删除extract_path[" + side.string() + "]失败");
      return;
    }
    go();
  });
}

UpdateRun::Install* UpdateRun::install_of(int sub) {
  for (auto& entry : installs_) {
    if (entry.sub == sub) return &entry;
  }
  return nullptr;
}

void UpdateRun::forget_install(int sub) {
  for (auto it = installs_.begin(); it != installs_.end(); ++it) {
    if (it->sub == sub) {
      installs_.erase(it);
      return;
    }
  }
}

void UpdateRun::drop_installs(bool keep_first) {
  for (std::size_t i = keep_first ? 1 : 0; i < installs_.size(); ++i) {
    Install& entry = installs_[i];
    if (entry.dropped) continue;
    entry.dropped = true;
    // Unpacked ahead of the swaps before it, its folder goes now; an unpack
    // under way takes its folder with it when it ends.
    if (entry.unpacked) {
      std::error_code ec;
      fs::remove_all(entry.side, ec);
    }
  }
}

void UpdateRun::fail_install(int sub, const std::string& error) {
  const bool first = !installs_.empty() && installs_.front().sub == sub;
  forget_install(sub);
  // The first install failing leaves none under way; another's failure
  // leaves the first to complete.
  if (first) drop_installs(false);
  abort(error);
  run_swaps();
  check_end();
}

void UpdateRun::unpacked(int sub, int code) {
  Install* entry = install_of(sub);
  if (!entry) return;
  Sub& s = subs_[static_cast<std::size_t>(sub)];
  entry->unpacked = true;
  if (entry->dropped) {
    // Given up by an abort: what it unpacked goes with it.
    std::error_code ec;
    fs::remove_all(entry->side, ec);
    forget_install(sub);
    run_swaps();
    check_end();
    return;
  }
  if (code != 0) {
    fail_install(sub, "解压失败 " + s.archive + " ，错误码 " + std::to_string(code));
    return;
  }
  log(host::Level::info, "解压成功: " + s.archive);
  run_swaps();
  check_end();
}

void UpdateRun::run_swaps() {
  while (!installs_.empty()) {
    Install& front = installs_.front();
    if (front.dropped && front.unpacked) {  // its folder went when it was dropped or its unpack ended
      installs_.pop_front();
      continue;
    }
    if (!front.unpacked || front.swapping || front.dropped) return;
    // The first in order is the install under way: it completes whatever
    // happened meanwhile.
    front.swapping = true;
    log(host::Level::info, "替换目录 " + front.side.string() + " -> " + front.install.string());
    if (!present(front.side)) {
      log(host::Level::info, "空包, 临时创建一个空文件夹替代");
      std::error_code ec;
      fs::create_directories(front.side, ec);
    }
    std::error_code ec;
    fs::create_directories(front.install.parent_path(), ec);
    auto swapper = std::make_shared<SwapIn>(front.side, front.install);
    swapper->rename = services_.rename;
    swap(swapper);
    if (!installs_.empty() && installs_.front().swapping) return;  // waits for a retry
  }
}

void UpdateRun::swap(std::shared_ptr<SwapIn> swapper) {
  const Install& front = installs_.front();
  switch (swapper->step()) {
    case SwapIn::Result::done:
      swapped_in();
      return;
    case SwapIn::Result::again:
      log(host::Level::warn, swapper->failed_moving_aside() ? "删除老路径: " + front.install.string() + " 失败"
                                                            : "替换目录失败，稍后重试 ... ");
      later(kRetryPause, [this, swapper] {
        swap(swapper);
        run_swaps();
        check_end();
      });
      return;
    case SwapIn::Result::failed: {
      const std::string error = swapper->failed_moving_aside()
                                    ? "删除老路径: " + front.install.string() + " 失败, 重试次数用完"
                                    : "替换目录 " + front.side.string() + " -> " + front.install.string() + " 失败";
      installs_.pop_front();
      drop_installs(false);
      abort(error);
      return;
    }
  }
}

void UpdateRun::swapped_in() {
  const int sub = installs_.front().sub;
  installs_.pop_front();
  Sub& s = subs_[static_cast<std::size_t>(sub)];
  if (hooks_.record) {
    const std::string error = hooks_.record(s.row.name, s.row.version, s.row.record_suffix());
    if (!error.empty()) {
      drop_installs(false);
      abort(error);
      return;
    }
  }
  log(host::Level::info, "解压 " + s.archive + " 成功");
  ++installed_;
  // The last install ends the run well.
  if (installed_ == all()) {
    to_fetch_.clear();
    set_status("success");
  }
  pump();
}

}  // namespace updater
