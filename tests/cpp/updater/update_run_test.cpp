// One update's work against the loopback package service, through the
// fault families: what the run ends with, the requests each candidate got,
// and what is installed, recorded and cached afterwards.
#include "updater/update_run/update_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/archive/archive_files.hpp"
#include "host/archive/background_file_jobs.hpp"
#include "host/digest.hpp"
#include "host/headless/package_service.hpp"
#include "host/http/curl_http_client.hpp"
#include "host/patch/background_patch_tool.hpp"
#include "host/pump.hpp"
#include "temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using host::ServiceFault;
using testing_support::read_file;
using testing_support::TempRoot;
using Clock = std::chrono::steady_clock;

const fs::path kPatches = fs::path(TEST_FIXTURES_DIR) / "patch";

// What the record hook was last told about a package; the suffix is "client" or "server".
struct Recorded {
  long long version;
  std::string suffix;
};

// Everything one run needs, polled by one loop.
struct Bench {
  // Tests that steer the order of unpacking pass their own thread count and unpack function; the
  // others take the defaults.
  explicit Bench(std::size_t threads = host::Worker::default_threads(), host::BackgroundFileJobs::Unpack unpack = {})
      : jobs(root.path, pump, threads, std::move(unpack)) {}

  // `root` and `pump` are declared before `jobs` and `patches`, which are built from them, and so
  // also outlive them.
  TempRoot root;
  host::Pump pump;
  host::BackgroundFileJobs jobs;
  host::BackgroundPatchTool patches{root.path, pump};
  // Ordered by due time, so the earliest timer is at begin(); timers due at the same moment keep
  // the order in which they were added.
  std::multimap<Clock::time_point, std::function<void()>> due;

  // The returned function holds a pointer to this bench, so the bench must outlive any run that
  // uses it. Timers fire only from the loop in run(), on the thread that calls it.
  updater::Delay delay() {
    return [this](std::chrono::milliseconds after, std::function<void()> fn) {
      due.emplace(Clock::now() + after, std::move(fn));
    };
  }
  template <typename Done>
  void run(host::HttpClient& http, Done done) {
    // The limit turns a run that hangs into a test failure instead of a test program that never
    // ends.
    const auto deadline = Clock::now() + 30s;
    while (!done() && Clock::now() < deadline) {
      http.poll();
      pump.run(1);
      // Each timer is taken out of the map before it is called, because the call may add a new
      // timer through delay(). The loop then looks at begin() afresh instead of keeping an
      // iterator.
      while (!due.empty() && due.begin()->first <= Clock::now()) {
        auto fn = std::move(due.begin()->second);
        due.erase(due.begin());
        fn();
      }
      std::this_thread::sleep_for(1ms);
    }
    // done() is asked once more, so a run that ended in the last turn before the deadline does not
    // count as hung. The failure does not leave the test, and the checks that follow still report
    // what state the run reached.
    if (!done()) ADD_FAILURE() << "the run did not end";
  }
  // Starts the update run and polls until it ends.
  void run_to_end(updater::UpdateRun& run, host::HttpClient& http) {
    // The callback may come before start() returns, as it does for a refused run; the loop below
    // then finds `ended` already set and does no turn.
    bool ended = false;
    run.start([&] { ended = true; });
    // The parameter `run` hides the member function of the same name, hence `this->`.
    this->run(http, [&] { return ended; });
  }
  // A zip archive of one file main.lua holding `text`, below the root.
  std::string zip(const std::string& text, const std::string& archive) {
    root.write("zip_source/main.lua", text);
    // Stays empty until the job's callback has come, which takes turns of the pump; the loop waits
    // for that, so zip() returns with the archive complete on disk.
    std::optional<int> code;
    jobs.zip((root.path / "zip_source").string(), (root.path / archive).string(), nullptr,
             [&](host::FileJobResult r) { code = r.code; });
    while (!code) {
      pump.run(1);
      std::this_thread::sleep_for(1ms);
    }
    fs::remove_all(root.path / "zip_source");
    EXPECT_EQ(*code, 0);
    // The digest of the finished archive, which the tests put into the row as the expected md5.
    return *host::md5_file(root.path / archive);
  }
};

