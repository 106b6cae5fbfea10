#include "updater/progress/progress_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace updater::progress {

namespace {

// A count as a whole number for "%d"; what is not finite shows as 0 and
// what is beyond the integers at their bound.
long long whole(double count) {
  if (!std::isfinite(count)) return 0;
  return static_cast<long long>(std::clamp(count, -9.0e18, 9.0e18));
}

}  // namespace

Display display(const Counters& c) {
  if (c.total_size == 0 && c.to_install_count == 0) return {kPreparing, 0};
  char text[256];
  std::snprintf(text, sizeof text, "更新中: %.2f MB / %.2f MB, 下载速度: %.2f KB/s, 安装进度: %lld/%lld",
                c.now_downloaded / 1048576, c.total_size / 1048576, c.now_speed / 1024, whole(c.installed_count),
                whole(c.to_install_count));
  return {text, c.to_install_count != 0 ? c.installed_count / c.to_install_count : 0};
}

}  // namespace updater::progress
