/*
 * Turns call and return events into a tree of timed nodes and renders it as indented text. Both
 * events stop the stopwatches from the current node up to the root, move `current_`, then start
 * those of the new chain, so a node's time includes its callees. Nodes are linked by index into
 * `nodes_`; the root, 0, is never timed.
 */
#include "framework/tracer/call_tree.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace framework::tracer {

void CallTree::pause(std::int64_t now) {
  for (size_t node = current_; node != 0; node = nodes_[node].parent) nodes_[node].watch.finish(now);
}

void CallTree::resume(std::int64_t now) {
  for (size_t node = current_; node != 0; node = nodes_[node].parent) nodes_[node].watch.start(now);
}

void CallTree::on_call(std::string_view name, std::int64_t now) {
  pause(now);
  ++depth_;
  max_ = std::max(max_, depth_);
  // Past the limit only the depth counters move, so deeper time stays with the node at the limit.
  if (depth_ <= limit_) {
    auto& children = nodes_[current_].children;
    auto found = children.find(name);
    if (found != children.end()) {
      current_ = found->second;
      ++nodes_[current_].count;
    } else {
      const size_t made = nodes_.size();
      // Must precede the push_back below, which may reallocate `nodes_` and leave `children`
      // dangling.
      children.emplace(std::string(name), made);
      Node node;
      node.name = std::string(name);
      node.parent = current_;
      node.count = 1;
      nodes_.push_back(std::move(node));
      current_ = made;
    }
  }
  resume(now);
}

void CallTree::on_return(std::int64_t now) {
  pause(now);
  // Returns from functions entered before the start are not counted.
  if (depth_ > 0) {
    const int before = depth_--;
    // Only a call within the limit moved `current_`. With limit 2, a return from depth 3 stays put
    // and one from depth 2 goes to the parent.
    if (before <= limit_ && current_ != 0) current_ = nodes_[current_].parent;
  }
  resume(now);
}

void CallTree::finish(std::int64_t now) {
  while (current_ != 0) {
    nodes_[current_].watch.finish(now);
    current_ = nodes_[current_].parent;
  }
}

std::string CallTree::report(const std::function<bool(double)>& keep) const {
  std::vector<size_t> top;
  for (const auto& entry : nodes_[0].children) top.push_back(entry.second);
  return report_from(top, 0, keep);
}

std::string CallTree::report_from(const std::vector<size_t>& nodes, int first_level,
                                  const std::function<bool(double)>& keep) const {
  const size_t width = static_cast<size_t>(std::max(0, std::min(limit_, max_))) * 2 + 20;
  // Nodes largest used time first.
  auto by_used = [this](std::vector<size_t> order) {
    // Stable, so nodes with equal time keep their incoming order, which for children is the map's
    // name order.
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
      return nodes_[a].watch.used > nodes_[b].watch.used;
    });
    return order;
  };
  auto ordered = [this, &by_used](size_t node) {
    std::vector<size_t> order;
    for (const auto& entry : nodes_[node].children) order.push_back(entry.second);
    return by_used(std::move(order));
  };
  struct Level {
    std::vector<size_t> order;
    size_t next = 0;
  };
  std::string out;
  std::vector<Level> stack;
  stack.push_back({by_used(nodes)});
  const size_t first = static_cast<size_t>(std::max(0, first_level));
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.order.size()) {
      stack.pop_back();
      continue;
    }
    const Node& node = nodes_[level.order[level.next++]];
    const double used = static_cast<double>(node.watch.used);
    // A rejected node's children are never pushed, so its whole subtree is skipped.
    if (!keep(used)) continue;
    std::string line;
    // The stack size is the nesting level: with `first` 0, top nodes get no dashes and their
    // children get one pair.
    for (size_t i = 1; i < stack.size() + first; ++i) line += "--";
    line += " " + node.name;
    if (line.size() < width) line.resize(width + 1, ' ');
    const long long count = static_cast<long long>(node.count);
    const int size = std::snprintf(nullptr, 0, "%s\t%.2fms\t%lld", line.c_str(), used, count);
    std::string formatted(static_cast<size_t>(size), '\0');
    std::snprintf(formatted.data(), formatted.size() + 1, "%s\t%.2fms\t%lld", line.c_str(), used,
                  count);
    out += "\r\n" + formatted;
    const size_t index = static_cast<size_t>(&node - nodes_.data());
    // The push may reallocate the stack, so `level` must not be used after it.
    stack.push_back({ordered(index)});
  }
  return out;
}

}  // namespace framework::tracer
