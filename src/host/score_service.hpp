// The host's score service: its read-only score query tells, among other
// things, whether a game exists (an entry under the game's name in the
// score table). A state enrols while it asks; the answer comes back later,
// through the process's pump, as a call of the global function
// `score_events.on_read_only_scores` of the asking state with the query's
// id first: (id, "ok", score table), (id, "error", code) or
// (id, "timeout").
#pragma once

#include <cstdint>
#include <string_view>

#include "host/lobby_client.hpp"

namespace host {

class ScriptState;

class ScoreService {
 public:
  virtual ~ScoreService() = default;
  virtual void attach(ScriptState& state) = 0;
  virtual void detach(ScriptState& state) = 0;
  // The read-only query of the map with the read-only handle; `kind` is
  // passed through as the service defines it.
  virtual RequestId query_read_only(ScriptState& from, std::string_view map_handle, std::int64_t kind,
                                    std::string_view game) = 0;
};

}  // namespace host
