// Which entries of the installed app's resource archive are packed package
// caches of one server address: "<address>/cache/maps/<package>/<digits>.zip"
// anywhere in the entry's name, the address taken as literal text.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace startup::extractor {

struct PackageCache {
  std::string package;  // as the entry spells it
  std::string path;     // the entry's whole name
  std::string version;  // the file name: the digits and ".zip"
};

// The package cache an entry names, at the first place its name holds the
// pattern; nothing when it holds it nowhere.
std::optional<PackageCache> package_cache(std::string_view entry, std::string_view address);

// The caches of the entries by package name in lower case; a later entry of
// a package replaces an earlier one.
std::map<std::string, PackageCache> cache_index(const std::vector<std::string>& entries,
                                                std::string_view address);

std::string lower(std::string_view text);

}  // namespace startup::extractor
