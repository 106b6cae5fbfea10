// Rewriting of package download addresses to faster hosts: the internal
// mirror inside the operator's internal network, and the CDN in front of a
// package bucket's storage host. Only candidates are made here; the
// download tries them and the address itself.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace updater::url_rewrite {

// The environment's hosts (build settings).
struct Settings {
  std::string internal_prefix;       // leading part of the internal network's entrance addresses
  std::string alpha_entrance;        // entrance host of the alpha environment
  std::string internal_bucket_host;  // storage host of the internal environment's package bucket
  std::string internal_mirror_host;  // host of the internal download mirror
  std::string storage_suffix;        // a bucket's storage host after its environment prefix
  std::string cdn_suffix;            // the same part of the bucket's CDN host
  std::string alpha_storage_host;    // the alpha environment's package storage host
};

const Settings& settings();

// Whether an entrance address is one of the internal environments: on the
// internal network, the loopback address, or the alpha entrance.
bool internal_entrance(const Settings& settings, std::string_view ip);

// The internal mirror's address: every occurrence of the internal bucket
// host replaced by the mirror host.
std::string mirror_url(const Settings& settings, std::string_view url);

// The CDN address: the first occurrence of the storage host suffix
// replaced by the CDN host suffix; the address itself without one.
std::string cdn_url(const Settings& settings, std::string_view url);

// The CDN rewriter's memory: every address it was given, with what it gave.
class CdnMemory {
 public:
  // The CDN address the first time an address is given (`fresh` set), the
  // address itself every later time.
  std::string rewrite(const Settings& settings, std::string_view url, bool& fresh);

 private:
  std::map<std::string, std::string, std::less<>> given_;
};

}  // namespace updater::url_rewrite