// With `base_garbage` the cached old archive is not what the patch was made for, so the merge
// itself fails. With `merged_wrong` the merge works but gives bytes whose digest is not the row's.
// Both must end in a fetch of the whole archive.
enum class Patch { none, base_garbage, merged_wrong };

// Each case serves one package at version 3 over an installed version 2, from a first candidate
// ("cdn") and the row's own URL ("origin"), and lets faults hit either. The numbers of requests
// show how far the run had to fall back.
TEST(UpdateRun, FaultFamiliesEndWithTheirStatusAndLeaveTheInstallWhole) {
  struct Case {
    const char* name;
    ServiceFault cdn;  // on the first candidate of the whole archive
    ServiceFault origin;
    const char* status;
    int cdn_requests;
    int origin_requests;
    // Compared as a prefix, since the rest of the message varies. The empty default matches any
    // text, so cases without an expected error pass that check.
    const char* error = "";  // the start of the abort's error
    // The row's md5 is taken from the damaged bytes themselves, so the download passes its digest
    // check and the failure comes from the unpacking.
    bool corrupt = false;    // the served archive is not an archive
    Patch patch = Patch::none;
    bool refuse_move_in = false;
  };
  const int always = ServiceFault::kAlways;
  // Candidates are tried in turn within a pass. In "404 then 500" the first pass gets 404 from the
  // cdn and 500 from the origin, whose fault is then used up; the second gets 404 again and then
  // the archive, making two requests each. With both failing for good, five passes make five each.
  const Case cases[] = {
      {"no fault", {}, {}, "success", 1, 0},
      {"body cut off", {.close_after = 50, .times = always}, {}, "success", 1, 1},
      {"wrong bytes", {.wrong_bytes = true, .times = always}, {}, "success", 1, 1},
      {"404 then 500", {.status = 404, .times = always}, {.status = 500}, "success", 2, 2},
      {"stall", {.stall = 3000ms}, {}, "success", 1, 1},
      {"every attempt fails", {.status = 500, .times = always}, {.status = 500, .times = always}, "aborted", 5, 5,
       "download zip[http"},
      {"corrupt archive", {}, {}, "aborted", 1, 0, "解压失败 ", true},
      {"failed merge", {}, {}, "success", 1, 0, "", false, Patch::base_garbage},
      {"merged archive of the wrong digest", {}, {}, "success", 1, 0, "", false, Patch::merged_wrong},
      {"failed swap", {}, {}, "aborted", 1, 0, "替换目录 ", false, Patch::none, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Bench and service are new for each case, so no cached archive, fault or request count
    // carries over to the next.
    Bench bench;
    const fs::path update = bench.root.path / "Update/127.0.0.1";
    bench.root.write("Update/127.0.0.1/Res/maps/appui/main.lua", "old");
    std::string md5;
    if (c.corrupt) {
      bench.root.write("served/appui/3.zip", "not an archive");
      md5 = host::md5_hex("not an archive");
    } else {
      md5 = bench.zip("new", "served/appui/3.zip");
    }
    // The same archive lies under both paths, so either candidate can complete the install and
    // only the faults make them differ.
    fs::create_directories(bench.root.path / "served/cdn/appui");
    fs::copy_file(bench.root.path / "served/appui/3.zip", bench.root.path / "served/cdn/appui/3.zip");
    if (c.patch != Patch::none) {
      fs::create_directories(bench.root.path / "served/patches/appui");
      fs::copy_file(kPatches / "old-new.patch", bench.root.path / "served/patches/appui/2-3.patch");
      // The base has to lie in the cache under the version the row names as `old_version`, 2 here;
      // the patch 2-3 is to be merged onto it.
      const fs::path base = update / "cache/maps/appui/2.zip";
      fs::create_directories(base.parent_path());
      if (c.patch == Patch::base_garbage)
        bench.root.write("Update/127.0.0.1/cache/maps/appui/2.zip", "not the base");
      else
        fs::copy_file(kPatches / "old.bin", base);  // merges into new.bin, not the archive
    }
    host::LoopbackPackageService service(bench.root.path / "served");
    service.start();
    // A fault is set only if one of the four listed fields is in use, and a negative `close_after`
    // means no cut. A case that uses another field of ServiceFault needs it added to both
    // conditions, or its fault is never set.
    if (c.cdn.status || c.cdn.close_after >= 0 || c.cdn.wrong_bytes || c.cdn.stall.count())
      service.set_fault("/files/cdn/appui/3.zip", c.cdn);
    if (c.origin.status || c.origin.close_after >= 0 || c.origin.wrong_bytes || c.origin.stall.count())
      service.set_fault("/files/appui/3.zip", c.origin);

    updater::PackageRow row;
    row.name = "appui";
    row.version = 3;
    row.path = "Res/maps";
    row.url = service.file_url("appui/3.zip");
    row.md5 = md5;
    row.old_version = 2;
    if (c.patch != Patch::none) {
      const fs::path patch = bench.root.path / "served/patches/appui/2-3.patch";
      // Digest and size are those of the real patch file, so the patch download succeeds and the
      // merge is the step that goes wrong.
      row.patch = updater::PatchSource{service.file_url("patches/appui/2-3.patch"), *host::md5_file(patch),
                                       static_cast<std::int64_t>(fs::file_size(patch))};
    }

    std::map<std::string, Recorded> versions{{"appui", {2, "client"}}};
    std::vector<std::string> statuses;
    std::string abort_error;
    updater::UpdateHooks hooks;
    // Puts the cdn candidate in front: "/files/" has 7 characters, so ".../files/appui/3.zip"
    // becomes ".../files/cdn/appui/3.zip". The row's own URL is not in the returned list, yet the
    // run requests it as well once the cdn fails.
    hooks.rewrite = [&](const std::string& url, bool) {
      const auto at = url.find("/files/");
      return std::vector<std::string>{url.substr(0, at) + "/files/cdn/" + url.substr(at + 7)};
    };
    hooks.record = [&](const std::string& name, long long version, const std::string& suffix) {
      versions[name] = {version, suffix};
      return std::string();
    };
    hooks.recorded_version = [&](const std::string& name) { return versions[name].version; };
    // All statuses are collected, so a status reported twice, or another one before the final one,
    // fails the comparison below.
    hooks.on_status = [&](const std::string& status, const std::string& error) {
      statuses.push_back(status);
      if (status == "aborted") abort_error = error;
    };

    host::CurlHttpClient http;
    // Five passes give the request counts of the table. The stall timeout of 300 ms is well below
    // the 3000 ms stall, so a stalled cdn is given up and the origin is tried while the cdn is
    // still silent.
    updater::UpdateServices services{http, bench.jobs, &bench.patches, bench.delay(),
                                     {.passes = 5, .pause = 10ms, .connect_timeout_ms = 2000, .stall_timeout_ms = 300}};
    if (c.refuse_move_in) {
      // Refuses just the rename whose source is the side folder. Moving the old install aside and
      // back still works, so the case reaches the restoring of the old install.
      services.rename = [](const fs::path& from, const fs::path& to) {
        return from.filename() != "appui-3_new" && updater::move(from, to);
      };
    }
    updater::UpdateRun run(services, update, {row}, hooks);
    bench.run_to_end(run, http);

    EXPECT_EQ(run.status(), c.status);
    EXPECT_EQ(statuses, std::vector<std::string>{c.status});
    EXPECT_EQ(abort_error.rfind(c.error, 0), 0u) << abort_error;
    const auto all = service.requests();
    const auto count = [&](const std::string& path) {
      return std::count_if(all.begin(), all.end(), [&](const auto& r) { return r.path == path; });
    };
    EXPECT_EQ(count("/files/cdn/appui/3.zip"), c.cdn_requests);
    EXPECT_EQ(count("/files/appui/3.zip"), c.origin_requests);
    // The patch is requested once even though its merge fails: a failed merge leads to the whole
    // archive, not to another try of the patch.
    EXPECT_EQ(count("/files/patches/appui/2-3.patch"), c.patch != Patch::none ? 1 : 0);

    const std::string installed = read_file(update / "Res/maps/appui/main.lua");
    const bool success = std::string(c.status) == "success";
    // In the "failed swap" case the old install had already been moved aside, so finding "old"
    // here means that it was moved back.
    EXPECT_EQ(installed, success ? "new" : "old") << "an install is never lost";
    EXPECT_EQ(versions["appui"].version, success ? 3 : 2);
    EXPECT_EQ(run.installed(), success ? 1 : 0);
    EXPECT_FALSE(fs::exists(update / "Res/maps/appui-old"));
    if (success) {
      EXPECT_FALSE(fs::exists(update / "Res/maps/appui-3_new"));
      EXPECT_TRUE(host::md5_matches(update / "cache/maps/appui/3.zip", md5)) << "the archive stays cached";
      // Only the patch cases ever write 2.zip. In both of them the merge gives no usable archive,
      // and the base is removed all the same.
      EXPECT_FALSE(fs::exists(update / "cache/maps/appui/2.zip")) << "a merge removes its base";
      EXPECT_FALSE(fs::exists(update / "cache/maps/appui/patches-2-3.patch"));
    }
    service.stop();
  }
}

// Twelve rows are more than the eight fetches allowed at once, so the limit shows. The last row is
// the server row, whose path, folder and recorded suffix differ from the rest.
TEST(UpdateRun, EightFetchesAtOnceOneInstallAtATimeAndUnsafeRowsAbortBeforeAnyFolderIsTouched) {
  Bench bench;
  const fs::path update = bench.root.path / "Update/x";
  std::vector<updater::PackageRow> rows;
  host::LoopbackPackageService service(bench.root.path / "served");
  for (int i = 0; i < 12; ++i) {
    const std::string name = "pkg" + std::to_string(i);
    updater::PackageRow row;
    row.name = name;
    row.version = 1;
    row.path = i == 11 ? "Res" : "Res/maps";
    row.is_server = i == 11;
    row.md5 = bench.zip(name, "served/" + name + "/1.zip");
    rows.push_back(row);
  }
  service.start();
  // The URLs are asked for once the service has started, which is why the rows are filled in two
  // loops.
  for (auto& row : rows) row.url = service.file_url(row.name + "/1.zip");
  std::vector<std::string> recorded;
  updater::UpdateHooks hooks;
  hooks.record = [&](const std::string& name, long long, const std::string& suffix) {
    recorded.push_back(name + " " + suffix);
    return std::string();
  };
  host::CurlHttpClient http;
  {
    updater::UpdateRun run({http, bench.jobs, &bench.patches, bench.delay()}, update, rows, hooks);
    bool ended = false;
    run.start([&] { ended = true; });
    // Checked before the client is polled for the first time, so no fetch can have ended yet and
    // the number is what start() itself began.
    EXPECT_EQ(http.active(), 8u) << "eight fetches start at once";
    bench.run(http, [&] { return ended; });
    EXPECT_EQ(run.status(), "success");
    EXPECT_EQ(run.installed(), 12);
    EXPECT_EQ(recorded.size(), 12u);
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "pkg11 server"), recorded.end());
    EXPECT_EQ(read_file(update / "HostRes/pkg11/main.lua"), "pkg11") << "a server row installs under HostRes";
    EXPECT_EQ(read_file(update / "Res/maps/pkg0/main.lua"), "pkg0");
  }

  // Joined to the update folder Update/x, the path "../.." with the name "pkg0" leads to pkg0
  // directly in the temp root, and the path "Res" with the name ".." leads to the update folder
  // itself. Path and name therefore both have to be checked.
  for (const auto& [path, name] : std::vector<std::pair<std::string, std::string>>{{"../..", "pkg0"}, {"Res", ".."}}) {
    SCOPED_TRACE(path + " " + name);
    bench.root.write("Update/x/keep/main.lua", "kept");
    // A copy of a row that has just been installed: URL and digest are good, so the changed path
    // and name are the only reason to refuse it.
    auto row = rows[0];
    row.path = path;
    row.name = name;
    updater::UpdateRun run({http, bench.jobs, &bench.patches, bench.delay()}, update, {row}, hooks);
    bench.run_to_end(run, http);
    EXPECT_EQ(run.status(), "aborted");
    EXPECT_EQ(http.active(), 0u) << "nothing is fetched";
    EXPECT_EQ(read_file(update / "keep/main.lua"), "kept");
    EXPECT_TRUE(fs::exists(bench.root.path / "served/pkg0/1.zip"));
  }
  service.stop();
}

