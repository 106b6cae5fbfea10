// Recording stand-ins for the host's developer tools: tests read what the
// console and the test hooks asked for.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/dev_tools.hpp"

namespace host {

// Calls that deliver something are stored in public fields, and queries answer from public fields
// a test can set beforehand. The lists and the capture count only grow here, so a test that reuses
// an object must reset them itself.
class RecordingSwitches final : public DevSwitches {
 public:
  void apply(DevSwitch which, const std::vector<double>& values) override {
    applied.emplace_back(which, values);
  }
  std::vector<std::pair<DevSwitch, std::vector<double>>> applied;
};

class FixedFrameStats final : public FrameStats {
 public:
  double frame_rate() const override { return fps; }
  double ping() const override { return ping_ms; }
  std::int64_t draw_calls() const override { return calls; }
  // A test overwrites these fields to choose the next answers; nothing here measures frames.
  double fps = 60;
  double ping_ms = 0;
  std::int64_t calls = 0;
};

class RecordingTestReports final : public TestReports {
 public:
  struct Report {
    std::string test_id, log_url, map, launch_time;
  };
  void report(std::string_view test_id, std::string_view log_url, std::string_view map,
              std::string_view launch_time) override {
    // The views are copied into owned strings because the record outlives the call.
    reports.push_back({std::string(test_id), std::string(log_url), std::string(map),
                       std::string(launch_time)});
  }
  void profile_detail(std::string_view description, bool flag) override {
    // Constructing in place matters: a string_view becomes a string only through an explicit
    // conversion, which push_back with a braced pair would reject.
    details.emplace_back(description, flag);
  }
  void capture() override { ++captures; }
  bool offers_profile_report() const override { return profile_reports_offered; }
  void send_profile_report(std::string_view name) override { profile_reports.emplace_back(name); }
  std::vector<std::string> test_tables() override { return tables; }
  std::vector<Report> reports;
  std::vector<std::string> tables;  // what the test hook returns
  std::vector<std::pair<std::string, bool>> details;
  int captures = 0;
  // Only the answer to offers_profile_report; send_profile_report records the name even when this
  // is false.
  bool profile_reports_offered = true;
  std::vector<std::string> profile_reports;
};

// The debugger stand-in: records where it was told to listen; tests see it
// listening there.
class StandInDebugger final : public RemoteDebugger {
 public:
  void listen(std::string_view at, int on_port) override {
    address = std::string(at);
    port = on_port;
  }
  void wait_for_attach() override { waited = true; }
  void start() override { started = true; }
  // Port 0 doubles as "not listening", so listen with port 0 leaves this false even though the
  // address is stored; start and wait_for_attach do not affect it.
  bool listening() const { return port != 0; }
  std::string address;
  int port = 0;
  bool waited = false;
  bool started = false;
};

}  // namespace host
