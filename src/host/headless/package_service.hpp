// A package service on 127.0.0.1, for tests and local runs: it answers the
// update queries ("update-info", "version-update-info" under /api/map/) from
// a catalogue of packages and patches, and serves their files from one
// folder under /files/. Faults can be switched on per path: a status code,
// a body cut off after some bytes, a wrong byte, a stall. Everything is
// bounded: stalls end at their limit or when the service stops, and only
// files below the folder are served.
//
// Archives are named after their version ("<name>/<version>.zip") and
// patches "<name>/<from>-<to>.patch", as the client's cache expects.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace host {

// One package of the catalogue: one row of the update-info answer.
struct ServedPackage {
  std::string name;
  std::int64_t version = 1;
  std::string archive;  // below the folder
  std::string suffix = "client";
  std::string path = "Res/maps";
  int packet_type = 0;
  bool is_server = false;
};

// A patch from one version of a package to another.
struct ServedPatch {
  std::string name;
  std::int64_t from = 0;
  std::int64_t to = 0;
  std::string file;  // below the folder
  std::string suffix = "client";
};

// What goes wrong with the next requests of one path.
struct ServiceFault {
  static constexpr int kAlways = -1;
  static constexpr std::chrono::milliseconds kLongestStall{10000};

  int status = 0;                     // answer with this status and no body; 0 for none
  std::int64_t close_after = -1;      // close the connection after this many body bytes
  bool wrong_bytes = false;           // the body's first byte is changed
  std::chrono::milliseconds stall{};  // wait this long (at most kLongestStall) before the body
  int times = 1;                      // requests it applies to, or kAlways
};

// One request the service received.
struct ServiceRequest {
  std::string method;
  std::string path;
  std::string body;
};

class LoopbackPackageService {
 public:
  explicit LoopbackPackageService(std::filesystem::path folder);
  ~LoopbackPackageService();
  LoopbackPackageService(const LoopbackPackageService&) = delete;
  LoopbackPackageService& operator=(const LoopbackPackageService&) = delete;

  // Binds a free port on 127.0.0.1 and serves on a thread of its own.
  void start();
  // Ends the stalls, stops serving and waits for the thread.
  void stop();

  int port() const { return port_; }
  // The base address of the queries: "http://127.0.0.1:<port>/api/map/".
  std::string base() const;
  // The address of a file below the folder.
  std::string file_url(std::string_view relative) const;

  void add_package(ServedPackage package);
  void add_patch(ServedPatch patch);
  // Adds what the folder holds under those names: for each sub-folder, its
  // archive of the highest version ("<version>.zip" or ".7z") as the
  // package (a client package installed under "Res/maps"), and each
  // "<from>-<to>.patch" as a patch. Other names are left out. Gives the
  // number of packages added.
  int add_folder();
  // For a path such as "/api/map/update-info" or "/files/appui/3.zip";
  // replaces the path's fault.
  void set_fault(std::string path, ServiceFault fault);
  std::vector<ServiceRequest> requests() const;

 private:
  struct Reply;
  void route();
  Reply update_info(const std::map<std::string, std::string>& form) const;
  Reply version_update_info(const std::string& body) const;
  Reply file(const std::string& relative) const;
  ServiceFault take_fault(const std::string& path);
  bool stall(std::chrono::milliseconds limit);

  std::filesystem::path folder_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = -1;

  mutable std::mutex mutex_;  // guards everything below
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::vector<ServedPackage> packages_;
  std::vector<ServedPatch> patches_;
  std::map<std::string, ServiceFault> faults_;
  std::vector<ServiceRequest> requests_;
};

}  // namespace host
