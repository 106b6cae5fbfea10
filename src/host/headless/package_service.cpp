#include "host/headless/package_service.hpp"

#include <httplib.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "host/archive/archive_files.hpp"
#include "host/digest.hpp"

namespace host {

namespace fs = std::filesystem;
using nlohmann::json;

// What a handler gives to the serving lambda. The field order matters because the handlers fill it
// by position: {404, "not found"} keeps the type text/plain.
struct LoopbackPackageService::Reply {
  int status = 200;
  std::string body;
  std::string type = "text/plain";
};

namespace {

// Empty pieces are dropped, so "a;;b;" gives "a" and "b". update_info relies on this when it looks
// at the first character of a piece. The loop runs one step past the end to close the last piece.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      if (i > start) parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// The digest and size of a served file; empty and 0 when it is missing.
std::pair<std::string, std::int64_t> digest_of(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  const auto md5 = md5_file(file);
  // A failed size query gives a huge value rather than 0, so both results are checked before the
  // size is used. The row or patch is still answered, with an empty md5 and size 0.
  if (ec || !md5) return {"", 0};
  return {*md5, static_cast<std::int64_t>(size)};
}

}  // namespace

LoopbackPackageService::LoopbackPackageService(fs::path folder)
    : folder_(std::move(folder)), server_(std::make_unique<httplib::Server>()) {
  // These limits are in seconds. They are short because an idle or slow connection occupies a
  // server thread, and stop() has to wait for those.
  server_->set_keep_alive_timeout(1);
  server_->set_read_timeout(2);
  server_->set_write_timeout(2);
  route();
}

LoopbackPackageService::~LoopbackPackageService() { stop(); }

void LoopbackPackageService::start() {
  // The port is bound before the thread exists, so port_ is already set when the server begins to
  // listen. The loop below then holds the caller until the server runs, for up to 5 seconds.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the package service cannot bind a port");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!server_->is_running()) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the package service did not start");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void LoopbackPackageService::stop() {
  {
    // The flag changes under the lock so that a stall cannot test it, miss the notification and
    // then sleep on. Stalls are woken before the join, which would otherwise wait for them to run
    // out. The flag is not reset, so later stalls end at once.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopped_.notify_all();
  // Covers a service that was never started and a second call, such as the destructor's after an
  // explicit stop().
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
}

std::string LoopbackPackageService::base() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/api/map/";
}

std::string LoopbackPackageService::file_url(std::string_view relative) const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/files/" + std::string(relative);
}

void LoopbackPackageService::add_package(ServedPackage package) {
  std::lock_guard lock(mutex_);
  packages_.push_back(std::move(package));
}

void LoopbackPackageService::add_patch(ServedPatch patch) {
  std::lock_guard lock(mutex_);
  patches_.push_back(std::move(patch));
}

namespace {

// The whole number a text is made of, when it is one.
std::optional<std::int64_t> number_of(const std::string& text) {
  // At most 18 digits are taken, which fit in 64 bits, so stoll cannot overflow. Signs, spaces and
  // empty text give no number.
  if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](char c) {
        return c >= '0' && c <= '9';
      })) {
    return std::nullopt;
  }
  return std::stoll(text);
}

}  // namespace

// Entries are appended to the catalogue, so a second call lists the same packages and patches
// again. A folder that cannot be opened adds nothing and gives 0. Patches are added even when
// their sub-folder has no archive, but are not counted.
int LoopbackPackageService::add_folder() {
  std::error_code ec;
  int added = 0;
  for (const auto& package : fs::directory_iterator(folder_, ec)) {
    if (!package.is_directory(ec)) continue;
    const std::string name = package.path().filename().string();
    std::optional<ServedPackage> newest;
    for (const auto& file : fs::directory_iterator(package.path(), ec)) {
      if (!file.is_regular_file(ec)) continue;
      const fs::path entry = file.path().filename();
      const std::string stem = entry.stem().string();
      const std::string extension = entry.extension().string();
      if (extension == ".zip" || extension == ".7z") {
        const auto version = number_of(stem);
        // Versions are compared as numbers, so 10.zip wins over 9.zip. With 3.zip and 3.7z the one
        // met first stays, and directory order is not fixed.
        if (version && (!newest || *version > newest->version)) {
          newest = ServedPackage{name, *version, name + "/" + entry.string()};
        }
      } else if (extension == ".patch") {
        // The stem is cut at its first dash: "12-15" gives from 12 and to 15, while "1-2-3" leaves
        // "2-3", which is not a number, and is passed over.
        const auto dash = stem.find('-');
        if (dash == std::string::npos) continue;
        const auto from = number_of(stem.substr(0, dash));
        const auto to = number_of(stem.substr(dash + 1));
        if (from && to) add_patch({name, *from, *to, name + "/" + entry.string()});
      }
    }
    if (newest) {
      add_package(std::move(*newest));
      ++added;
    }
  }
  return added;
}

