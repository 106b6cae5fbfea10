#include "updater/entry/installer.hpp"

#include <array>
#include <utility>

namespace updater::installer {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kStorePages = {{
    {"Maltrune", CLIENT_STORE_PAGE_MALTRUNE},
    {"Drovask", CLIENT_STORE_PAGE_DROVASK},
    {"Kelvaro", CLIENT_STORE_PAGE_KELVARO},
    {"Fenwhist", CLIENT_STORE_PAGE_FENWHIST},
}};

}  // namespace

std::string page(bool ios, std::string_view from, std::string_view ip) {
  if (!ios) {
    for (const auto& [app, address] : kStorePages) {
      if (from == app) return std::string(address);
    }
  }
  return std::string(CLIENT_PACKAGE_DOWNLOAD_PAGE) + "?" + std::string(ip);
}

bool bare_file_name(std::string_view name) {
  if (name.empty() || name == ".") return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (const char c : name) {
    if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
  }
  return true;
}

}  // namespace updater::installer
