// Device profiles: the rules that sort a graphics processor's name (the
// host's renderer name) into a render-quality tier, per host platform.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace framework::device {

// In the order they are tried; a tier's number is its position.
enum class Tier { low, medium, high, full };

inline constexpr Tier kTiers[] = {Tier::low, Tier::medium, Tier::high, Tier::full};

std::string_view tier_name(Tier tier);  // "Low", "Medium", "High", "Full"

// The platforms with a profile: "Android", "iOS" and "Windows".
std::span<const std::string_view> profiled_platforms();

// Whether the platform's profile has the tier.
bool has_tier(std::string_view platform, Tier tier);

// Whether the tier of the platform's profile accepts the renderer name;
// false when the profile has no such tier.
bool accepts(std::string_view platform, Tier tier, std::string_view renderer);

// The first tier of the platform's profile that accepts the name.
std::optional<Tier> find_tier(std::string_view platform, std::string_view renderer);

// The rules the matchers are made of.
// The number after the first occurrence of `prefix`, once "-" became "_"
// and parenthesised groups were deleted in both texts.
std::optional<double> model_number(std::string_view renderer, std::string_view prefix);
// The model number after "Adreno ", else after "Adreno (TM) ".
std::optional<double> adreno_number(std::string_view renderer);
// The first capital "A" with the digits that follow it.
std::optional<std::string_view> apple_chip(std::string_view renderer);

}  // namespace framework::device
