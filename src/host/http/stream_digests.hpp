// MD5 digests of bodies as they arrive, computed off the thread that
// receives them: a digest takes about as long as the transfer itself, so
// the bodies of concurrent transfers are spread over a few threads (each
// body stays on one, which takes its pieces in order). Each body has a
// `Stream`; `add` hands a piece over (waiting while that thread is far
// behind, so pieces never pile up without bound), `ready` tells whether
// every piece has been taken, `finish` waits for that and gives the digest.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/digest.hpp"

namespace host {

class StreamDigests {
 public:
  class Stream;
  static constexpr std::size_t kLanes = 4;
  // Bytes handed to one thread and not yet taken, past which `add` waits.
  static constexpr std::size_t kBacklog = 32 * 1024 * 1024;

  StreamDigests() = default;
  // Waits for the threads, which drop the pieces not yet taken.
  ~StreamDigests();
  StreamDigests(const StreamDigests&) = delete;
  StreamDigests& operator=(const StreamDigests&) = delete;

  std::shared_ptr<Stream> open();
  void add(const std::shared_ptr<Stream>& stream, std::string_view bytes);
  bool ready(const std::shared_ptr<Stream>& stream);
  // The digest of everything added to the stream.
  std::string finish(const std::shared_ptr<Stream>& stream);

 private:
  struct Lane {
    std::mutex mutex;
    std::condition_variable wake;   // pieces came, or the end
    std::condition_variable taken;  // a piece was taken
    std::deque<std::pair<std::shared_ptr<Stream>, std::string>> pieces;
    std::size_t backlog = 0;  // bytes in `pieces`
    bool stopping = false;
    std::thread thread;  // started with the lane's first stream
    void loop();
  };

  std::mutex mutex_;  // guards `next_` and the lanes' threads' start
  std::size_t next_ = 0;
  Lane lanes_[kLanes];
};

class StreamDigests::Stream {
  friend class StreamDigests;
  Md5 md5;
  std::size_t lane = 0;
  std::size_t pending = 0;  // pieces added and not yet taken, under the lane's mutex
};

}  // namespace host