void LoopbackPackageService::set_fault(std::string path, ServiceFault fault) {
  std::lock_guard lock(mutex_);
  faults_[std::move(path)] = fault;
}

std::vector<ServiceRequest> LoopbackPackageService::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

ServiceFault LoopbackPackageService::take_fault(const std::string& path) {
  std::lock_guard lock(mutex_);
  const auto it = faults_.find(path);
  if (it == faults_.end()) return {};
  // Copied before the erase below ends the stored entry. With times = 2 the first request leaves
  // 1, the second brings it to 0 and removes the fault, and the third gets a default fault that
  // changes nothing.
  ServiceFault fault = it->second;
  if (it->second.times != ServiceFault::kAlways && --it->second.times <= 0) faults_.erase(it);
  return fault;
}

// True when the whole wait has passed, false when the service is stopping, which makes the caller
// give up the body. The wait releases the mutex, so other requests go on meanwhile.
bool LoopbackPackageService::stall(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return !stopped_.wait_for(lock, std::min(limit, ServiceFault::kLongestStall), [this] { return stopping_; });
}

void LoopbackPackageService::route() {
  // Every answer goes out through here, with the path's fault applied.
  auto serve = [this](const httplib::Request& request, httplib::Response& response, Reply reply) {
    {
      // Logged before the fault is looked up, so a request that is made to fail is still recorded.
      // The inner scope frees the mutex, which take_fault locks again.
      std::lock_guard lock(mutex_);
      requests_.push_back({request.method, request.path, request.body});
    }
    const ServiceFault fault = take_fault(request.path);
    // A status fault overrides the rest: no body is sent, so a stall, cut or changed byte set with
    // it has no effect.
    if (fault.status != 0) {
      response.status = fault.status;
      return;
    }
    response.status = reply.status;
    // The provider runs after this lambda has returned, so the body is shared with it instead of
    // being a local.
    auto body = std::make_shared<std::string>(std::move(reply.body));
    // The XOR alters the byte whatever its value and keeps the length, so a downloaded file still
    // has its announced size but no longer its md5.
    if (fault.wrong_bytes && !body->empty()) (*body)[0] = static_cast<char>((*body)[0] ^ 0x5a);
    // The full size is announced even when the body will be cut, so the client can tell that bytes
    // are missing. With 100 bytes and close_after = 40, the first call can write at most 40, and
    // the call at offset 40 returns false, which drops the connection.
    response.set_content_provider(
        body->size(), reply.type.c_str(),
        [this, body, fault](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          if (offset == 0 && fault.stall.count() > 0 && !stall(fault.stall)) return false;
          std::size_t end = offset + length;
          if (fault.close_after >= 0) {
            const auto cut = static_cast<std::size_t>(fault.close_after);
            if (offset >= cut) return false;  // the connection closes mid-body
            end = std::min(end, cut);
          }
          sink.write(body->data() + offset, end - offset);
          return true;
        });
  };
  server_->Post("/api/map/update-info", [this, serve](const httplib::Request& request, httplib::Response& response) {
    std::map<std::string, std::string> form;
    // A key sent more than once keeps its first value, since emplace does not overwrite.
    for (const auto& [key, value] : request.params) form.emplace(key, value);
    serve(request, response, update_info(form));
  });
  server_->Post("/api/map/version-update-info",
                [this, serve](const httplib::Request& request, httplib::Response& response) {
                  serve(request, response, version_update_info(request.body));
                });
  server_->Get(R"(/files/(.+))", [this, serve](const httplib::Request& request, httplib::Response& response) {
    serve(request, response, file(request.matches[1]));
  });
}