// Archives are unpacked ahead of the swaps, which run in the order their
// unpacks began; an abort with unpacks ahead completes the first install
// only, and no side folder stays behind.
TEST(UpdateRun, SwapsFollowTheUnpacksInOrderAndAnAbortLeavesNoSideFolder) {
  // The damaged archive belongs to the last of ten rows, so other installs can be at any stage
  // when it aborts the run.
  for (const bool corrupt : {false, true}) {
    SCOPED_TRACE(corrupt ? "the last archive is damaged" : "all archives are whole");
    Bench bench;
    const fs::path update = bench.root.path / "Update/x";
    host::LoopbackPackageService service(bench.root.path / "served");
    std::vector<updater::PackageRow> rows;
    for (int i = 0; i < 10; ++i) {
      const std::string name = "pkg" + std::to_string(i);
      updater::PackageRow row;
      row.name = name;
      row.version = 1;
      row.path = "Res/maps";
      if (corrupt && i == 9) {
        bench.root.write("served/" + name + "/1.zip", "not an archive");
        row.md5 = host::md5_hex("not an archive");
      } else {
        row.md5 = bench.zip(name, "served/" + name + "/1.zip");
      }
      rows.push_back(row);
    }
    service.start();
    for (auto& row : rows) row.url = service.file_url(row.name + "/1.zip");
    // Both lists hold side folder names such as "pkg3-1_new": `begun` takes them from the logged
    // path, `recorded` builds them from the name and version 1. That makes them directly
    // comparable.
    std::vector<std::string> begun, recorded;
    updater::UpdateHooks hooks;
    // The log line is where the test learns the order of the unpacks, so its wording matters: with
    // another prefix `begun` stays empty and the size check below fails.
    hooks.log = [&](host::Level, const std::string& text) {
      const std::string prefix = "解压路径 : ";
      if (text.rfind(prefix, 0) == 0) begun.push_back(fs::path(text.substr(prefix.size())).filename().string());
    };
    hooks.record = [&](const std::string& name, long long, const std::string&) {
      recorded.push_back(name + "-1_new");
      return std::string();
    };
    host::CurlHttpClient http;
    updater::UpdateRun run({http, bench.jobs, &bench.patches, bench.delay()}, update, rows, hooks);
    bench.run_to_end(run, http);
    EXPECT_EQ(run.status(), corrupt ? "aborted" : "success");
    // Has to stop the test on failure, because the next check takes that many elements from the
    // front of `begun`. `begun` may be longer than `recorded`, as an abort leaves unpacks that
    // were never swapped in.
    ASSERT_LE(recorded.size(), begun.size());
    EXPECT_EQ(std::vector<std::string>(begun.begin(), begun.begin() + static_cast<long>(recorded.size())), recorded)
        << "swaps and records in the order the unpacks began";
    EXPECT_EQ(run.installed(), static_cast<int>(recorded.size()));
    // How many installs complete before the abort depends on timing, so the expectation follows
    // `recorded`: a recorded package must be in place, an unrecorded one must not, and neither may
    // leave its side folder.
    for (const auto& row : rows) {
      const bool installed = std::find(recorded.begin(), recorded.end(), row.name + "-1_new") != recorded.end();
      EXPECT_EQ(fs::exists(update / "Res/maps" / row.name / "main.lua"), installed) << row.name;
      EXPECT_FALSE(fs::exists(update / "Res/maps" / (row.name + "-1_new"))) << row.name;
    }
    if (!corrupt) {
      EXPECT_EQ(recorded.size(), rows.size());
    }
    service.stop();
  }
}

