// What the default progress binding shows for its counters: the status
// line and the bar, which follows installed packages, not bytes.
#pragma once

#include <string>

namespace updater::progress {

struct Counters {
  double now_downloaded = 0;  // bytes
  double total_size = 0;      // bytes
  double now_speed = 0;       // bytes per second
  double installed_count = 0;
  double to_install_count = 0;
};

struct Display {
  std::string status;
  double progress = 0;  // 0 to 1
};

inline constexpr const char* kShowing = "正在更新";
inline constexpr const char* kPreparing = "准备下载";

Display display(const Counters& counters);

}  // namespace updater::progress
