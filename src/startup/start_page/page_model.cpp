/*
 * Computes the start page's sizes, defaults and texts as plain values, with no Lua state involved.
 * A mode made from the width and height selects the reference size and the short side by which
 * fonts scale. The updater's counters become finished label texts and a fraction for the bar.
 */
#include "startup/start_page/page_model.hpp"

#include <array>
#include <cmath>
#include <cstdio>

namespace startup::page {

Mode mode_of(double width, double height) { return {height > width, width, height}; }

Reference reference_of(const Mode& mode) {
  return mode.portrait ? Reference{414, 940} : Reference{940, 414};
}

double font_size(double design, const Mode& mode, double global_scale) {
  const double scale = std::isfinite(global_scale) && global_scale > 0 ? global_scale : 1;
  const double short_side = mode.portrait ? mode.width : mode.height;
  // A design size of 20 on a landscape screen 828 high at scale 2 gives 20 / 414 * 828 / 2 = 20.
  return design / 414 * short_side / scale;
}

std::span<const Key> keys() {
  // Static storage keeps the returned span valid after the call.
  static constexpr std::array<Key, 25> kKeys = {{
      {"login", false},
      {"loading", false},
      {"shade_show", false},
      {"background_show", true},
      {"background_image", std::monostate{}},
      {"background_image2", std::monostate{}},
      {"enter_show", true},
      {"click_anywhere_start_text", "加载中 ..."},
      {"loading_icon_show2", false},
      {"on_start_game", std::monostate{}},
      {"error_show", true},
      {"error_message", "错误信息"},
      {"loading_panel_show", true},
      {"loading_icon_show", true},
      {"loading_text", "加载中 ..."},
      {"login_show", false},
      {"ferrow_click", std::monostate{}},
      {"guest_click", std::monostate{}},
      {"protocol_show", false},
      {"protocol_image", "image/预加载/协议选中.png"},
      {"protocol_click", std::monostate{}},
      {"progress_show", false},
      {"progress_progress", 0.0},
      {"progress_left_text", ""},
      {"progress_right_text", ""},
  }};
  return kKeys;
}

std::string advisory_text(bool portrait) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    // The break goes before the third phrase, so each line holds two.
    if (i == 2 && portrait) text += "\n";
    text += kAdvisory[i];
  }
  return text;
}

namespace {

std::string formatted(const char* format, double a, double b, double c) {
  char buffer[128];
  const int n = std::snprintf(buffer, sizeof buffer, format, a, b, c);
  // snprintf returns the length the whole text needs, which may exceed the buffer; the result is
  // then cut to 127 characters.
  return n < 0 ? std::string() : std::string(buffer, std::min<std::size_t>(n, sizeof buffer - 1));
}

// A count as a whole number for "%d": finite and within range, else 0.
long long whole(double value) {
  constexpr double kFar = 9.0e15;
  // Casting NaN, an infinity or a value too large for the type would be undefined. A fraction is
  // cut off: 12.9 gives 12.
  return std::isfinite(value) && std::fabs(value) < kFar ? static_cast<long long>(value) : 0;
}

}  // namespace

ProgressTexts progress_texts(const updater::progress::Counters& c) {
  // Either count alone is enough to produce texts.
  if (c.total_size == 0 && c.to_install_count == 0) return {};
  ProgressTexts texts;
  texts.left = formatted("%.2fMB / %.2fMB @ %.2fKB/S", c.now_downloaded / 1048576, c.total_size / 1048576,
                         c.now_speed / 1024);
  texts.right = std::to_string(whole(c.installed_count)) + "/" + std::to_string(whole(c.to_install_count)) + "已安装";
  // Guards the division while there are bytes to download but no packages to install; 3 of 4
  // installed gives 0.75.
  texts.progress = c.to_install_count == 0 ? 0 : c.installed_count / c.to_install_count;
  return texts;
}

}  // namespace startup::page
