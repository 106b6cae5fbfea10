// Headless loggers: one writes `[level] text` lines to a stream, one keeps
// every line for tests to read, and one hands each line to two others.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "host/logger.hpp"

namespace host {

class StreamLogger final : public Logger {
 public:
  explicit StreamLogger(std::ostream& out) : out_(out) {}
  void log(Level level, std::string_view text) override;
  void print(std::string_view text) override;

 private:
  std::ostream& out_;
};

class CaptureLogger final : public Logger {
 public:
  struct Line {
    bool printed;  // plain print output rather than a log line
    Level level;
    std::string text;
  };

  void log(Level level, std::string_view text) override;
  void print(std::string_view text) override;

  const std::vector<Line>& lines() const { return lines_; }
  void clear() { lines_.clear(); }
  // Log lines of one level, in order.
  std::vector<std::string> texts(Level level) const;

 private:
  std::vector<Line> lines_;
};

class TeeLogger final : public Logger {
 public:
  TeeLogger(Logger& first, Logger& second) : first_(first), second_(second) {}
  void log(Level level, std::string_view text) override;
  void print(std::string_view text) override;

 private:
  Logger& first_;
  Logger& second_;
};

}  // namespace host
