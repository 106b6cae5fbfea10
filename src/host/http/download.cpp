#include "host/download.hpp"

#include <filesystem>
#include <utility>

namespace host {

HttpClient::RequestId download(HttpClient& http, Files& files, std::string url, std::string_view path,
                               HttpClient::Completion done) {
  namespace fs = std::filesystem;
  HttpRequest request;
  request.url = std::move(url);
  if (path.find('\0') == std::string_view::npos && !path.empty()) {
    fs::path target(path);
    if (target.is_relative()) target = files.root() / target;
    files.create_dir(target.parent_path().string());
    request.output_file = target.string();
  }
  // Without a target the client is given an URL it refuses, so the failure
  // comes back the way every other does.
  if (request.output_file.empty()) request.url.clear();
  return http.request(std::move(request), std::move(done));
}

}  // namespace host
