// The score service of a headless process. It answers only through the
// pump, after the delay a test set (counted in the pump's milliseconds), to
// a state still enrolled. Tests script the answer (a score table, an error
// code, a time-out, or none) and read the queries that crossed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/pump.hpp"
#include "host/score_service.hpp"
#include "host/value.hpp"

namespace host {

class HeadlessScores final : public ScoreService {
 public:
  enum class Outcome { ok, error, timeout, none };

  struct Query {
    std::string map_handle;
    std::int64_t kind = 0;
    std::string game;
  };

  // The pump must outlive the service.
  explicit HeadlessScores(Pump& pump);
  HeadlessScores(const HeadlessScores&) = delete;
  HeadlessScores& operator=(const HeadlessScores&) = delete;

  void attach(ScriptState& state) override;
  void detach(ScriptState& state) override;
  RequestId query_read_only(ScriptState& from, std::string_view map_handle, std::int64_t kind,
                            std::string_view game) override;

  // ---- scripting ---------------------------------------------------------
  // Later queries answer with this score table (by default an empty one).
  void answer_table(Record table) {
    outcome_ = Outcome::ok;
    table_ = std::move(table);
  }
  void answer_error(std::int64_t code) {
    outcome_ = Outcome::error;
    code_ = code;
  }
  void answer_timeout() { outcome_ = Outcome::timeout; }
  // Later queries are never answered.
  void answer_nothing() { outcome_ = Outcome::none; }
  // Answers come this many milliseconds after the query.
  void set_delay(double ms) { delay_ms_ = ms; }

  // ---- what crossed ------------------------------------------------------
  const std::vector<Query>& queries() const { return queries_; }
  // Whether an answer is still to come.
  bool waiting() const { return !pending_.empty(); }

 private:
  struct Pending {
    ScriptState* to = nullptr;
    RequestId id = 0;
    Outcome outcome = Outcome::ok;
    Record table;
    std::int64_t code = 0;
    double due = 0;
  };

  void step(double ms);
  void hand(const Pending& pending);

  std::vector<ScriptState*> states_;
  std::vector<Query> queries_;
  std::vector<Pending> pending_;
  RequestId next_id_ = 0;
  double elapsed_ = 0;
  double delay_ms_ = 0;
  Outcome outcome_ = Outcome::ok;
  Record table_;
  std::int64_t code_ = 0;
  Pump::Registration step_;  // last: it ends first
};

}  // namespace host
