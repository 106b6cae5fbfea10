// The HTTP client over libcurl's multi interface: every transfer of one
// client shares one multi handle, driven by `poll` on the frame loop; no
// thread is made per request (the digests of the bodies that ask for one
// are taken on one thread of their own). Only http and https are reached; redirects
// are followed (at most five, to http or https). Nothing is logged, so no
// header or field value ever reaches a log line.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "host/http_client.hpp"

namespace host {

class StreamDigests;

class CurlHttpClient final : public HttpClient {
 public:
  CurlHttpClient();
  // Stops every transfer without calling its callbacks.
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  RequestId request(HttpRequest request, Completion done) override;
  bool cancel(RequestId id) override;
  void poll() override;
  std::size_t active() const override { return transfers_.size(); }

  struct Transfer;

 private:
  void report_progress(RequestId id);
  void finish(RequestId id, int code);

  void* multi_ = nullptr;
  RequestId next_id_ = 1;
  std::map<RequestId, std::unique_ptr<Transfer>> transfers_;
  // Ended transfers whose completion has not run yet, with their codes.
  std::deque<std::pair<RequestId, int>> ended_;
  // Transfers cancelled while `poll` runs their callbacks; freed when it
  // ends, so a callback never outlives its own storage.
  std::vector<std::unique_ptr<Transfer>> retired_;
  bool polling_ = false;
  // Digests of the bodies that ask for one, off the polling thread.
  std::unique_ptr<StreamDigests> digests_;
};

}  // namespace host
