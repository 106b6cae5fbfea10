#include "updater/log_upload/log_names.hpp"

namespace updater::log_upload {

std::string safe_piece(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool only_dots = true;
  for (const char c : text) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '_' || c == '-';
    out.push_back(safe ? c : '_');
    only_dots = only_dots && c == '.';
  }
  if (only_dots) return std::string(out.empty() ? 0 : out.size(), '_');
  return out;
}

Names make_names(const NameParts& parts, const LogService& service) {
  // Pieces 2 to 7, shared by the file name and the browse address.
  std::string rest;
  for (const std::string* piece : {&parts.platform, &parts.user_id, &parts.guest_id,
                                   &parts.time, &parts.lobby_map}) {
    if (piece == &parts.user_id) rest += "--" + std::to_string(parts.version);
    rest += "--" + safe_piece(*piece);
  }
  const std::string prefix = safe_piece(parts.prefix);
  const std::string first =
      parts.environment ? "[" + safe_piece(*parts.environment) + "]" + prefix : prefix;
  Names names;
  names.zip_name = first + rest + ".zip";
  names.browse_url = "http://" + service.host + "/" +
                     parts.environment.value_or(service.default_environment) + "/" + parts.date +
                     "/" + prefix + rest;
  names.upload_url = (service.secure ? "https://" : "http://") + service.host + "/upload";
  return names;
}

}  // namespace updater::log_upload
