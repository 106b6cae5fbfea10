// Arithmetic of the older set's hand of cards: where each card rests along
// an arc or in a row, where the cards go while the pointer is on one, one
// step of the rotation and scale animations, and the indices a removal
// takes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace framework::p_ui::cards {

struct HandShape {
  double radius = 2;         // of the arc, in widths of the hand; 0 lays a row
  double max_interval = 10;  // arc: degrees between neighbours; row: card widths
  double card_ratio = 0.7;   // card width over card height
};

struct Place {
  double x = 0;
  double y = 0;
  double rotate = 0;  // degrees
};

struct CardSize {
  double width = 0;
  double height = 0;
};

// A card is as tall as the hand, and card_ratio times that wide.
CardSize card_size(double hand_height, const HandShape& shape);

// Rest places of `count` cards, leftmost first, in a hand of the given size.
std::vector<Place> rest_places(std::size_t count, double width, double height, const HandShape& shape);

struct Position {
  double x = 0;
  double y = 0;
};

// Where each card goes: at rest without a card under the pointer; with card
// `hovered` (0-based) under it, that card rises to y = -hover_up and every
// other card moves aside by squeeze / (its distance) card widths.
std::vector<Position> positions(const std::vector<Place>& rest, std::optional<std::size_t> hovered,
                                double card_width, double squeeze, double hover_up);

struct Step {
  double value = 0;
  bool settled = false;  // the value reached the target; the animation ends
};

// One animation step: `speed` of the remaining distance, settling on the
// target once within 0.1 of it.
Step animate(double value, double target, double speed);

struct Removal {
  std::vector<std::int64_t> indices;       // to remove, highest first, once each
  std::vector<std::int64_t> out_of_range;  // given indices outside 1 .. count, in order
};

// The cards a removal of the given 1-based indices takes out of `count`.
Removal removal_order(const std::vector<std::int64_t>& given, std::int64_t count);

}  // namespace framework::p_ui::cards
