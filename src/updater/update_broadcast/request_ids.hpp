// The ids of package update requests. Every state of the process answers
// to the same broadcasts, so an id joins the state's own id with the
// state's count of requests: no two states send the same id.
#pragma once

#include <cstdint>

namespace updater::update_broadcast {

// The id of the state's `count`-th request (from 1). `state` is the
// state's id among the live states of the process (below 2^20 for the id
// to stay exact in any JSON reader); `count` below 2^32.
inline std::int64_t request_id(std::int64_t state, std::int64_t count) {
  return (state << 32) | (count & 0xffffffff);
}

}  // namespace updater::update_broadcast
