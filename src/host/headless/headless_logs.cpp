/*
 * Keeps the client logs' host side on the local disk, under the "logs" folder of the file root.
 * Packing copies the newest files into a sibling folder and passes the outcome to the pump, while
 * expiry deletes by age before it returns. Both note their argument before doing anything else, so
 * a request is on record even when nothing is copied or deleted.
 */
#include "host/headless/headless_logs.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

namespace host {

namespace fs = std::filesystem;

namespace {

// Seconds since the epoch of a file's last change.
long long seconds_of(fs::file_time_type time) {
  // The file clock may count from another epoch than the system clock, so the time is converted
  // before its seconds are taken.
  const auto system = std::chrono::file_clock::to_sys(time);
  return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

}  // namespace

// `done` is posted to the pump, not called here, and it is posted on failure too, with false.
void HeadlessLogs::pack_latest(int count, std::function<void(bool ok)> done) {
  packs.push_back(count);
  bool ok = !packing_fails;
  if (ok) {
    std::error_code error;
    const fs::path logs = root_ / "logs";
    const fs::path temp = root_ / "logs_temp";
    std::vector<std::pair<fs::file_time_type, fs::path>> found;
    for (const auto& entry : fs::directory_iterator(logs, error)) {
      if (entry.is_regular_file(error)) found.emplace_back(entry.last_write_time(error), entry.path());
    }
    ok = !error;
    // Newest first, so the copy loop can take entries from the front: with 5 files and a count of
    // 2, entries 0 and 1 are copied.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (ok) {
      // Files of an earlier pack must go first: they would mix with the new ones, and `copy_file`
      // without options fails on a name that exists.
      fs::remove_all(temp, error);
      ok = fs::create_directories(temp, error);
    }
    for (int i = 0; ok && i < count && i < static_cast<int>(found.size()); ++i) {
      ok = fs::copy_file(found[i].second, temp / found[i].second.filename(), error);
    }
  }
  pump_.post([done = std::move(done), ok] { done(ok); });
}

// The limit itself is still kept: with a limit of 60, a file changed at second 1000 stays at 1060
// and is old at 1061. Without a clock nothing expires.
void HeadlessLogs::expire(long long max_age_seconds) {
  expiries.push_back(max_age_seconds);
  if (clock_ == nullptr) return;
  const long long now = clock_->system_ms() / 1000;
  std::error_code error;
  // Paths are gathered first and removed after the walk, so the folders do not change under the
  // iterator.
  std::vector<fs::path> old;
  for (fs::recursive_directory_iterator it(root_ / "logs", error), end; !error && it != end;
       it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    const auto time = it->last_write_time(error);
    if (!error && now - seconds_of(time) > max_age_seconds) old.push_back(it->path());
  }
  for (const auto& path : old) fs::remove(path, error);
}

}  // namespace host
