/*
 * Supplies the phone tiers and fits the list to a device by changing at most one entry.
 */
#include "startup/settings/config/tiers.hpp"

namespace startup::settings {

std::vector<Tier> phone_tiers() {
  return {{"low", 540}, {"standard", 720}, {"hight", 1080}, {"super_hight", 99999999999999.0}};
}

void fit_tiers(std::vector<Tier>& tiers, double device_height) {
  for (auto& tier : tiers) {
    // Needs ascending heights. For a device 600 high, low stays 540, standard 720 becomes 600 and
    // the loop ends, so hight stays 1080.
    if (tier.height >= device_height) {
      tier.height = device_height;
      return;
    }
  }
}

}  // namespace startup::settings
