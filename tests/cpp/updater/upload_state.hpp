// A started-up state on a fresh file root with the background file jobs,
// a loopback HTTP server for the services it talks to, and helpers to run
// the frame loop until the background work has answered.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "host/archive/background_file_jobs.hpp"
#include "loopback_server.hpp"
#include "pump_until.hpp"
#include "temp_root.hpp"
#include "test_state.hpp"

namespace testing_support {

inline Setup upload_setup(const std::filesystem::path& root,
                          std::unique_ptr<host::BackgroundFileJobs>& jobs, Setup setup) {
  setup.root = root;
  setup.services = [&jobs, root](host::Services& services) {
    jobs = std::make_unique<host::BackgroundFileJobs>(root, services.pump);
    services.file_jobs = jobs.get();
  };
  return setup;
}

struct UploadState {
  explicit UploadState(Setup setup = {})
      : t(upload_setup(temp.path, jobs, std::move(setup))) {
    t.start_up();
  }
  // The jobs answer through the stand-ins' pump: they go first.
  ~UploadState() { jobs.reset(); }

  // Frames until `done` holds (the server and the jobs work on threads).
  bool frames_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      t.driver->frame(16);
    }
    return true;
  }

  std::filesystem::path file(std::string_view relative) const { return temp.path / relative; }

  // Sets a file's last change `seconds` before the virtual clock's now.
  void age(std::string_view relative, long long seconds) {
    const auto now = std::chrono::sys_time<std::chrono::milliseconds>(
        std::chrono::milliseconds(t.clock.system_ms()));
    std::filesystem::last_write_time(
        file(relative), std::chrono::file_clock::from_sys(now - std::chrono::seconds(seconds)));
  }

  TempRoot temp;
  LoopbackServer server;  // before the stand-ins' HTTP client
  std::unique_ptr<host::BackgroundFileJobs> jobs;
  TestState t;
};

}  // namespace testing_support
