#include "updater/fetch/fetcher.hpp"

#include <filesystem>
#include <system_error>
#include <utility>

#include "updater/service/package_rows.hpp"

namespace updater {

namespace fs = std::filesystem;

struct Fetcher::Fetch {
  FetchJob job;
  Done done;
  int pass = 0;
  std::size_t candidate = 0;
  int attempts = 0;
  std::int64_t reported = 0;  // of the attempt in flight
  host::HttpClient::RequestId request = 0;
  std::string last_error;
};

Fetcher::Fetcher(host::HttpClient& http, Delay delay, FetchSettings settings)
    : http_(http), delay_(std::move(delay)), settings_(settings), alive_(std::make_shared<bool>(true)) {}

Fetcher::~Fetcher() {
  *alive_ = false;
  for (auto& [id, fetch] : fetches_) {
    if (fetch->request != 0) http_.cancel(fetch->request);
  }
}

std::string Fetcher::md5_error(const std::string& candidate) { return "check md5 failed. url[" + candidate + "]"; }

std::string Fetcher::transfer_error(const std::string& candidate, const std::string& file, int code, int status) {
  return "download zip[" + candidate + "] to path[" + file + "] failed, code[" + std::to_string(code) + "], status[" +
         std::to_string(status) + "]";
}

Fetcher::Id Fetcher::fetch(FetchJob job, Done done) {
  const Id id = next_id_++;
  auto fetch = std::make_unique<Fetch>();
  fetch->job = std::move(job);
  fetch->done = std::move(done);
  std::error_code ec;
  fs::create_directories(fs::path(fetch->job.file).parent_path(), ec);
  const bool nothing_to_try = fetch->job.candidates.empty();
  fetches_.emplace(id, std::move(fetch));
  if (nothing_to_try) {
    // Still answered later, never from inside this call.
    std::weak_ptr<bool> alive = alive_;
    delay_(std::chrono::milliseconds(0), [this, alive, id] {
      if (alive.expired() || !*alive.lock()) return;
      finish(id, FetchResult{false, {}, "no address to fetch from", 0});
    });
    return id;
  }
  attempt(id);
  return id;
}

void Fetcher::cancel(Id id) {
  const auto it = fetches_.find(id);
  if (it == fetches_.end()) return;
  if (it->second->request != 0) http_.cancel(it->second->request);
  fetches_.erase(it);
}

void Fetcher::attempt(Id id) {
  Fetch& f = *fetches_.at(id);
  const std::string& candidate = f.job.candidates[f.candidate];
  ++f.attempts;
  f.reported = 0;
  if (f.job.on_attempt) f.job.on_attempt(candidate);
  // A file a failed attempt left never counts for this one.
  std::error_code ec;
  fs::remove(f.job.file, ec);

  host::HttpRequest request;
  request.url = candidate;
  request.output_file = f.job.file;
  request.digest = true;
  request.connect_timeout_ms = settings_.connect_timeout_ms;
  request.stall_timeout_ms = settings_.stall_timeout_ms;
  request.on_progress = [this, id](std::int64_t, std::int64_t received) {
    const auto it = fetches_.find(id);
    if (it == fetches_.end()) return;
    Fetch& fetch = *it->second;
    if (received < fetch.reported) {
      if (fetch.job.on_backwards) fetch.job.on_backwards(fetch.reported, received);
      return;
    }
    const std::int64_t delta = received - fetch.reported;
    fetch.reported = received;
    if (delta > 0 && fetch.job.on_bytes) fetch.job.on_bytes(delta);
  };
  f.request = http_.request(std::move(request), [this, id](host::HttpResponse response) {
    attempt_ended(id, response);
  });
}

void Fetcher::attempt_ended(Id id, const host::HttpResponse& response) {
  const auto it = fetches_.find(id);
  if (it == fetches_.end()) return;
  Fetch& f = *it->second;
  f.request = 0;
  const std::string candidate = f.job.candidates[f.candidate];
  if (response.ok()) {
    if (same_digest(response.md5, f.job.md5)) {
      finish(id, FetchResult{true, f.job.file, {}, f.attempts});
      return;
    }
    std::error_code ec;
    fs::remove(f.job.file, ec);
    f.last_error = md5_error(candidate);
  } else {
    f.last_error = transfer_error(candidate, f.job.file, response.code, response.status);
  }
  if (f.job.on_failure) f.job.on_failure(candidate, f.last_error);
  if (fetches_.find(id) == fetches_.end()) return;  // cancelled by the callback

  if (++f.candidate < f.job.candidates.size()) {
    attempt(id);
    return;
  }
  f.candidate = 0;
  ++f.pass;
  std::weak_ptr<bool> alive = alive_;
  delay_(settings_.pause, [this, alive, id] {
    if (alive.expired() || !*alive.lock()) return;
    const auto again = fetches_.find(id);
    if (again == fetches_.end()) return;
    if (again->second->pass >= settings_.passes) {
      finish(id, FetchResult{false, {}, again->second->last_error, again->second->attempts});
      return;
    }
    attempt(id);
  });
}

void Fetcher::finish(Id id, FetchResult result) {
  const auto it = fetches_.find(id);
  if (it == fetches_.end()) return;
  Done done = std::move(it->second->done);
  fetches_.erase(it);
  if (done) done(std::move(result));
}

}  // namespace updater
