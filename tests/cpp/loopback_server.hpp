// An HTTP server on 127.0.0.1 at a free port, serving on a thread of its
// own for one test. Add routes through `routes()`, then `start()`; `url`
// gives the address of a path. A handler that must stall waits in `hold`,
// which the test (or the server's stop) ends with `release`. Declare the
// HTTP client after the server, so its connections close first.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace testing_support {

class LoopbackServer {
 public:
  LoopbackServer() {
    server_.set_keep_alive_timeout(1);
    server_.set_read_timeout(2);
    server_.set_write_timeout(2);
  }
  ~LoopbackServer() { stop(); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& routes() { return server_; }

  // Binds a free port and serves; returns once the server runs.
  void start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the loopback server cannot bind a port");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_.is_running()) {
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the loopback server did not start");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Ends the held handlers, stops serving and waits for the server thread.
  void stop() {
    release();
    if (!thread_.joinable()) return;
    server_.stop();
    thread_.join();
  }

  int port() const { return port_; }
  std::string url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }

  // Waits until `release` or the limit; true when released.
  bool hold(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return released_cv_.wait_for(lock, limit, [this] { return released_; });
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    released_cv_.notify_all();
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
  std::mutex mutex_;
  std::condition_variable released_cv_;
  bool released_ = false;
};

// Stops the server when it goes out of scope. Declared after the locals a
// route reads, it ends the server's use of them before they go, even when
// the test ends early.
class StopOnExit {
 public:
  explicit StopOnExit(LoopbackServer& server) : server_(server) {}
  ~StopOnExit() { server_.stop(); }
  StopOnExit(const StopOnExit&) = delete;
  StopOnExit& operator=(const StopOnExit&) = delete;

 private:
  LoopbackServer& server_;
};

}  // namespace testing_support
