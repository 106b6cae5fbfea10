/*
 * Works out alternative download addresses by plain text replacement, with hosts fixed at build
 * time. The two rewriting functions hold no state and return the address unchanged when they find
 * nothing to replace. CdnMemory adds state on top of cdn_url: an address gets its CDN form once,
 * and a repeat request falls back to the address itself.
 */
#include "updater/url_rewrite/url_rewrite.hpp"

namespace updater::url_rewrite {

const Settings& settings() {
  static const Settings values{CLIENT_INTERNAL_PREFIX,       CLIENT_ALPHA_ENTRANCE,  CLIENT_INTERNAL_BUCKET_HOST,
                               CLIENT_INTERNAL_MIRROR_HOST,  CLIENT_STORAGE_SUFFIX,  CLIENT_CDN_SUFFIX,
                               CLIENT_ALPHA_STORAGE_HOST};
  return values;
}

bool internal_entrance(const Settings& settings, std::string_view ip) {
  // An empty prefix has to be ruled out first, since find reports an empty string as present in
  // every address.
  return (!settings.internal_prefix.empty() && ip.find(settings.internal_prefix) != std::string_view::npos) ||
         ip == "127.0.0.1" || ip == settings.alpha_entrance;
}

std::string mirror_url(const Settings& settings, std::string_view url) {
  std::string out(url);
  const std::string& from = settings.internal_bucket_host;
  if (from.empty()) return out;
  // The search resumes behind the inserted host, so a mirror host that contains the bucket host is
  // not replaced again and the loop ends.
  for (std::size_t at = out.find(from); at != std::string::npos;
       at = out.find(from, at + settings.internal_mirror_host.size())) {
    out.replace(at, from.size(), settings.internal_mirror_host);
  }
  return out;
}

std::string cdn_url(const Settings& settings, std::string_view url) {
  std::string out(url);
  // An empty suffix would match at position 0 and put the CDN suffix in front of the address.
  if (settings.storage_suffix.empty()) return out;
  if (const auto at = out.find(settings.storage_suffix); at != std::string::npos) {
    out.replace(at, settings.storage_suffix.size(), settings.cdn_suffix);
  }
  return out;
}

std::string CdnMemory::rewrite(const Settings& settings, std::string_view url, bool& fresh) {
  fresh = given_.find(url) == given_.end();
  if (!fresh) return std::string(url);
  std::string out = cdn_url(settings, url);
  // Stored even when nothing was replaced, so such an address is no longer fresh the next time
  // either.
  given_.emplace(std::string(url), out);
  return out;
}

}  // namespace updater::url_rewrite
