// The way the updater's modules hear back from the host's background work
// (file jobs, HTTP transfers, the log host): an answer reaches a state only
// while the state lives, and the state's HTTP transfers still under way
// when it ends are cancelled.
#pragma once

#include <memory>
#include <set>

#include "host/http_client.hpp"
#include "host/script_state.hpp"
#include "lua/api.hpp"

namespace updater {

// Per-state: the mark that the state lives, and its transfers in flight.
struct StateJobs {
  StateJobs() = default;
  StateJobs(const StateJobs&) = delete;
  StateJobs& operator=(const StateJobs&) = delete;
  ~StateJobs() {
    if (http != nullptr)
      for (const auto id : requests) http->cancel(id);
  }
  std::shared_ptr<char> alive = std::make_shared<char>();
  host::HttpClient* http = nullptr;
  std::set<host::HttpClient::RequestId> requests;
};

// A state as an answer holds it: the main thread while the state lives,
// nothing after.
class StateLink {
 public:
  explicit StateLink(lua_State* L)
      : state_(&host::ScriptState::of(L)), alive_(jobs(L).alive) {}

  static StateJobs& jobs(lua_State* L) {
    auto& state = host::ScriptState::of(L);
    auto& data = state.data<StateJobs>();
    if (data.http == nullptr) data.http = &state.services().http;
    return data;
  }

  // The state's main thread, or nullptr once the state has ended.
  lua_State* get() const { return alive_.expired() ? nullptr : state_->lua(); }

 private:
  host::ScriptState* state_;
  std::weak_ptr<char> alive_;
};

// Starts a transfer of the state: `done` runs with the state's main thread
// only while the state lives; the transfer is cancelled when it ends first.
template <class Done>
void request(lua_State* L, host::HttpRequest http_request, Done done) {
  auto& jobs = StateLink::jobs(L);
  auto id = std::make_shared<host::HttpClient::RequestId>(0);
  *id = jobs.http->request(std::move(http_request),
                           [link = StateLink(L), id, done = std::move(done)](host::HttpResponse response) {
                             lua_State* main = link.get();
                             if (main == nullptr) return;
                             StateLink::jobs(main).requests.erase(*id);
                             done(main, std::move(response));
                           });
  jobs.requests.insert(*id);
}

}  // namespace updater
