// The update task as scripts drive it, against loopback servers on the
// virtual clock: what its default binding shows, a cancel that meets the
// last install, and an abort or a cancel while every transfer hangs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <functional>
#include <string>

#include "archive_maker.hpp"
#include "host/digest.hpp"
#include "host/headless/package_service.hpp"
#include "loopback_server.hpp"
#include "temp_root.hpp"
#include "test_state.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::Setup;
using testing_support::TempRoot;
using testing_support::TestState;

// The file service's unpacking with a hook that runs as an unpacking ends,
// before the run hears of it.
struct HookedJobs final : host::FileJobs {
  // Keeps a reference to the wrapped service and owns nothing, so that service must outlive this
  // object.
  explicit HookedJobs(host::FileJobs& jobs) : real(jobs) {}
  void unzip(std::string archive, std::string folder, Progress progress, Done done) override {
    // The finishing callback is replaced by one that runs the hook first and then hands on the
    // result, so a test can act while the task still waits for its unpacking. The callback holds
    // `this`: the object has to live until the last unpacking has ended.
    real.unzip(std::move(archive), std::move(folder), std::move(progress),
               [this, done = std::move(done)](host::FileJobResult result) {
                 // Calling an empty std::function throws, so a test that sets no hook passes
                 // straight through. The hook runs whether the unpacking succeeded or failed, as
                 // the result is not looked at here.
                 if (on_unzipped) on_unzipped();
                 done(std::move(result));
               });
  }
  void zip(std::string source, std::string archive, Progress progress, Done done) override {
    real.zip(std::move(source), std::move(archive), std::move(progress), std::move(done));
  }
  void flush(std::function<void(int)> done) override { real.flush(std::move(done)); }
  std::size_t active() const override { return real.active(); }

  host::FileJobs& real;
  std::function<void()> on_unzipped;
};

// An app state with the updater's task class as `UpdateTask`; `start`
// runs a task over one row in a coroutine and notes when `run` returned.
struct TaskState {
  explicit TaskState(const TempRoot& temp)
      : t(Setup{.info = {.kind = host::StateKind::application, .main_map_name = "common"},
                .root = temp.path,
                .services = [this](host::Services& s) {
                  // Wraps the service already in place, then swaps the pointer, so whoever reads
                  // `file_jobs` afterwards goes through the hook. The pointer does not own; `jobs`
                  // does.
                  jobs = std::make_unique<HookedJobs>(*s.file_jobs);
                  s.file_jobs = jobs.get();
                }}) {
    t.start_up();
    // `UpdateTask` and `co` become globals because the script in `start` uses both. The address
    // module's result is dropped: it is loaded for what loading it does.
    t.run(R"(
      UpdateTask = require 'update.core.update_task'
      co = require 'Res/script/common/base/co'
      require 'Res/script/common/base/ip'
    )");
  }

