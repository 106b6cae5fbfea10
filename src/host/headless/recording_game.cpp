/*
 * Answers unit searches from a table the test fills. The circle, line and sector calls pack their
 * measures in argument order and share search(), which records them and looks up the tag.
 */
#include "host/headless/recording_game.hpp"

namespace host {

std::vector<std::int64_t> RecordingGame::search(std::string shape, std::vector<double> measures,
                                                std::string_view tag) {
  // Recorded before the lookup, so a search that finds nothing is logged too.
  searches.push_back({std::move(shape), std::move(measures), std::string(tag)});
  // Only the tag decides the answer: a circle of radius 1 and one of radius 100 give the same
  // units.
  const auto it = units_by_tag.find(tag);
  return it == units_by_tag.end() ? std::vector<std::int64_t>{} : it->second;
}

std::vector<std::int64_t> RecordingGame::circle_units(double x, double y, double radius,
                                                      std::string_view tag) {
  return search("circle", {x, y, radius}, tag);
}

std::vector<std::int64_t> RecordingGame::line_units(double x, double y, double length,
                                                    double width, double facing_x,
                                                    double facing_y, std::string_view tag) {
  return search("line", {x, y, length, width, facing_x, facing_y}, tag);
}

std::vector<std::int64_t> RecordingGame::sector_units(double x, double y, double radius,
                                                      double degree, double facing_x,
                                                      double facing_y, std::string_view tag) {
  return search("sector", {x, y, radius, degree, facing_x, facing_y}, tag);
}

}  // namespace host
