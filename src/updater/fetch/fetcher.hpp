// Fetching package files into the update cache: each file is tried over its
// candidate addresses in at most five passes, with a pause after a pass in
// which every address failed. An attempt is a fresh request of the host's
// HTTP client whose body goes to a new temporary file beside the cache
// file and replaces it only when the transfer ended; its MD5 is computed as
// the bytes arrive and compared with the expected digest (without regard to
// letter case), and a file that does not match is removed. Connect and
// stall time-outs fail an attempt like any other failure. All transfers of
// one client share its multi handle, so many fetches run at once without a
// thread each; the callbacks run from the client's poll.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/http_client.hpp"

namespace updater {

struct FetchSettings {
  int passes = 5;
  std::chrono::milliseconds pause{500};
  long connect_timeout_ms = 10000;
  long stall_timeout_ms = 15000;
};

// Calls `fn` once after `delay` (on the same loop as the client's poll).
using Delay = std::function<void(std::chrono::milliseconds delay, std::function<void()> fn)>;

struct FetchJob {
  std::vector<std::string> candidates;
  std::string file;  // absolute path of the cache file
  std::string md5;   // expected digest; empty never matches
  // Bytes received by an attempt since its previous report (never below 0).
  std::function<void(std::int64_t bytes)> on_bytes;
  std::function<void(const std::string& candidate)> on_attempt;
  // A failed attempt, with the error text it ended with.
  std::function<void(const std::string& candidate, const std::string& error)> on_failure;
  // A report lower than the attempt's previous one: (previous, now).
  std::function<void(std::int64_t previous, std::int64_t now)> on_backwards;
};

struct FetchResult {
  bool ok = false;
  std::string file;   // the cache file, when ok
  std::string error;  // the last attempt's error, when not
  int attempts = 0;
};

class Fetcher {
 public:
  using Id = std::uint64_t;
  using Done = std::function<void(FetchResult)>;

  Fetcher(host::HttpClient& http, Delay delay, FetchSettings settings = {});
  // Stops every fetch without calling back.
  ~Fetcher();
  Fetcher(const Fetcher&) = delete;
  Fetcher& operator=(const Fetcher&) = delete;

  // Starts fetching; `done` runs once, from the client's poll or a delay.
  Id fetch(FetchJob job, Done done);
  // Stops a fetch; its callbacks are not called after this.
  void cancel(Id id);
  std::size_t active() const { return fetches_.size(); }

  // "check md5 failed. url[...]" and the transfer failure's text.
  static std::string md5_error(const std::string& candidate);
  static std::string transfer_error(const std::string& candidate, const std::string& file, int code, int status);

 private:
  struct Fetch;
  void attempt(Id id);
  void attempt_ended(Id id, const host::HttpResponse& response);
  void finish(Id id, FetchResult result);

  host::HttpClient& http_;
  Delay delay_;
  FetchSettings settings_;
  Id next_id_ = 1;
  std::map<Id, std::unique_ptr<Fetch>> fetches_;
  std::shared_ptr<bool> alive_;
};

}  // namespace updater
