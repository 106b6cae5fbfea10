// A loopback package service for a started launcher's tests: a package
// per name, each a zip of "main.lua" (the name, or the text given), and
// the launch options that point the updater service at it.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "archive_maker.hpp"
#include "host/headless/package_service.hpp"
#include "launch_flow.hpp"

namespace testing_support {

// A package service with a package per name, each a zip of one file
// "main.lua" holding the name.
struct Served {
  Served(const TempRoot& root, const std::vector<std::string>& names,
         const std::map<std::string, std::string>& mains = {})
      : service(root.path / "served") {
    for (const auto& name : names) {
      std::filesystem::create_directories(root.path / "served" / name);
      const auto main = mains.find(name);
      make_archive(root.path / "served" / name / "1.zip", {{"main.lua", main == mains.end() ? name : main->second}});
    }
    service.add_folder();
    service.start();
  }
  ~Served() { service.stop(); }

  // The launch with the updater service's address answered.
  LaunchOptions options(LaunchOptions o = {}) {
    o.real_update = true;
    const int port = service.port();
    auto before = o.prepare;
    o.prepare = [port, before](TestState& t) {
      t.stand_ins.requests.answer("updater", "http_address",
                                  {std::int64_t{0}, std::string("127.0.0.1"), std::int64_t{port}});
      if (before) before(t);
    };
    return o;
  }

  int requests(std::string_view path) const {
    int n = 0;
    for (const auto& r : service.requests()) n += r.path == path;
    return n;
  }

  host::LoopbackPackageService service;
};

}  // namespace testing_support
