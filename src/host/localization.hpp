// The host's localisation: the language whose texts it takes up.
#pragma once

#include <string_view>

namespace host {

class Localization {
 public:
  virtual ~Localization() = default;
  virtual void set_language(std::string_view language) = 0;
};

}  // namespace host
