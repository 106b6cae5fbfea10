// MD5 digests of bodies as they arrive, computed on a thread of their own so
// that large downloads cost the frame loop only a copy of each piece. Each
// body has a `Stream`; `add` hands a piece over, `finish` waits until the
// thread has taken every piece of that body and gives the digest.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "host/digest.hpp"

namespace host {

class StreamDigests {
 public:
  class Stream;

  StreamDigests() = default;
  // Waits for the thread, which drops the pieces not yet taken.
  ~StreamDigests();
  StreamDigests(const StreamDigests&) = delete;
  StreamDigests& operator=(const StreamDigests&) = delete;

  std::shared_ptr<Stream> open();
  void add(const std::shared_ptr<Stream>& stream, std::string_view bytes);
  // The digest of everything added to the stream.
  std::string finish(const std::shared_ptr<Stream>& stream);

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable taken_;
  std::deque<std::pair<std::shared_ptr<Stream>, std::string>> pieces_;
  bool stopping_ = false;
  std::thread thread_;  // started with the first stream
};

class StreamDigests::Stream {
  friend class StreamDigests;
  Md5 md5;
  std::size_t pending = 0;  // pieces added and not yet taken, under the owner's mutex
};

}  // namespace host