// Holds the unpack that began first until `release`, or until the unpack
// begun second ends when `by_second`; with `fail_third` the unpack begun
// third fails. The order the unpacks began comes from the run's log.
struct HeldFirst {
  HeldFirst(bool by_second_, bool fail_third_) : by_second(by_second_), fail_third(fail_third_) {}

  // From the run's log: the side folders in the order their unpacks began.
  void log(const std::string& text) {
    const std::string prefix = "解压路径 : ";
    if (text.rfind(prefix, 0) != 0) return;
    // The run's log hook adds to `begun` while unpacks on the job threads search it, so both sides
    // take the mutex.
    std::lock_guard lock(mutex);
    begun.push_back(fs::path(text.substr(prefix.size())));
  }
  void release() {
    {
      // The inner block frees the mutex before the waiting thread is woken. The mutex is not
      // recursive, so release() must be called without holding it.
      std::lock_guard lock(mutex);
      released = true;
    }
    changed.notify_all();
  }
  host::BackgroundFileJobs::Unpack unpack() {
    // The function keeps a pointer to this object, so the object must outlive the bench it is
    // passed to; the tests declare it first for that reason.
    return [this](const fs::path& from, const fs::path& into, const host::FileJobReport& report,
                  const host::FileJobStop& stop) {
      std::ptrdiff_t order = 0;
      {
        std::unique_lock lock(mutex);
        // The position of this unpack's side folder in `begun`. It is right only if the log line
        // comes before the unpack starts and names the same path; a folder not found gets
        // begun.size().
        order = std::find(begun.begin(), begun.end(), into) - begun.begin();
        // Waiting frees the mutex, so the other unpacks can find their own position and release
        // this one. After 10 s without a release `held` stays false and the unpack goes on, so the
        // test fails on that flag well inside the bench's 30 s.
        if (order == 0) held = changed.wait_for(lock, 10s, [&] { return released; });
      }
      // Fails without writing anything into the side folder.
      if (order == 2 && fail_third) return host::FileJobResult{host::kFileJobBadArchive, "damaged"};
      host::FileJobResult result = host::archive::unpack(from, into, report, stop);
      // Released after the second archive is fully unpacked, so the first one starts writing only
      // then and the second is sure to be complete before it.
      if (order == 1 && by_second) release();
      return result;
    };
  }
  // The package of the unpack begun `order`th, from its side folder's name.
  std::string package(std::size_t order) {
    std::lock_guard lock(mutex);
    // An unpack that never began gives an empty name, so a test fails on its comparison instead of
    // reading past the end.
    if (order >= begun.size()) return {};
    const std::string side = begun[order].filename().string();
    // The side folder "pkg1-1_new" gives "pkg1", the part before the first dash; package names in
    // these tests must not contain one.
    return side.substr(0, side.find('-'));
  }

