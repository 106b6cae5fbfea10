#include "host/http/curl_http_client.hpp"

#include <curl/curl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "host/http/stream_digests.hpp"

namespace host {

namespace {

constexpr long kMaxRedirects = 5;
// Bytes libcurl reads from a connection at a time: large bodies reach the
// file and the digest in few pieces.
constexpr long kReceiveBuffer = 256 * 1024;
// How long the transfer thread waits for its connections when transfers are
// under way (their stall limits are checked this often) and when none is.
constexpr int kBusyWaitMs = 20;
constexpr int kIdleWaitMs = 1000;

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool is_2xx(long status) { return status >= 200 && status < 300; }

bool breaks_line(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

std::string errno_text(int error) { return std::strerror(error); }

// A name beside the target that no other transfer of this process uses.
std::string temp_path_for(const std::string& target) {
  static std::atomic<unsigned long long> next{0};
  return target + "." + std::to_string(::getpid()) + "-" + std::to_string(next++) + ".part";
}

}  // namespace

// One request. The frame loop's side makes it, hands it to the transfer
// thread and, once the thread has given it back (it ended, or `cancel` took
// it out), reads what the thread wrote. While the thread holds it, the
// frame loop reads only the byte counts.
struct CurlHttpClient::Transfer {
  RequestId id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  curl_mime* mime = nullptr;
  std::string post_fields;
  Completion done;
  std::function<void(std::int64_t, std::int64_t)> on_progress;
  std::int64_t reported = 0;                // frame loop only
  std::optional<HttpResponse> early;        // a request refused before any transfer
  std::string target;                       // file output only
  std::string temp;                         // the temporary file while it exists

  // Written by the transfer thread while it holds the transfer.
  bool added = false;  // on the thread's multi handle
  std::string body;
  std::FILE* out = nullptr;
  int write_errno = 0;
  StreamDigests* digests = nullptr;  // with a digest asked for
  std::shared_ptr<StreamDigests::Stream> digest;
  long stall_ms = 0;
  std::chrono::steady_clock::time_point last_activity{};
  bool stalled = false;
  bool announced_read = false;
  char error[CURL_ERROR_SIZE] = {};
  // Read by the frame loop at any time.
  std::atomic<std::int64_t> received{0};
  std::atomic<std::int64_t> announced{0};

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() { stop(); }

  void fail_early(int code, std::string text) {
    early = HttpResponse{};
    early->code = code;
    early->error = std::move(text);
  }

  // Frees the handle and removes the temporary file; the callbacks stay.
  // Only once the transfer thread has given the transfer back.
  void stop() {
    if (easy) curl_easy_cleanup(easy);
    easy = nullptr;
    if (mime) curl_mime_free(mime);
    mime = nullptr;
    if (headers) curl_slist_free_all(headers);
    headers = nullptr;
    if (out) std::fclose(out);
    out = nullptr;
    if (!temp.empty()) std::remove(temp.c_str());
    temp.clear();
  }

  // Closes the temporary file and moves it onto the target; an error text
  // when that failed.
  std::optional<std::string> commit_file() {
    const bool closed = std::fclose(out) == 0;
    const int close_errno = errno;
    out = nullptr;
    if (!closed) return "cannot write " + target + ": " + errno_text(close_errno);
    if (std::rename(temp.c_str(), target.c_str()) != 0)
      return "cannot move the download onto " + target + ": " + errno_text(errno);
    temp.clear();
    return std::nullopt;
  }
};

// The thread that moves every transfer of one client on: it alone touches
// the multi handle and the transfers it holds, waits on their connections
// and writes their bodies, and hands the ended ones back by id.
class CurlHttpClient::Mover {
 public:
  Mover() : multi_(curl_multi_init()), thread_([this] { loop(); }) {}
  ~Mover() { stop(); }
  Mover(const Mover&) = delete;
  Mover& operator=(const Mover&) = delete;

  // Ends the thread; the transfers it held leave the multi handle.
  void stop() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    thread_.join();
    for (Transfer* t : live_) detach(*t);
    live_.clear();
    curl_multi_cleanup(multi_);
    multi_ = nullptr;
  }

