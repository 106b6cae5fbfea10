// The client logs' host side in a headless process: the log service's
// address as set, the newest logs copied into "logs_temp", the expiry run
// at once on the file root (ages on the given clock), a clipboard that
// keeps what was copied, and the host's version number as set.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/clock.hpp"
#include "host/log_host.hpp"
#include "host/pump.hpp"

namespace host {

class HeadlessLogs final : public LogHost {
 public:
  explicit HeadlessLogs(Pump& pump) : pump_(pump) {}

  // The file root and the clock the logs are judged by.
  void use(std::filesystem::path root, const Clock& clock) {
    root_ = std::move(root);
    clock_ = &clock;
  }

  std::string service_host() const override { return service; }
  std::string default_environment() const override { return environment; }
  void pack_latest(int count, std::function<void(bool ok)> done) override;
  void expire(long long max_age_seconds) override;

  std::string service = "127.0.0.1:9";
  std::string environment = "default";
  bool packing_fails = false;  // the host cannot gather the newest logs
  std::vector<int> packs;      // the counts asked for
  std::vector<long long> expiries;  // the ages asked for

 private:
  Pump& pump_;
  std::filesystem::path root_;
  const Clock* clock_ = nullptr;
};

class MemoryClipboard final : public Clipboard {
 public:
  void copy(std::string text) override { copies.push_back(std::move(text)); }
  std::vector<std::string> copies;
};

}  // namespace host