  const bool by_second;
  const bool fail_third;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<fs::path> begun;
  bool released = false;
  bool held = false;  // the hold ended by a release
};

// Rows pkg0, pkg1, ... of archives served by the bench's package service.
std::vector<updater::PackageRow> served_rows(Bench& bench, host::LoopbackPackageService& service, int count) {
  // The service is started in here, after the archives are written, and is left running for the
  // caller to stop.
  std::vector<updater::PackageRow> rows;
  for (int i = 0; i < count; ++i) {
    const std::string name = "pkg" + std::to_string(i);
    updater::PackageRow row;
    row.name = name;
    row.version = 1;
    row.path = "Res/maps";
    row.md5 = bench.zip(name, "served/" + name + "/1.zip");
    rows.push_back(row);
  }
  service.start();
  for (auto& row : rows) row.url = service.file_url(row.name + "/1.zip");
  return rows;
}

// An unpack that ends before the one begun ahead of it waits for that one's
// swap; both swaps then run in the same turn of the loop.
TEST(UpdateRun, ALaterUnpackEndingFirstSwapsAfterTheOneAheadInTheSameTurn) {
  HeldFirst hold(true, false);
  // Two threads are needed: with a single one the held first unpack would keep the second from
  // starting, and nothing would release it before the time limit.
  Bench bench(2, hold.unpack());
  const fs::path update = bench.root.path / "Update/x";
  host::LoopbackPackageService service(bench.root.path / "served");
  const auto rows = served_rows(bench, service, 2);
  int turn = 0;
  // Counts the turns of the pump, so two installs recorded with the same number were swapped in
  // during the same turn.
  const auto turns = bench.pump.add([&](double) { ++turn; });
  std::vector<std::pair<std::string, int>> recorded;
  updater::UpdateHooks hooks;
  hooks.log = [&](host::Level, const std::string& text) { hold.log(text); };
  hooks.record = [&](const std::string& name, long long version, const std::string&) {
    if (version > 0) recorded.emplace_back(name, turn);
    return std::string();
  };
  host::CurlHttpClient http;
  updater::UpdateRun run({http, bench.jobs, &bench.patches, bench.delay()}, update, rows, hooks);
  bench.run_to_end(run, http);
  EXPECT_EQ(run.status(), "success");
  EXPECT_TRUE(hold.held) << "the second unpack did not end while the first was held";
  ASSERT_EQ(recorded.size(), 2u);
  // Fetches may end in any order, so the expected names come from the order in which the unpacks
  // began and not from the order of the rows.
  EXPECT_EQ(recorded[0].first, hold.package(0));
  EXPECT_EQ(recorded[1].first, hold.package(1));
  EXPECT_EQ(recorded[0].second, recorded[1].second) << "both swaps in the same turn";
  EXPECT_EQ(read_file(update / "Res/maps/pkg1/main.lua"), "pkg1");
  service.stop();
}