  void add(Transfer& t) {
    {
      std::lock_guard lock(mutex_);
      to_add_.push_back(&t);
    }
    curl_multi_wakeup(multi_);
  }

  // Takes a transfer back: once this returns, the thread no longer touches it.
  void take_back(Transfer& t) {
    std::unique_lock lock(mutex_);
    to_take_back_.push_back(&t);
    const std::uint64_t ticket = ++asked_;
    curl_multi_wakeup(multi_);
    handled_cv_.wait(lock, [&] { return handled_ >= ticket || stopped_; });
  }

  // The transfers that ended since the last call, with their codes, in the
  // order they ended.
  void take_ended(std::deque<std::pair<RequestId, int>>& into) {
    std::lock_guard lock(mutex_);
    for (const auto& ended : ended_) into.push_back(ended);
    ended_.clear();
  }

 private:
  void detach(Transfer& t) {
    if (!t.added) return;
    curl_multi_remove_handle(multi_, t.easy);
    t.added = false;
  }

  void end(Transfer& t, int code, std::vector<std::pair<RequestId, int>>& ended) {
    detach(t);
    live_.erase(std::find(live_.begin(), live_.end(), &t));
    ended.emplace_back(t.id, code);
  }

  void loop() {
    std::vector<std::pair<RequestId, int>> ended;
    std::unique_lock lock(mutex_);
    for (;;) {
      if (stopping_) break;
      for (Transfer* t : to_add_) {
        if (curl_multi_add_handle(multi_, t->easy) == CURLM_OK) {
          t->added = true;
          live_.push_back(t);
        } else {
          ended_.emplace_back(t->id, CURLE_FAILED_INIT);
        }
      }
      to_add_.clear();
      for (Transfer* t : to_take_back_) {
        if (t->added) {
          detach(*t);
          live_.erase(std::find(live_.begin(), live_.end(), t));
        }
      }
      to_take_back_.clear();
      handled_ = asked_;
      handled_cv_.notify_all();
      lock.unlock();

      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        char* data = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &data);
        end(*reinterpret_cast<Transfer*>(data), message->data.result, ended);
      }
      // A transfer that has heard nothing for its stall limit ends as a
      // time-out; libcurl's low-speed limit counts whole seconds only.
      const auto now = std::chrono::steady_clock::now();
      for (std::size_t i = 0; i < live_.size();) {
        Transfer& t = *live_[i];
        if (t.stall_ms > 0 && now - t.last_activity > std::chrono::milliseconds(t.stall_ms)) {
          t.stalled = true;
          end(t, CURLE_OPERATION_TIMEDOUT, ended);
        } else {
          ++i;
        }
      }
      if (!ended.empty()) {
        std::lock_guard hand_over(mutex_);
        ended_.insert(ended_.end(), ended.begin(), ended.end());
        ended.clear();
      }
      curl_multi_poll(multi_, nullptr, 0, live_.empty() ? kIdleWaitMs : kBusyWaitMs, nullptr);
      lock.lock();
    }
    stopped_ = true;
    handled_cv_.notify_all();
  }

  CURLM* multi_;
  std::vector<Transfer*> live_;  // the thread's own
  std::mutex mutex_;             // guards what follows
  std::condition_variable handled_cv_;
  std::vector<Transfer*> to_add_;
  std::vector<Transfer*> to_take_back_;
  std::vector<std::pair<RequestId, int>> ended_;
  std::uint64_t asked_ = 0;
  std::uint64_t handled_ = 0;
  bool stopping_ = false;
  bool stopped_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

namespace {

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<CurlHttpClient::Transfer*>(user);
  const std::size_t length = size * count;
  if (!t.announced_read) {
    curl_off_t total = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    t.announced.store(total > 0 ? total : 0, std::memory_order_relaxed);
    t.announced_read = true;
  }
  if (t.out) {
    errno = 0;
    if (std::fwrite(data, 1, length, t.out) != length) {
      t.write_errno = errno != 0 ? errno : EIO;
      return 0;  // the transfer ends with a write error
    }
  } else {
    t.body.append(data, length);
  }
  if (t.digest) t.digests->add(t.digest, std::string_view(data, length));
  t.received.fetch_add(static_cast<std::int64_t>(length), std::memory_order_release);
  if (t.stall_ms > 0) t.last_activity = std::chrono::steady_clock::now();
  return length;
}

