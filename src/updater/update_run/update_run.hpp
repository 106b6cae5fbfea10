// The work of one update: every due package is fetched (its patch when it
// has one, merged onto the cached base archive and checked against the
// package's digest; the whole archive when the merge fails) with up to
// eight fetches at once. Fetched archives are unpacked ahead, while the
// fetches go on, by the file service's workers into side folders next to
// their install folders (a few at a time, side by side, ending in any
// order); the swaps into place and the version records run one at a time
// in the order the unpacks began, each as soon as its unpack and those
// before it are done, so every swap that is ready runs in the same turn of
// the loop. Any failure other than a failed merge aborts the run: nothing
// new starts, what is under way runs to its end (an archive fetched after
// that is not installed; of the installs, the first in order completes and
// the side folders of those behind it are removed, at once when their
// unpacks have ended, else once they end), and the end is reported once
// nothing is under way any more.
//
// Everything runs on the loop that polls the HTTP client and runs the pump
// and the delays; no call blocks. Folders are built from the service's
// names and paths only after they are checked (package_rows.hpp).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/file_jobs.hpp"
#include "host/http_client.hpp"
#include "host/logger.hpp"
#include "host/patch_tool.hpp"
#include "updater/fetch/fetcher.hpp"
#include "updater/swap/swap.hpp"

namespace updater {

struct PatchSource {
  std::string url;
  std::string md5;
  std::int64_t size = 0;
};

// A due row of the package service's update-info answer.
struct PackageRow {
  std::string name;
  long long version = 0;
  std::string path;
  std::string url;
  std::string md5;
  std::int64_t size = 0;
  bool is_server = false;
  std::string suffix = "client";
  long long old_version = 0;
  std::optional<PatchSource> patch;

  // The key its version is recorded under.
  std::string record_suffix() const { return is_server ? "server" : suffix.empty() ? "client" : suffix; }
};

struct UpdateServices {
  host::HttpClient& http;
  host::FileJobs& jobs;
  host::PatchTool* patch_tool = nullptr;  // absent: every patch counts as failed
  Delay delay;
  FetchSettings fetch{};
  // How the swap moves folders; the system's rename unless set.
  std::function<bool(const std::filesystem::path& from, const std::filesystem::path& to)> rename{};
  // The host's file root: the update folder must lie inside its "Update"
  // folder. Unset: the update folder's grandparent.
  std::filesystem::path file_root{};
};

struct UpdateHooks {
  // The candidate addresses of a file before the address itself (the
  // address rewriters), in order.
  std::function<std::vector<std::string>(const std::string& url, bool patch)> rewrite;
  // Records a version under a suffix and saves it; an error text, or empty.
  std::function<std::string(const std::string& name, long long version, const std::string& suffix)> record;
  // The version the package's cached base archive is named after.
  std::function<long long(const std::string& name)> recorded_version;
  std::function<void(host::Level, const std::string&)> log;
  // Status changes: "success", "aborted" (with the error) or "cancelled".
  std::function<void(const std::string& status, const std::string& error)> on_status;
};

class UpdateRun {
 public:
  static constexpr int kFetchers = 8;
  static constexpr std::chrono::milliseconds kRetryPause{100};
  // Unpacks begun whose swaps have not run yet, at most.
  static constexpr std::size_t kUnpacksAhead = 4;

  UpdateRun(UpdateServices services, std::filesystem::path update_folder, std::vector<PackageRow> rows,
            UpdateHooks hooks);
  ~UpdateRun();
  UpdateRun(const UpdateRun&) = delete;
  UpdateRun& operator=(const UpdateRun&) = delete;

  // Before `start`: the run is refused; it aborts with `error` as it
  // starts, before anything is fetched or touched.
  void refuse(std::string error);
  // Starts the work; `ended` runs once nothing is under way any more. What
  // an interrupted swap left beside any of the run's packages is put right
  // first.
  void start(std::function<void()> ended);
  // Both end the transfers under way at once; a merge or an install under
  // way runs to its end.
  void abort(const std::string& error);
  void cancel();

  const std::string& status() const { return status_; }
  double downloaded() const { return downloaded_; }
  int installed() const { return installed_; }
  int all() const { return static_cast<int>(rows_.size()); }

 private:
  struct Sub {
    PackageRow row;
    bool patch_failed = false;
    std::string archive;
  };
  // An install under way: its unpack begun, its swap not done.
  struct Install {
    int sub = 0;
    std::filesystem::path side;
    std::filesystem::path install;
    bool unpacked = false;
    bool swapping = false;  // the front's swap waits for a retry
    bool dropped = false;   // given up by an abort: its side folder goes
  };

  void set_status(const std::string& status, const std::string& error = {});
  void log(host::Level level, const std::string& text) const;
  void pump();
  void fetch(int sub);
  void fetched(int sub, bool patch, const FetchResult& result);
  void merged(int sub, const std::string& base, const std::string& patch, const std::string& merged,
              const host::FileJobResult& result);
  void unpack(int sub);
  void unpacked(int sub, int code);
  // Runs the swaps that are ready, in order.
  void run_swaps();
  void swap(std::shared_ptr<SwapIn> swap);
  void swapped_in();
  // An abort or a cancel gives up the installs behind the first; a failure
  // of the first, every install.
  void drop_installs(bool keep_first);
  // The install of `sub` failed: the run aborts with `error`.
  void fail_install(int sub, const std::string& error);
  Install* install_of(int sub);
  void forget_install(int sub);
  void check_end();
  void later(std::chrono::milliseconds delay, std::function<void()> fn);
  void stop_fetches();
  // Whether a path the run built stays inside its update folder, as the
  // version file's folder must.
  bool confined(const std::filesystem::path& path) const;

  UpdateServices services_;
  std::filesystem::path folder_;
  std::vector<PackageRow> rows_;
  UpdateHooks hooks_;
  Fetcher fetcher_;
  std::vector<Sub> subs_;
  std::deque<int> to_fetch_;
  std::deque<int> to_unpack_;
  std::map<int, Fetcher::Id> transfers_;  // sub -> its fetch in flight
  std::string refused_;
  int fetching_ = 0;       // fetches and merges under way
  std::deque<Install> installs_;  // in the order their unpacks began
  int waiting_ = 0;        // delays not run yet
  std::string status_ = "waiting";
  double downloaded_ = 0;
  int installed_ = 0;
  bool started_ = false;
  bool ended_ = false;
  std::function<void()> on_ended_;
  std::shared_ptr<bool> alive_;
};

}  // namespace updater