// The unpack begun second has ended and waits for the first's swap when the
// third fails and aborts the run: the first completes, and the second's
// side folder goes at once.
TEST(UpdateRun, AnAbortRemovesTheSideFolderOfAnInstallUnpackedAhead) {
  HeldFirst hold(false, true);
  // While the first unpack is held on one thread, the other one does the second and then the
  // third. The second has thus ended when the third fails.
  Bench bench(2, hold.unpack());
  const fs::path update = bench.root.path / "Update/x";
  host::LoopbackPackageService service(bench.root.path / "served");
  const auto rows = served_rows(bench, service, 3);
  std::vector<std::string> recorded;
  updater::UpdateHooks hooks;
  std::vector<std::string> unpacked;
  hooks.log = [&](host::Level, const std::string& text) {
    hold.log(text);
    if (text.rfind("解压成功: ", 0) == 0) unpacked.push_back(text);
  };
  hooks.record = [&](const std::string& name, long long version, const std::string&) {
    if (version > 0) recorded.push_back(name);
    return std::string();
  };
  // The abort is reported while the first unpack is still held, and releasing it here lets that
  // install complete. A failed ASSERT returns from this lambda alone and skips the release; the
  // hold then runs out and `held` stays false.
  hooks.on_status = [&](const std::string& status, const std::string&) {
    if (status != "aborted") return;
    ASSERT_EQ(unpacked.size(), 1u);
    EXPECT_NE(unpacked[0].find(hold.package(1)), std::string::npos) << "the second unpack ended before the abort";
    hold.release();
  };
  host::CurlHttpClient http;
  updater::UpdateRun run({http, bench.jobs, &bench.patches, bench.delay()}, update, rows, hooks);
  bench.run_to_end(run, http);
  EXPECT_EQ(run.status(), "aborted");
  EXPECT_TRUE(hold.held);
  // The first package is recorded after the abort was reported: the run ends only when the install
  // already under way is through.
  EXPECT_EQ(recorded, (std::vector<std::string>{hold.package(0)}));
  for (const auto& row : rows) {
    EXPECT_FALSE(fs::exists(update / "Res/maps" / (row.name + "-1_new"))) << row.name;
    EXPECT_EQ(fs::exists(update / "Res/maps" / row.name / "main.lua"), row.name == hold.package(0)) << row.name;
  }
  service.stop();
}

