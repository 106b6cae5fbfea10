// The platform and channel predicates, computed from the host's facts.
// Nothing here caches: the binding keeps each exported answer.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace framework::platform {

struct SystemInfo {
  std::optional<std::string> brand;
  std::optional<std::string> system;
};

// What the predicates read of the host.
class Facts {
 public:
  virtual ~Facts() = default;
  // "Windows", "Android", "iOS", "Web", "Wx" or another desktop's name.
  virtual std::string_view host_platform() = 0;
  virtual bool has_arg(std::string_view name) = 0;
  // The empty text when the argument was not given.
  virtual std::string arg(std::string_view name) = 0;
  virtual std::string_view map_name() = 0;
  // Browser build: the page's answer to an expression, as text.
  virtual std::string page(std::string_view expression) = 0;
  // Browser build: whether the page belongs to a known portal SDK.
  virtual bool portal_sdk_known() = 0;
  // Mini-game build: the mini-game host's system info.
  virtual SystemInfo system_info() = 0;
};

using Test = bool (*)(Facts&);

struct Predicate {
  std::string_view name;
  Test test;
};

// Every boolean predicate, by its script name.
std::span<const Predicate> predicates();

bool is_win(Facts& facts);
bool is_web(Facts& facts);
bool is_wx(Facts& facts);
bool is_qq(Facts& facts);
bool is_android(Facts& facts);
bool is_ios(Facts& facts);
bool is_mobile(Facts& facts);

// The installer package of this platform and channel; none in the browser
// and mini-game builds and on other desktops.
std::optional<std::string> binary(Facts& facts);

// The production site's domain that the browser build's address holds.
std::string_view production_domain();

}  // namespace framework::platform