// Answers two fixed lines, then one JSON row per matching package, each ended by CRLF. A name the
// catalogue lacks adds no row and is no error. The mutex is held while the archives are hashed, so
// adding packages waits for that.
LoopbackPackageService::Reply LoopbackPackageService::update_info(
    const std::map<std::string, std::string>& form) const {
  const auto field = [&](const char* key) {
    const auto it = form.find(key);
    return it == form.end() ? std::string() : it->second;
  };
  const std::string suffix = field("suffix").empty() ? "client" : field("suffix");
  int default_part = 1;
  try {
    if (!field("default_part").empty()) default_part = std::stoi(field("default_part"));
  } catch (const std::exception&) {
    return {400, "bad default_part"};
  }
  std::lock_guard lock(mutex_);
  std::string body = "1\r\n0\r\n";
  for (const std::string& entry : split(field("list"), ';')) {
    std::string name = entry;
    int part = default_part;
    if (entry.front() == '{') {  // a request record as its JSON text
      // With exceptions turned off, malformed JSON yields a discarded value, which fails the
      // object test and ends in the 400 answer.
      const json record = json::parse(entry, nullptr, false);
      if (!record.is_object() || !record.contains("name") || !record["name"].is_string()) return {400, "bad list"};
      name = record["name"].get<std::string>();
      if (record.contains("part") && record["part"].is_number_integer()) part = record["part"].get<int>();
    }
    // The client variant asked for, else the plain one.
    const bool has_variant = std::any_of(packages_.begin(), packages_.end(), [&](const ServedPackage& p) {
      return p.name == name && !p.is_server && p.suffix == suffix;
    });
    for (const auto& p : packages_) {
      if (p.name != name) continue;
      // part is a bit mask: 1 admits client packages, 2 server packages, 3 both. The default of 1
      // therefore leaves server packages out.
      if (p.is_server ? (part & 2) == 0 : (part & 1) == 0) continue;
      // If a package has client rows "client" and "_mob", asking for "_mob" sends only that row,
      // and asking for an unlisted suffix sends only "client". Server packages are not filtered by
      // suffix.
      if (!p.is_server && p.suffix != (has_variant ? suffix : std::string("client"))) continue;
      const auto [md5, size] = digest_of(folder_ / p.archive);
      json row = {{"name", p.name},    {"version", p.version},         {"packet_type", p.packet_type},
                  {"path", p.path},    {"url", file_url(p.archive)}, {"md5", md5},
                  {"size", size},      {"suffix", p.suffix}};
      if (p.is_server) row["is_server"] = true;
      body += row.dump() + "\r\n";
    }
  }
  return {200, std::move(body)};
}

LoopbackPackageService::Reply LoopbackPackageService::version_update_info(const std::string& body) const {
  const json request = json::parse(body, nullptr, false);
  if (!request.is_object() || !request.contains("data") || !request["data"].is_object()) {
    return {400, R"({"result":1})", "application/json"};
  }
  // Starts as an empty object so that an answer without matches carries {} and not null. Malformed
  // or unmatched entries are simply absent from it.
  json data = json::object();
  std::lock_guard lock(mutex_);
  for (const auto& [key, asked] : request["data"].items()) {
    if (!asked.is_object() || !asked.contains("current_version") || !asked.contains("to_version") ||
        !asked["current_version"].is_number() || !asked["to_version"].is_number()) {
      continue;
    }
    // "hero_mob" asks for the "_mob" patch of "hero", and the answer goes under the full key as
    // asked. The bare key "_mob" counts as an ordinary name.
    const bool mob = key.size() > 4 && key.compare(key.size() - 4, 4, "_mob") == 0;
    const std::string name = mob ? key.substr(0, key.size() - 4) : key;
    const auto from = asked["current_version"].get<std::int64_t>();
    const auto to = asked["to_version"].get<std::int64_t>();
    for (const auto& patch : patches_) {
      if (patch.name != name || (patch.suffix == "_mob") != mob || patch.from != from || patch.to != to) continue;
      const auto [md5, size] = digest_of(folder_ / patch.file);
      data[key] = {{"url", file_url(patch.file)}, {"md5", md5}, {"size", size}};
      break;
    }
  }
  return {200, json{{"result", 0}, {"data", data}}.dump(), "application/json"};
}

LoopbackPackageService::Reply LoopbackPackageService::file(const std::string& relative) const {
  const auto path = archive::safe_entry_path(relative);
  if (!path || path->empty()) return {404, "not found"};
  const fs::path full = folder_ / *path;
  std::error_code ec;
  // symlink_status does not follow a link in the last place of the path, so a link there gets 404,
  // as does a folder or a missing file.
  if (!fs::is_regular_file(fs::symlink_status(full, ec))) return {404, "not found"};
  const auto size = fs::file_size(full, ec);
  if (ec) return {500, "cannot read"};
  std::ifstream in(full, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that shrank after its size was taken gives a shorter body instead of one padded with
  // zero bytes.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return {500, "cannot read"};
  return {200, std::move(bytes), "application/octet-stream"};
}

}  // namespace host
