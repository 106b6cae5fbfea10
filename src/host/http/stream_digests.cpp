/*
 * Copies of body pieces queue on a lane, whose thread hashes them in turn. A stream's `pending`
 * rises in `add` and falls in `Lane::loop` only after the piece is hashed, both under the lane's
 * mutex. So `finish`, seeing it at zero, reads a digest the thread is no longer updating.
 */
#include "host/http/stream_digests.hpp"

#include <utility>

namespace host {

StreamDigests::~StreamDigests() {
  // Every lane is told to stop before the first join, so the threads wind down side by side.
  for (Lane& lane : lanes_) {
    {
      std::lock_guard lock(lane.mutex);
      lane.stopping = true;
      lane.pieces.clear();
      lane.backlog = 0;
    }
    lane.wake.notify_all();
    lane.taken.notify_all();
  }
  for (Lane& lane : lanes_) {
    if (lane.thread.joinable()) lane.thread.join();
  }
}

std::shared_ptr<StreamDigests::Stream> StreamDigests::open() {
  auto stream = std::make_shared<Stream>();
  std::lock_guard lock(mutex_);
  // Round robin over the four lanes: the fifth stream opened shares lane 0 with the first.
  stream->lane = next_++ % kLanes;
  Lane& lane = lanes_[stream->lane];
  if (!lane.thread.joinable()) lane.thread = std::thread([&lane] { lane.loop(); });
  return stream;
}

void StreamDigests::add(const std::shared_ptr<Stream>& stream, std::string_view bytes) {
  Lane& lane = lanes_[stream->lane];
  {
    std::unique_lock lock(lane.mutex);
    // Tested before the piece is counted, so one piece may carry the backlog past the limit.
    lane.taken.wait(lock, [&] { return lane.backlog < kBacklog || lane.stopping; });
    if (lane.stopping) return;
    ++stream->pending;
    lane.backlog += bytes.size();
    lane.pieces.emplace_back(stream, std::string(bytes));
  }
  lane.wake.notify_one();
}

bool StreamDigests::ready(const std::shared_ptr<Stream>& stream) {
  Lane& lane = lanes_[stream->lane];
  std::lock_guard lock(lane.mutex);
  return stream->pending == 0 || lane.stopping;
}

std::string StreamDigests::finish(const std::shared_ptr<Stream>& stream) {
  Lane& lane = lanes_[stream->lane];
  std::unique_lock lock(lane.mutex);
  lane.taken.wait(lock, [&] { return stream->pending == 0 || lane.stopping; });
  return stream->md5.hex();
}

void StreamDigests::Lane::loop() {
  std::unique_lock lock(mutex);
  for (;;) {
    wake.wait(lock, [this] { return stopping || !pieces.empty(); });
    if (stopping) return;
    auto piece = std::move(pieces.front());
    pieces.pop_front();
    // Pieces of one stream are taken in order by this one thread, so its
    // digest is updated outside the lock.
    lock.unlock();
    piece.first->md5.update(piece.second);
    lock.lock();
    backlog -= piece.second.size();
    --piece.first->pending;
    // `add` and `finish` wait here on different conditions; waking just one could pick the wrong
    // waiter.
    taken.notify_all();
  }
}

}  // namespace host
