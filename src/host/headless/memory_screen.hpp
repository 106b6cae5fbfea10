// A screen held in memory: tests set what the host reports and read what
// the framework asked of it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/screen.hpp"

namespace host {

class MemoryScreen final : public Screen {
 public:
  std::string orientation() const override { return orientation_name; }
  Resolution resolution() const override { return size; }
  void set_resolution(int width, int height) override;
  void set_logic_view(int width, int height) override { logic_views.push_back({width, height}); }
  double bangs_height() const override { return bangs; }
  Insets safe_area_insets() const override { return device_insets; }
  Pointer mouse() const override { return mouse_at; }
  Pointer touch(int id) const override;
  void set_cursor_visible(bool visible) override { cursor_visible = visible; }

  std::string orientation_name = "LandscapeRight";
  Resolution size{1280, 720};
  double bangs = 0;
  Insets device_insets{};
  Pointer mouse_at{};
  std::map<int, Pointer> touches;  // a touch not listed is at (0, 0)
  bool cursor_visible = true;

  std::vector<Resolution> window_sizes;  // every set_resolution, in order
  std::vector<Resolution> logic_views;   // every set_logic_view, in order
};

}  // namespace host
