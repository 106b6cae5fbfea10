// The file service's download: a URL's body into a file of the file
// service, through the host's HTTP client.
#pragma once

#include <string>
#include <string_view>

#include "host/files.hpp"
#include "host/http_client.hpp"

namespace host {

// Requests `url` and writes its body to `path` (relative to the file
// service's root, or absolute), making the folders on the way. The body
// goes to a temporary file beside the target, renamed into place only once
// the transfer has ended, so the target never holds part of a body. `done`
// runs from the client's poll; the download succeeded when the response is
// `ok()` (no transport error, status 200, the file written). A path the
// file service cannot name ends at once with a transport error, still
// answered from the poll.
HttpClient::RequestId download(HttpClient& http, Files& files, std::string url, std::string_view path,
                               HttpClient::Completion done);

}  // namespace host
