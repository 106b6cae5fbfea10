// The logic-view tiers offered on phones, fitted once to the device: the
// lowest tier that is not below the device's height becomes exactly that
// height; the tiers above it stay out of the device's reach.
#pragma once

#include <string>
#include <vector>

namespace startup::settings {

struct Tier {
  std::string name;
  double height = 0;
};

// "low" 540, "standard" 720, "hight" 1080, "super_hight" 99999999999999.
std::vector<Tier> phone_tiers();

// Fits `tiers` (in list order) to a device `device_height` high.
void fit_tiers(std::vector<Tier>& tiers, double device_height);

}  // namespace startup::settings
