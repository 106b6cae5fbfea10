#include "host/http/curl_http_client.hpp"

#include <curl/curl.h>
#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>

#include "host/http/stream_digests.hpp"

namespace host {

namespace {

constexpr long kMaxRedirects = 5;

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURLM* as_multi(void* multi) { return static_cast<CURLM*>(multi); }

bool is_2xx(long status) { return status >= 200 && status < 300; }

bool breaks_line(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

std::string errno_text(int error) { return std::strerror(error); }

// A name beside the target that no other transfer of this process uses.
std::string temp_path_for(const std::string& target) {
  static std::atomic<unsigned long long> next{0};
  return target + "." + std::to_string(::getpid()) + "-" + std::to_string(next++) + ".part";
}

}  // namespace

struct CurlHttpClient::Transfer {
  RequestId id = 0;
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  bool added = false;
  curl_slist* headers = nullptr;
  curl_mime* mime = nullptr;
  std::string post_fields;
  Completion done;
  std::function<void(std::int64_t, std::int64_t)> on_progress;
  std::string body;
  std::string target;  // file output only
  std::string temp;    // the temporary file while it exists
  std::FILE* out = nullptr;
  int write_errno = 0;
  std::int64_t received = 0;
  std::int64_t reported = 0;
  StreamDigests* digests = nullptr;  // with a digest asked for
  std::shared_ptr<StreamDigests::Stream> digest;
  long stall_ms = 0;
  std::chrono::steady_clock::time_point last_activity{};
  bool stalled = false;
  std::optional<HttpResponse> early;  // a request refused before any transfer
  char error[CURL_ERROR_SIZE] = {};

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() { stop(); }

  void fail_early(int code, std::string text) {
    early = HttpResponse{};
    early->code = code;
    early->error = std::move(text);
  }

  // Leaves the network and removes the temporary file; the callbacks stay.
  void stop() {
    if (added) curl_multi_remove_handle(multi, easy);
    added = false;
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

namespace {

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<CurlHttpClient::Transfer*>(user);
  const std::size_t length = size * count;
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
  t.received += static_cast<std::int64_t>(length);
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
  multi_ = curl_multi_init();
}

CurlHttpClient::~CurlHttpClient() {
  transfers_.clear();
  retired_.clear();
  curl_multi_cleanup(as_multi(multi_));
}

HttpClient::RequestId CurlHttpClient::request(HttpRequest request, Completion done) {
  auto transfer = std::make_unique<Transfer>();
  Transfer& t = *transfer;
  t.id = next_id_++;
  t.multi = as_multi(multi_);
  t.done = std::move(done);
  t.on_progress = std::move(request.on_progress);
  t.easy = curl_easy_init();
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
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_data);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<std::uintptr_t>(t.id)));
    if (request.timeout_ms > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, request.timeout_ms);
    if (request.connect_timeout_ms > 0) curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, request.connect_timeout_ms);
    if (request.digest) {
      t.digests = digests_.get();
      t.digest = digests_->open();
    }
    t.stall_ms = request.stall_timeout_ms;
    t.last_activity = std::chrono::steady_clock::now();
    if (prepare(t, request)) {
      if (curl_multi_add_handle(t.multi, easy) == CURLM_OK)
        t.added = true;
      else
        t.fail_early(CURLE_FAILED_INIT, "cannot start the transfer");
    }
  }
  if (t.early) t.stop();
  const RequestId id = t.id;
  transfers_.emplace(id, std::move(transfer));
  return id;
}

bool CurlHttpClient::cancel(RequestId id) {
  const auto it = transfers_.find(id);
  if (it == transfers_.end()) return false;
  std::unique_ptr<Transfer> transfer = std::move(it->second);
  transfers_.erase(it);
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
  int running = 0;
  curl_multi_perform(as_multi(multi_), &running);
  // The ended transfers are read before any callback runs: a callback may
  // cancel a transfer, which frees its handle.
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(as_multi(multi_), &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    char* data = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &data);
    ended_.emplace_back(static_cast<RequestId>(reinterpret_cast<std::uintptr_t>(data)), message->data.result);
  }
  std::vector<RequestId> ids;
  const auto now = std::chrono::steady_clock::now();
  for (const auto& [id, transfer] : transfers_) {
    Transfer& t = *transfer;
    if (t.early) ended_.emplace_back(id, t.early->code);
    // A transfer that has heard nothing for its stall limit ends as a
    // time-out; libcurl's low-speed limit counts whole seconds only.
    if (!t.early && !t.stalled && t.stall_ms > 0 && t.added &&
        now - t.last_activity > std::chrono::milliseconds(t.stall_ms)) {
      t.stalled = true;
      curl_multi_remove_handle(t.multi, t.easy);
      t.added = false;
      ended_.emplace_back(id, CURLE_OPERATION_TIMEDOUT);
    }
    ids.push_back(id);
  }
  // Every transfer's new bytes, the last ones of those that ended included,
  // are reported before any completion.
  for (RequestId id : ids) report_progress(id);
  while (!ended_.empty()) {
    const auto [id, code] = ended_.front();
    ended_.pop_front();
    finish(id, code);
  }
}

void CurlHttpClient::report_progress(RequestId id) {
  const auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  Transfer& t = *it->second;
  if (!t.on_progress || t.early || t.received == t.reported) return;
  curl_off_t total = -1;
  curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
  t.reported = t.received;
  t.on_progress(total > 0 ? total : 0, t.received);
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
    response.bytes = t.received;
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
