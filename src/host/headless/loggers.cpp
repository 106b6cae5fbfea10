/*
 * None of these loggers filters by level: a call becomes a newline-ended line, a stored copy or
 * two forwarded calls, the first logger before the second.
 */
#include "host/headless/loggers.hpp"

namespace host {

void StreamLogger::log(Level level, std::string_view text) {
  out_ << '[' << level_name(level) << "] " << text << '\n';
}

void StreamLogger::print(std::string_view text) { out_ << text << '\n'; }

void CaptureLogger::log(Level level, std::string_view text) {
  lines_.push_back({false, level, std::string(text)});
}

void CaptureLogger::print(std::string_view text) {
  // The level is only a filler, since `texts` skips printed lines; a print never shows among the
  // info lines.
  lines_.push_back({true, Level::info, std::string(text)});
}

std::vector<std::string> CaptureLogger::texts(Level level) const {
  std::vector<std::string> result;
  for (const Line& line : lines_) {
    if (!line.printed && line.level == level) result.push_back(line.text);
  }
  return result;
}

void TeeLogger::log(Level level, std::string_view text) {
  first_.log(level, text);
  second_.log(level, text);
}

void TeeLogger::print(std::string_view text) {
  first_.print(text);
  second_.print(text);
}

}  // namespace host
