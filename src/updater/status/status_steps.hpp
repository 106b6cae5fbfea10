// The weighted steps of an update: each a text and the share of the whole
// progress it stands for.
#pragma once

#include <array>
#include <string_view>

namespace updater::status {

struct Step {
  std::string_view text;
  double weight;
  double before;  // the weights of the steps before it, summed
};

inline constexpr std::array<Step, 4> kSteps{{
    {"查询", 0.1, 0.0},
    {"下载", 0.6, 0.1},
    {"解压", 0.3, 0.7},
    {"完成", 0.0, 1.0},
}};

inline constexpr int kFirst = 1;
inline constexpr int kLast = static_cast<int>(kSteps.size());

inline bool valid_step(long long step) { return step >= kFirst && step <= kLast; }

// The whole progress at `step` (1 to 4) with `fraction` of it done.
inline double progress(int step, double fraction) {
  const Step& s = kSteps[static_cast<std::size_t>(step - 1)];
  return s.weight == 0 ? s.before : s.before + fraction * s.weight;
}

}  // namespace updater::status
