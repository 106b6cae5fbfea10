// The call tree of the tracer: one node per function called from one parent,
// its inclusive time on a stopwatch and its call count, and the indented
// report. Readings are the caller's milliseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/profiler/stopwatch.hpp"

namespace framework::tracer {

class CallTree {
 public:
  static constexpr int kDefaultLimit = 100;

  explicit CallTree(int limit = kDefaultLimit) : limit_(limit) {}

  // The call events: a call (or tail call) enters `name` below the current
  // node; a return leaves it. The stopwatches of the running chain are
  // stopped while the event is handled.
  void on_call(std::string_view name, std::int64_t now);
  void on_return(std::int64_t now);

  // Stops, or starts again, the stopwatches of the current node and of each
  // ancestor below the root.
  void pause(std::int64_t now);
  void resume(std::int64_t now);

  // Makes the root current (the hook goes in after it).
  void start() { current_ = 0; }
  // Stops each node from the current one up to the root and makes the root
  // current.
  void finish(std::int64_t now);

  // The report: every line begins with "\r\n"; `keep` decides from a node's
  // used milliseconds whether it and its descendants are reported.
  std::string report(const std::function<bool(double)>& keep) const;
  // The same for the given nodes (in any order) as if they stood at `level`.
  std::string report_from(const std::vector<size_t>& nodes, int level, const std::function<bool(double)>& keep) const;

  int depth() const { return depth_; }
  int max_depth() const { return max_; }
  int limit() const { return limit_; }
  void set_limit(int limit) { limit_ = limit; }

  // Nodes live in one list and refer to each other by position (the root
  // is 0), so neither a deep tree's teardown nor its report recurses.
  struct Node {
    std::string name;
    std::map<std::string, size_t, std::less<>> children;
    size_t parent = 0;
    std::int64_t count = 0;
    Stopwatch watch;
  };
  size_t size() const { return nodes_.size(); }
  const Node& at(size_t node) const { return nodes_[node]; }
  size_t current() const { return current_; }

 private:
  int limit_;
  int depth_ = 0;
  int max_ = 0;
  std::vector<Node> nodes_{Node{}};
  size_t current_ = 0;
};

}  // namespace framework::tracer