// The same package twice unpacks into the same side folder: the second
// waits for the first install to end.
TEST(UpdateRun, ARowRepeatedInstallsAfterTheFirst) {
  Bench bench;
  const fs::path update = bench.root.path / "Update/x";
  host::LoopbackPackageService service(bench.root.path / "served");
  updater::PackageRow row;
  row.name = "pkg";
  row.version = 1;
  row.path = "Res/maps";
  row.md5 = bench.zip("pkg", "served/pkg/1.zip");
  service.start();
  row.url = service.file_url("pkg/1.zip");
  int recorded = 0;
  updater::UpdateHooks hooks;
  hooks.record = [&](const std::string&, long long, const std::string&) {
    ++recorded;
    return std::string();
  };
  host::CurlHttpClient http;
  // The two rows are identical, down to the side folder pkg-1_new and the archive in the cache.
  updater::UpdateRun run({http, bench.jobs, &bench.patches, bench.delay()}, update, {row, row}, hooks);
  bench.run_to_end(run, http);
  EXPECT_EQ(run.status(), "success");
  // The repeated row is not dropped as a duplicate: it is installed and recorded a second time.
  EXPECT_EQ(recorded, 2);
  EXPECT_EQ(read_file(update / "Res/maps/pkg/main.lua"), "pkg");
  EXPECT_FALSE(fs::exists(update / "Res/maps/pkg-1_new"));
  service.stop();
}