// Sets the request's body and headers up on the easy handle; false (with
// the refusal recorded) when the request cannot be sent.
bool prepare(CurlHttpClient::Transfer& t, HttpRequest& request) {
  CURL* easy = t.easy;
  const bool post = request.method == HttpMethod::post;
  if (!post && !std::holds_alternative<std::monostate>(request.body)) {
    t.fail_early(CURLE_BAD_FUNCTION_ARGUMENT, "a GET request carries no body");
    return false;
  }
  bool has_content_type = false;
  for (const auto& [name, value] : request.headers) {
    // The name alone is named: a value may be a secret.
    if (name.empty() || name.find(':') != std::string::npos || breaks_line(name) || breaks_line(value)) {
      t.fail_early(CURLE_BAD_FUNCTION_ARGUMENT, "malformed request header \"" + name + "\"");
      return false;
    }
    has_content_type = has_content_type || strcasecmp(name.c_str(), "content-type") == 0;
    t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
  }
  if (post) {
    // No waiting for "100 Continue" before a body.
    t.headers = curl_slist_append(t.headers, "Expect:");
    if (auto* form = std::get_if<HttpForm>(&request.body)) {
      for (const auto& [name, value] : form->fields) {
        char* n = curl_easy_escape(easy, name.data(), static_cast<int>(name.size()));
        char* v = curl_easy_escape(easy, value.data(), static_cast<int>(value.size()));
        if (!t.post_fields.empty()) t.post_fields += '&';
        t.post_fields += std::string(n) + "=" + v;
        curl_free(n);
        curl_free(v);
      }
    } else if (auto* json = std::get_if<HttpJson>(&request.body)) {
      t.post_fields = std::move(json->text);
      if (!has_content_type) t.headers = curl_slist_append(t.headers, "Content-Type: application/json");
    }
    if (auto* multipart = std::get_if<HttpMultipart>(&request.body)) {
      t.mime = curl_mime_init(easy);
      for (const HttpPart& part : multipart->parts) {
        curl_mimepart* p = curl_mime_addpart(t.mime);
        curl_mime_name(p, part.name.c_str());
        if (!part.file.empty()) {
          if (curl_mime_filedata(p, part.file.c_str()) != CURLE_OK) {
            t.fail_early(CURLE_READ_ERROR, "cannot read " + part.file);
            return false;
          }
        } else {
          curl_mime_data(p, part.content.data(), part.content.size());
        }
        if (!part.filename.empty()) curl_mime_filename(p, part.filename.c_str());
        if (!part.content_type.empty()) curl_mime_type(p, part.content_type.c_str());
      }
      curl_easy_setopt(easy, CURLOPT_MIMEPOST, t.mime);
    } else {
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.post_fields.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.post_fields.c_str());
    }
  }
  if (t.headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);

  if (!request.output_file.empty()) {
    t.target = std::move(request.output_file);
    const std::string temp = temp_path_for(t.target);
    t.out = std::fopen(temp.c_str(), "wbxe");
    if (!t.out) {
      t.fail_early(CURLE_WRITE_ERROR, "cannot write " + t.target + ": " + errno_text(errno));
      return false;
    }
    t.temp = temp;
  }
  return true;
}

}  // namespace

CurlHttpClient::CurlHttpClient() : digests_(std::make_unique<StreamDigests>()) {
  init_curl_once();
  mover_ = std::make_unique<Mover>();
}

CurlHttpClient::~CurlHttpClient() {
  mover_->stop();  // gives every transfer back
  transfers_.clear();
  retired_.clear();
}

