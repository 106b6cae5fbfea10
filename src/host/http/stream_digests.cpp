#include "host/http/stream_digests.hpp"

#include <utility>

namespace host {

StreamDigests::~StreamDigests() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    pieces_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::shared_ptr<StreamDigests::Stream> StreamDigests::open() {
  std::lock_guard lock(mutex_);
  if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
  return std::make_shared<Stream>();
}

void StreamDigests::add(const std::shared_ptr<Stream>& stream, std::string_view bytes) {
  {
    std::lock_guard lock(mutex_);
    ++stream->pending;
    pieces_.emplace_back(stream, std::string(bytes));
  }
  wake_.notify_one();
}

std::string StreamDigests::finish(const std::shared_ptr<Stream>& stream) {
  std::unique_lock lock(mutex_);
  taken_.wait(lock, [&] { return stream->pending == 0 || stopping_; });
  return stream->md5.hex();
}

void StreamDigests::loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !pieces_.empty(); });
    if (stopping_) return;
    auto piece = std::move(pieces_.front());
    pieces_.pop_front();
    // Pieces of one stream are taken in order by this one thread, so its
    // digest is updated outside the lock.
    lock.unlock();
    piece.first->md5.update(piece.second);
    lock.lock();
    --piece.first->pending;
    if (piece.first->pending == 0) taken_.notify_all();
  }
}

}  // namespace host