// A run whose update folder is not one entrance's folder inside the root's
// "Update" folder touches nothing: no leftover put right, nothing fetched.
TEST(UpdateRun, AnUpdateFolderOutsideTheRootsUpdateFolderIsRefused) {
  // "Update" itself names no entrance's folder, and the two paths with ".." begin with "Update"
  // but lead to "outside". Comparing the start of the path as text would let those two through.
  for (const char* folder : {"Update", "Update/../outside", "outside", "Update/x/../../outside"}) {
    SCOPED_TRACE(folder);
    Bench bench;
    const fs::path update = bench.root.path / folder;
    bench.root.write("outside/Res/maps/pkg/main.lua", "mine");
    // Beside an install, a folder moved aside would be dropped as a leftover; the one below, in
    // Update/Res/maps, has no install beside it and would be renamed back to "pkg". Either change
    // makes a later read of "aside" fail.
    bench.root.write("outside/Res/maps/pkg-old/main.lua", "aside");
    bench.root.write("Update/Res/maps/pkg-old/main.lua", "aside");
    updater::PackageRow row;
    row.name = "pkg";
    row.version = 1;
    row.path = "Res/maps";
    row.url = "http://127.0.0.1:9/pkg/1.zip";
    host::CurlHttpClient http;
    updater::UpdateServices services{http, bench.jobs, &bench.patches, bench.delay()};
    // The root against which the update folder is checked; the other tests leave this field as it
    // is.
    services.file_root = bench.root.path;
    updater::UpdateRun run(services, update, {row}, {});
    bool ended = false;
    run.start([&] { ended = true; });
    // Nothing has been polled yet, so the refusal has to come inside start(), before any fetch or
    // file job.
    EXPECT_TRUE(ended);
    EXPECT_EQ(run.status(), "aborted");
    EXPECT_EQ(http.active(), 0u);
    EXPECT_EQ(read_file(bench.root.path / "outside/Res/maps/pkg-old/main.lua"), "aside");
    EXPECT_EQ(read_file(bench.root.path / "Update/Res/maps/pkg-old/main.lua"), "aside");
    EXPECT_FALSE(fs::exists(bench.root.path / "outside/cache"));
  }
}

}  // namespace
