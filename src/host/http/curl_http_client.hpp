// The HTTP client over libcurl's multi interface: every transfer of one
// client shares one multi handle, which one thread of the client's own
// drives (it waits on the connections and writes the bodies to their files;
// their digests are taken as they arrive on a few threads beside it), so the frame loop never waits on the
// network or the disk and transfers move on at the network's pace whatever
// the frame rate; no thread is made per request. `poll` on the frame loop
// hands out the progress and the completions. Only http and https are
// reached; redirects are followed (at most five, to http or https). Nothing
// is logged, so no header or field value ever reaches a log line.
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
  class Mover;
  void report_progress(RequestId id);
  void finish(RequestId id, int code);

  RequestId next_id_ = 1;
  std::map<RequestId, std::unique_ptr<Transfer>> transfers_;
  // Ended transfers whose completion has not run yet, with their codes.
  std::deque<std::pair<RequestId, int>> ended_;
  // Transfers cancelled while `poll` runs their callbacks; freed when it
  // ends, so a callback never outlives its own storage.
  std::vector<std::unique_ptr<Transfer>> retired_;
  bool polling_ = false;
  // The bodies' digests, off the transfer thread.
  std::unique_ptr<StreamDigests> digests_;
  std::unique_ptr<Mover> mover_;  // stopped first
};

}  // namespace host
