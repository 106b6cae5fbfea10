// The start page's arithmetic and vocabulary: the screen mode, the
// reference resolution and font sizes it gives, the keys of the page model
// with their defaults, and the progress panel's texts.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>

#include "updater/progress/progress_text.hpp"

namespace startup::page {

struct Mode {
  bool portrait = false;  // taller than wide; a square screen is landscape
  double width = 0;
  double height = 0;
};
Mode mode_of(double width, double height);

// The automatic scale's reference: 940 x 414 in landscape, 414 x 940 in
// portrait.
struct Reference {
  double width = 0;
  double height = 0;
};
Reference reference_of(const Mode& mode);

// The drawn size of a design size: d / 414 times the short side (the
// height in landscape, the width in portrait), divided by the global scale
// (1 when the scale is not a positive finite number).
double font_size(double design, const Mode& mode, double global_scale);

// Design sizes of the scaled texts.
inline constexpr double kBandText = 20;
inline constexpr double kAdvisoryText = 13;
inline constexpr double kAgreementText = 14;
inline constexpr double kProgressText = 11;

// A key of the page model and its default: a flag, a text, a number, or
// nothing (no default: the key starts absent).
using Default = std::variant<std::monostate, bool, const char*, double>;
struct Key {
  const char* name;
  Default value;
};
// Every key a control of the page binds, in the order of the page's table.
std::span<const Key> keys();

// The standard advisory on healthy play: four sentences of two phrases each.
inline constexpr const char* kAdvisory[4] = {
    "抵制不良游戏，拒绝盗版游戏。", "注意自我保护，谨防受骗上当。",
    "适度游戏益脑，沉迷游戏伤身。", "合理安排时间，享受健康生活。"};
// All four in one line (landscape), or two lines of two (portrait).
std::string advisory_text(bool portrait);

inline constexpr const char* kAgreement =
    "我已经详细阅读并同意 <#0BCDDA:用户协议:> 和 <#0BCDDA:Ferrow隐私政策:>";

// The progress panel: "%.2fMB / %.2fMB @ %.2fKB/S", "%d/%d已安装" and the
// share of packages installed; all empty and 0 while there is nothing to
// download or install.
struct ProgressTexts {
  std::string left;
  std::string right;
  double progress = 0;
};
ProgressTexts progress_texts(const updater::progress::Counters& counters);

}  // namespace startup::page
