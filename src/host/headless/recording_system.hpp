// Stand-ins for the system browser and the program starter: they keep what
// they were asked, and the starter can be told to fail.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/system_shell.hpp"

namespace host {

class RecordingBrowser final : public Browser {
 public:
  void open_url(std::string_view url) override { opened.emplace_back(url); }
  std::vector<std::string> opened;
};

class RecordingPrograms final : public Programs {
 public:
  struct Start {
    std::string path;
    std::string command_line;
  };

  std::string app_folder() const override { return folder; }
  std::string command_line() const override { return own_command_line; }
  bool start(const std::string& path, const std::string& line) override {
    starts.push_back({path, line});
    return !starting_fails;
  }

  std::string folder = "/opt/client/";
  std::string own_command_line = "client";
  bool starting_fails = false;
  std::vector<Start> starts;  // every start asked for, the failed ones too
};

}  // namespace host
