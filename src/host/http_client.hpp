// The host's HTTP client. Requests run in the background of the frame
// loop: `request` only starts one, `poll` (called once per frame) moves
// every transfer on without blocking (or hands out what a client that moves
// them on a thread of its own has done since) and calls the progress and
// completion callbacks on the caller's thread, never from inside `request`
// or `cancel`. A callback may start new requests or cancel any request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace host {

enum class HttpMethod { get, post };

// "name=value" pairs, sent URL-encoded.
struct HttpForm {
  std::vector<std::pair<std::string, std::string>> fields;
};

// A JSON text, sent as "application/json" unless a header names another
// content type.
struct HttpJson {
  std::string text;
};

// One part of a multipart form. Its content is the file at `file` when that
// is given, else `content`. A part with a file name (a file part's own name
// unless `filename` gives another) is sent as an uploaded file.
struct HttpPart {
  std::string name{};
  std::string content{};
  std::string file{};
  std::string filename{};
  std::string content_type{};  // empty: the client's choice
};

struct HttpMultipart {
  std::vector<HttpPart> parts;
};

using HttpBody = std::variant<std::monostate, HttpForm, HttpJson, HttpMultipart>;

struct HttpRequest {
  HttpMethod method = HttpMethod::get;
  std::string url;  // http or https only
  std::vector<std::pair<std::string, std::string>> headers;
  HttpBody body;  // only with post
  // Empty: the body is kept in memory. Otherwise the body goes to a
  // temporary file beside this path, moved onto it when the transfer has
  // ended without error with a 2xx status, and removed in every other case.
  std::string output_file;
  long timeout_ms = 0;  // the whole transfer; 0 for no limit
  // Connecting must succeed within this; 0 for the client library's own limit.
  long connect_timeout_ms = 0;
  // The transfer fails when no byte of the answer has come for this long
  // (counted from the start until the first byte); 0 for no limit. Ends as
  // a time-out, like `timeout_ms`.
  long stall_timeout_ms = 0;
  // The MD5 digest of the body is computed as it arrives (HttpResponse::md5).
  bool digest = false;
  // Called from `poll` whenever more of the body has arrived, and once more
  // before the completion when the last bytes came in: the announced body
  // size (0 when not announced) and the bytes received so far.
  std::function<void(std::int64_t total, std::int64_t received)> on_progress;
};

struct HttpResponse {
  // 0 when the exchange completed, whatever its status; otherwise the
  // transport's error number (the client library's numbering), with `error`
  // telling what happened. A file output that could not be written is a
  // transport error.
  int code = 0;
  std::string error;
  int status = 0;       // the HTTP status; 0 when no answer came
  std::string body;     // output to memory: the body, whatever the status
  std::string file;     // output to a file: its path once written, else empty
  std::int64_t bytes = 0;  // body bytes received
  std::string md5;         // with `digest`: the body's MD5 (lower-case hex)

  // A transfer without error answered 200 (with the file written, for file
  // output).
  bool ok() const { return code == 0 && status == 200; }
};

class HttpClient {
 public:
  using RequestId = std::uint64_t;
  using Completion = std::function<void(HttpResponse)>;

  virtual ~HttpClient() = default;
  // Starts a request; `done` is called once from a later `poll`, unless
  // the request is cancelled first. Ids are never 0.
  virtual RequestId request(HttpRequest request, Completion done) = 0;
  // Stops a request that has not completed; its callbacks are never called
  // after this and a temporary file it wrote is removed. False when the id
  // names no request in flight.
  virtual bool cancel(RequestId id) = 0;
  // Moves the transfers on without blocking and runs the callbacks due;
  // does nothing when called from inside one of them. What a callback
  // throws leaves `poll`; the completions still due run at the next one.
  virtual void poll() = 0;
  // Requests started and not yet completed or cancelled.
  virtual std::size_t active() const = 0;
};

}  // namespace host