  // Address and digest are pasted into single-quoted Lua strings, so neither may hold a quote or a
  // backslash. The download list is filled in by hand, which gives the task its one row without
  // asking a package service for it. `returned` is cleared before the coroutine starts; the other
  // way round, a run that ended at once would have its `true` overwritten.
  void start(const std::string& url, const std::string& md5, bool startup = false) {
    t.run("task = UpdateTask:new({update_list = {'pk'}, reason = 'test', startup = " +
          std::string(startup ? "true" : "false") + "})\n" +
          "task.to_download_list = {{name = 'pk', version = 2, path = 'Res/maps', url = '" + url + "', md5 = '" +
          md5 + "', size = 10, suffix = 'client', old_version = 0}}\n"
          "require('update.core.local_version'):load(task.update_folder_root)\n"
          "returned = false\n"
          "co.async(function() task:run() returned = true end)");
  }
  // Frames of 16 ms until `done` or `limit` frames, each at least a real
  // millisecond apart (the loopback servers answer in real time); gives the
  // frames run.
  int frames_until(const std::function<bool()>& done, int limit = 10000) {
    int frames = 0;
    // The condition is tested before each frame, so one that already holds costs no frame.
    // Reaching `limit` is not reported as a failure; callers check the outcome themselves. With a
    // limit of 20 and a condition that stays false, 20 frames move the virtual clock by 320 ms.
    while (!done() && frames < limit) {
      t.driver->frame(16);
      ++frames;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return frames;
  }
  // Stays false when `run` raises, since the assignment after it is then not reached.
  bool returned() { return t.eval("returned") == "true"; }

  // Has to stand before `t`: the services callback passed to `t` assigns it, and the tasks in `t`
  // use it through a bare pointer. Members are destroyed in reverse order, so the state goes
  // first.
  std::unique_ptr<HookedJobs> jobs;
  TestState t;
};

struct Served {
  explicit Served(const TempRoot& temp) : service(temp.path / "served") {
    fs::create_directories(temp.path / "served/pk");
    testing_support::make_archive(temp.path / "served/pk/2.zip", {{"main.lua", "new"}});
    // The digest is taken from the finished archive, so the archive must be written first and not
    // touched afterwards.
    md5 = *host::md5_file(temp.path / "served/pk/2.zip");
    service.start();
  }
  // The tests declare this object before their TaskState, so the state is gone by the time the
  // service stops.
  ~Served() { service.stop(); }
  host::LoopbackPackageService service;
  std::string md5;
};

TEST(UpdateTask, TheDefaultBindingHidesTheLoadingIconOnlyForAStartupUpdate) {
  for (const bool startup : {false, true}) {
    SCOPED_TRACE(startup);
    TempRoot temp;
    Served served(temp);
    TaskState s(temp);
    s.start(served.service.file_url("pk/2.zip"), served.md5, startup);
    // Read before any frame has been run by the test, so the binding must already be filled when
    // `start` comes back.
    EXPECT_EQ(s.t.eval("tostring(task.request.progress_bind.bind.loading_icon_show)"),
              startup ? "false" : "true");
    EXPECT_EQ(s.t.eval("tostring(task.request.progress_bind.bind.show)"), "true");
    s.frames_until([&] { return s.returned(); });
    EXPECT_EQ(s.t.eval("task.status"), "success");
    // Errors logged during a run that ended in success still fail the test, each with its own
    // text.
    for (const auto& line : s.t.lines(host::Level::error)) ADD_FAILURE() << line;
    EXPECT_EQ(s.t.eval("tostring(task.request.progress_bind.bind.show)"), "false");
  }
}

TEST(UpdateTask, ACancelWhileTheLastPackageIsInstalledEndsInSuccess) {
  TempRoot temp;
  Served served(temp);
  TaskState s(temp);
  // Set before `start`, so the unpacking cannot end without it. The list has one row, which makes
  // this unpacking the last install.
  s.jobs->on_unzipped = [&] { s.t.run("task:cancel()"); };
  s.start(served.service.file_url("pk/2.zip"), served.md5);
  s.frames_until([&] { return s.returned(); });
  EXPECT_TRUE(s.returned());
  EXPECT_EQ(s.t.eval("task.status"), "success");
  s.t.run("co.async(function() settled = tostring(task.finish_promise:co_error()) end)");
  s.t.driver->frame(16);
  EXPECT_EQ(s.t.eval("settled"), "nil") << "as the cancel settled it";
  // The row's path `Res/maps` and name `pk` make the folder below the update root. The new file
  // being there shows that the late cancel did not undo the install.
  EXPECT_EQ(testing_support::read_file(temp.path / "Update/entrance.vorn.example/Res/maps/pk/main.lua"), "new");
}

TEST(UpdateTask, AbortAndCancelEndTheTransfersUnderWay) {
  for (const char* stop : {"abort", "cancel"}) {
    SCOPED_TRACE(stop);
    TempRoot temp;
    testing_support::LoopbackServer server;
    server.routes().Get("/hang.zip", [&](const httplib::Request&, httplib::Response& res) {
      server.hold(std::chrono::seconds(30));  // never answers while the test runs
      res.set_content("late", "application/zip");
    });
    server.start();
    {
      // The inner scope destroys the state, and its HTTP client with it, before the server is
      // stopped below.
      TaskState s(temp);
      s.start(server.url("/hang.zip"), std::string(32, '0'));
      s.frames_until([&] { return s.t.stand_ins.http.active() > 0; }, 1000);
      // Without a transfer under way the remaining checks would prove nothing, so the test ends
      // here.
      ASSERT_EQ(s.t.stand_ins.http.active(), 1u);
      s.frames_until([] { return false; }, 20);  // the transfer hangs
      EXPECT_FALSE(s.returned());
      s.t.run(std::string("task:") + stop + "()");
      // No frame runs between the call and this check: the transfer must be dropped inside `abort`
      // or `cancel` itself.
      EXPECT_EQ(s.t.stand_ins.http.active(), 0u) << "the transfer is cancelled at once";
      // The limit is far above the 4 frames allowed below, so a late return can be told from none
      // at all.
      const int frames = s.frames_until([&] { return s.returned(); }, 100);
      EXPECT_TRUE(s.returned());
      EXPECT_LE(frames, 4) << "run returns a frame or two after";
      EXPECT_EQ(s.t.eval("task.status"), std::string(stop) == "abort" ? "aborted" : "cancelled");
    }
    server.stop();
  }
}

// Rows of the package service whose numbers cannot be counts are refused
// and logged; the others are kept in order.
TEST(UpdateTask, ServiceRowsWithNumbersThatAreNoCountsAreRefused) {
  TempRoot temp;
  testing_support::LoopbackServer server;
  server.routes().Post("/api/map/update-info", [](const httplib::Request&, httplib::Response& res) {
    // Two header lines, then one JSON object a line. Each bad row has a single bad number: 1e400
    // is beyond the range of a double, 1e300 fits a double but no 64-bit integer, 0.5 has a
    // fraction and -3 is negative.
    res.set_content("v1\r\nb\r\n"
                    "{\"name\": \"nan\", \"version\": 1e400, \"size\": 1}\r\n"
                    "{\"name\": \"huge\", \"version\": 1e300, \"size\": 1}\r\n"
                    "{\"name\": \"part\", \"version\": 2, \"size\": 0.5}\r\n"
                    "{\"name\": \"minus\", \"version\": 2, \"size\": -3}\r\n"
                    "{\"name\": \"good\", \"version\": 2, \"size\": 10}\r\n",
                    "text/plain");
  });
  server.start();
  {
    TaskState s(temp);
    // The base ends in a slash; with `update-info` added it meets the route above.
    s.t.run("manager = require 'update.core.download_manager'\n"
            "manager.last_http_base = '" + server.url("/api/map/") + "'\n"
            "co.async(function() rows = manager:update_version_info({update_list = {'good'}}) end)");
    s.frames_until([&] { return s.t.eval("rows ~= nil") == "true"; });
    // Row count and first name in one string: "1good" means one row was left and it is the sound
    // one.
    EXPECT_EQ(s.t.eval("#rows .. rows[1].name"), "1good");
    const auto errors = s.t.lines(host::Level::error);
    for (const char* refused : {"[nan] refused: its version", "[huge] refused: its version",
                                "[part] refused: its size", "[minus] refused: its size"}) {
      // Exactly one error for each row, naming the field that is wrong, so a row refused for the
      // wrong reason fails too.
      EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                              [&](const std::string& line) { return line.find(refused) != std::string::npos; }),
                1)
          << refused;
    }
  }
  server.stop();
}

}  // namespace
