// What the framework reads from the address of the page that embeds the
// browser build.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace framework::web {

// The provider type of a portal SDK name, when the SDK is known.
std::optional<int> sdk_type(std::string_view name);

// The portal SDK an address belongs to: "qqzone" for any address holding
// "qqopenapp"; otherwise the text between the first "//" and the next "."
// that is not "www".
std::optional<std::string> sdk_from_address(std::string_view address);

// Everything after the first "?", when something follows it.
std::optional<std::string> token(std::string_view address);

// The address without its query and fragment, which carry the login token:
// what may be written to a log.
std::string_view loggable_address(std::string_view address);

}  // namespace framework::web