HttpClient::RequestId CurlHttpClient::request(HttpRequest request, Completion done) {
  auto transfer = std::make_unique<Transfer>();
  Transfer& t = *transfer;
  t.id = next_id_++;
  t.done = std::move(done);
  t.on_progress = std::move(request.on_progress);
  t.easy = curl_easy_init();
  bool ready = false;
  if (!t.easy) {
    t.fail_early(CURLE_OUT_OF_MEMORY, "cannot make a transfer");
  } else {
    CURL* easy = t.easy;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_data);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, static_cast<void*>(&t));
    if (request.timeout_ms > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, request.timeout_ms);
    if (request.connect_timeout_ms > 0) curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, request.connect_timeout_ms);
    if (request.digest) {
      t.digests = digests_.get();
      t.digest = digests_->open();
    }
    t.stall_ms = request.stall_timeout_ms;
    t.last_activity = std::chrono::steady_clock::now();
    ready = prepare(t, request);
  }
  if (t.early) t.stop();
  const RequestId id = t.id;
  transfers_.emplace(id, std::move(transfer));
  if (ready) mover_->add(t);
  return id;
}

bool CurlHttpClient::cancel(RequestId id) {
  const auto it = transfers_.find(id);
  if (it == transfers_.end()) return false;
  std::unique_ptr<Transfer> transfer = std::move(it->second);
  transfers_.erase(it);
  if (!transfer->early) mover_->take_back(*transfer);
  transfer->stop();
  // A callback of this very transfer may be running.
  if (polling_) retired_.push_back(std::move(transfer));
  return true;
}

void CurlHttpClient::poll() {
  if (polling_) return;  // from inside a callback
  polling_ = true;
  // Also when a callback throws: the transfers not finished yet stay
  // queued for the next poll.
  struct Ending {
    CurlHttpClient& client;
    ~Ending() {
      client.polling_ = false;
      client.retired_.clear();
    }
  } ending{*this};
  // The ended transfers are taken before any callback runs, so that every
  // one's last bytes are reported before its completion.
  mover_->take_ended(ended_);
  std::vector<RequestId> ids;
  for (const auto& [id, transfer] : transfers_) {
    if (transfer->early) ended_.emplace_back(id, transfer->early->code);
    ids.push_back(id);
  }
  for (RequestId id : ids) report_progress(id);
  while (!ended_.empty()) {
    const auto [id, code] = ended_.front();
    // A body whose digest is still being taken completes at a later poll,
    // and those that ended after it wait with it: the loop never waits.
    if (const auto it = transfers_.find(id); it != transfers_.end() && it->second->digest &&
                                             !digests_->ready(it->second->digest))
      break;
    ended_.pop_front();
    finish(id, code);
  }
}

void CurlHttpClient::report_progress(RequestId id) {
  const auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  Transfer& t = *it->second;
  if (!t.on_progress || t.early) return;
  const std::int64_t received = t.received.load(std::memory_order_acquire);
  if (received == t.reported) return;
  t.reported = received;
  t.on_progress(t.announced.load(std::memory_order_relaxed), received);
}

void CurlHttpClient::finish(RequestId id, int code) {
  const auto it = transfers_.find(id);
  if (it == transfers_.end()) return;  // cancelled by an earlier callback
  HttpResponse response;
  if (it->second->early) {
    response = *it->second->early;
  } else {
    Transfer& t = *it->second;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    response.code = code;
    response.status = static_cast<int>(status);
    response.bytes = t.received.load(std::memory_order_acquire);
    if (t.digest) response.md5 = t.digests->finish(t.digest);
    if (code == CURLE_WRITE_ERROR && t.write_errno != 0) {
      response.error = "cannot write " + t.target + ": " + errno_text(t.write_errno);
    } else if (t.stalled) {
      response.error = "no data for " + std::to_string(t.stall_ms) + " ms";
    } else if (code != CURLE_OK) {
      response.error = t.error[0] != '\0' ? t.error : curl_easy_strerror(static_cast<CURLcode>(code));
    }
    if (t.out) {
      if (code == CURLE_OK && is_2xx(status)) {
        if (auto failure = t.commit_file()) {
          response.code = CURLE_WRITE_ERROR;
          response.error = std::move(*failure);
        } else {
          response.file = t.target;
        }
      }
    } else {
      response.body = std::move(t.body);
    }
  }
  Completion done = std::move(it->second->done);
  transfers_.erase(it);  // removes a temporary file left behind
  if (done) done(std::move(response));
}

}  // namespace host
