// Launch arguments held in memory, as given on a command line.
#pragma once

#include <map>
#include <string>

#include "host/launch_args.hpp"

namespace host {

class MemoryLaunchArgs final : public LaunchArgs {
 public:
  std::string value(std::string_view name) const override;
  bool has(std::string_view name) const override;
  void add(std::string_view name, std::string_view value) override;

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace host
