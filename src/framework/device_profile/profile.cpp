/*
 * Sorts a renderer name into a quality tier by a fixed table of platform, tier and matching
 * function. `find_tier` tries the tiers from low to full through `accepts`, which looks the pair
 * up in the table and runs its function, so the first match wins. The Android functions look for
 * known name parts or a model number's range, the iOS ones for the number of an `A` chip, and the
 * Windows one takes any name. A name that no rule takes yields no tier.
 */
#include "framework/device_profile/profile.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace framework::device {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast matters: std::tolower is undefined for negative values, which bytes above 127 can
  // have as plain char.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool contains_any(std::string_view renderer, std::initializer_list<std::string_view> names) {
  // Both sides are lowercased, so case is ignored here, unlike in `model_number`; an entry may
  // stand anywhere in the name.
  const std::string name = lower(renderer);
  return std::any_of(names.begin(), names.end(), [&](std::string_view entry) {
    return name.find(lower(entry)) != std::string::npos;
  });
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// "-" becomes "_"; every balanced parenthesised group goes, parentheses
// and all. An opening parenthesis without its closing one stays.
std::string normalised(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') {
      int depth = 0;
      size_t j = i;
      for (; j < text.size(); ++j) {
        if (text[j] == '(') ++depth;
        else if (text[j] == ')' && --depth == 0) break;
      }
      // A closed group is skipped by moving to its last parenthesis, which the loop's own step
      // then passes. "Adreno (TM) 640" keeps both spaces around the group.
      if (j < text.size()) {
        i = j;
        continue;
      }
    }
    out += text[i] == '-' ? '_' : text[i];
  }
  return out;
}

std::optional<double> whole_text_number(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Anything left after the number rejects the whole text: "760" gives 760, "760 MP4" gives
  // nothing. The finite test is there because from_chars also reads "inf" and "nan".
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

bool between(std::optional<double> number, double low, double high) {
  return number && *number >= low && *number <= high;
}

bool chip_in(std::string_view renderer, int first, int last) {
  const auto chip = apple_chip(renderer);
  if (!chip) return false;
  const std::string name = lower(*chip);
  // Whole names are compared, so "A12" matches 12 and never 1.
  for (int n = first; n <= last; ++n) {
    if (name == "a" + std::to_string(n)) return true;
  }
  return false;
}

// Both ends of the Adreno ranges count: 619 is low, 620 medium, 650 high; below 400 no tier
// matches.
bool android_low(std::string_view r) {
  return contains_any(r, {"Mali-G31", "Mali-G51", "Mali-G52", "Mali-G71", "PowerVR Rogue",
                          "Tegra K1", "Tegra X1"}) ||
         between(model_number(r, "Mali-T"), 600, 800) || between(adreno_number(r), 400, 619);
}
bool android_medium(std::string_view r) {
  return contains_any(r, {"Mali-G57", "Mali-G76", "Mali-G68"}) ||
         between(adreno_number(r), 620, 649);
}
bool android_high(std::string_view r) {
  const auto adreno = adreno_number(r);
  return contains_any(r, {"Mali-G77", "Mali-G78"}) || (adreno && *adreno >= 650);
}
bool ios_low(std::string_view r) { return chip_in(r, 1, 10); }
bool ios_medium(std::string_view r) { return chip_in(r, 11, 12); }
bool ios_high(std::string_view r) { return chip_in(r, 13, 18); }
bool always(std::string_view) { return true; }

using Matcher = bool (*)(std::string_view);

struct Rule {
  std::string_view platform;
  Tier tier;
  Matcher matcher;
};

constexpr std::array<Rule, 7> kRules = {{
    {"Android", Tier::low, android_low},
    {"Android", Tier::medium, android_medium},
    {"Android", Tier::high, android_high},
    {"iOS", Tier::low, ios_low},
    {"iOS", Tier::medium, ios_medium},
    {"iOS", Tier::high, ios_high},
    {"Windows", Tier::full, always},
}};

// Kept by hand beside `kRules`: a platform with rules but no entry here is found by `find_tier`
// yet missing from `profiled_platforms`.
constexpr std::array<std::string_view, 3> kPlatforms = {"Android", "iOS", "Windows"};

const Rule* rule(std::string_view platform, Tier tier) {
  for (const Rule& r : kRules) {
    if (r.platform == platform && r.tier == tier) return &r;
  }
  return nullptr;
}

}  // namespace

std::string_view tier_name(Tier tier) {
  switch (tier) {
    case Tier::low: return "Low";
    case Tier::medium: return "Medium";
    case Tier::high: return "High";
    case Tier::full: return "Full";
  }
  return "";
}

std::span<const std::string_view> profiled_platforms() { return kPlatforms; }

bool has_tier(std::string_view platform, Tier tier) { return rule(platform, tier) != nullptr; }

bool accepts(std::string_view platform, Tier tier, std::string_view renderer) {
  const Rule* r = rule(platform, tier);
  return r && r->matcher(renderer);
}

std::optional<Tier> find_tier(std::string_view platform, std::string_view renderer) {
  for (Tier tier : kTiers) {
    if (accepts(platform, tier, renderer)) return tier;
  }
  return std::nullopt;
}

std::optional<double> model_number(std::string_view renderer, std::string_view prefix) {
  const std::string name = normalised(renderer);
  const std::string start = normalised(prefix);
  const size_t at = name.find(start);
  if (at == std::string::npos) return std::nullopt;
  return whole_text_number(std::string_view(name).substr(at + start.size()));
}

std::optional<double> adreno_number(std::string_view renderer) {
  // For "Adreno (TM) 640" the first prefix already leaves " 640", as the group is gone and the
  // spaces are trimmed.
  if (auto number = model_number(renderer, "Adreno ")) return number;
  return model_number(renderer, "Adreno (TM) ");
}

std::optional<std::string_view> apple_chip(std::string_view renderer) {
  for (size_t i = 0; i + 1 < renderer.size(); ++i) {
    // In "Apple A12 GPU" the first `A` has no digit after it and is passed over, so the result is
    // "A12". It is a view into `renderer` and lives no longer than that text.
    if (renderer[i] != 'A') continue;
    size_t end = i + 1;
    while (end < renderer.size() && renderer[end] >= '0' && renderer[end] <= '9') ++end;
    if (end > i + 1) return renderer.substr(i, end - i);
  }
  return std::nullopt;
}

}  // namespace framework::device
