// The loopback package service through the HTTP client: the two update
// queries from its catalogue, its files checked against the digests it
// gives, a patch it serves applied, and each fault switch.
#include "host/headless/package_service.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/digest.hpp"
#include "host/http/curl_http_client.hpp"
#include "host/patch/bsdiff_patch.hpp"
#include "temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using host::HttpRequest;
using host::HttpResponse;
using host::ServiceFault;
using testing_support::TempRoot;

const fs::path kFixtures = fs::path(TEST_FIXTURES_DIR) / "patch";

std::vector<std::string> lines_of(const std::string& body) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = body.find("\r\n", start)) != std::string::npos; start = at + 2) {
    lines.push_back(body.substr(start, at - start));
  }
  lines.push_back(body.substr(start));
  return lines;
}

// Runs one request to its end (at most ten seconds).
HttpResponse complete(host::CurlHttpClient& client, HttpRequest request) {
  std::optional<HttpResponse> got;
  client.request(std::move(request), [&](HttpResponse response) { got = std::move(response); });
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!got && std::chrono::steady_clock::now() < deadline) {
    client.poll();
    std::this_thread::sleep_for(1ms);
  }
  if (!got) ADD_FAILURE() << "the request did not complete";
  return got.value_or(HttpResponse{});
}

class PackageServiceTest : public ::testing::Test {
 protected:
  PackageServiceTest() : service(root.path / "served") {
    root.write("served/appui/2.zip", "appui two");
    root.write("served/appui/3.zip", "appui three, for phones");
    root.write("served/hostmap/5.zip", "the server part");
    fs::create_directories(root.path / "served/maps");
    fs::copy_file(kFixtures / "old-new.patch", root.path / "served/maps/1-2.patch");
    root.write("secret", "not served");
    fs::create_directories(root.path / "cache");
    service.add_package({"appui", 2, "appui/2.zip"});
    service.add_package({"appui", 3, "appui/3.zip", "_mob"});
    service.add_package({"hostmap", 5, "hostmap/5.zip", "client", "Res", 7, true});
    service.add_patch({"maps", 1, 2, "maps/1-2.patch"});
    service.start();
  }

  HttpResponse run(HttpRequest request) { return complete(client, std::move(request)); }

  HttpResponse get(const std::string& url, std::string output = {}, long timeout_ms = 0) {
    HttpRequest request;
    request.url = url;
    request.output_file = std::move(output);
    request.timeout_ms = timeout_ms;
    return run(std::move(request));
  }

  HttpResponse update_info(std::vector<std::pair<std::string, std::string>> fields) {
    HttpRequest request;
    request.method = host::HttpMethod::post;
    request.url = service.base() + "update-info";
    request.body = host::HttpForm{std::move(fields)};
    return run(std::move(request));
  }

  TempRoot root;
  host::LoopbackPackageService service;
  host::CurlHttpClient client;  // after the service: its connections close first
};

TEST_F(PackageServiceTest, UpdateInfoGivesTheRowsAskedForWithDigestsOfWhatItServes) {
  const auto reply = update_info({{"list", R"(appui;{"name":"hostmap","part":2};missing)"}, {"sample", "0"}});
  ASSERT_TRUE(reply.ok()) << reply.error;
  const auto lines = lines_of(reply.body);
  ASSERT_EQ(lines.size(), 5u) << reply.body;
  EXPECT_EQ(lines[0], "1");
  EXPECT_EQ(lines[1], "0");
  EXPECT_NE(lines[2].find(R"("name":"appui")"), std::string::npos);
  EXPECT_NE(lines[2].find(R"("version":2)"), std::string::npos);
  EXPECT_NE(lines[2].find(R"("suffix":"client")"), std::string::npos);
  EXPECT_NE(lines[2].find(R"("md5":")" + host::md5_hex("appui two") + "\""), std::string::npos);
  EXPECT_NE(lines[2].find(R"("size":9)"), std::string::npos);
  EXPECT_NE(lines[3].find(R"("is_server":true)"), std::string::npos);
  EXPECT_NE(lines[3].find(R"("path":"Res")"), std::string::npos);
  EXPECT_EQ(lines[4], "");

  // The phone variant when it is asked for; a server row only for part 2.
  const auto phone = update_info({{"list", "appui;hostmap"}, {"suffix", "_mob"}, {"default_part", "1"}});
  const auto phone_lines = lines_of(phone.body);
  ASSERT_EQ(phone_lines.size(), 4u) << phone.body;
  EXPECT_NE(phone_lines[2].find(R"("version":3)"), std::string::npos);
  EXPECT_NE(phone_lines[2].find(R"("suffix":"_mob")"), std::string::npos);

  // What a row names is served with the digest it gives.
  const auto url_at = lines[2].find(R"("url":")") + 7;
  const std::string url = lines[2].substr(url_at, lines[2].find('"', url_at) - url_at);
  const auto fetched = get(url, (root.path / "cache/2.zip").string());
  ASSERT_TRUE(fetched.ok()) << fetched.error;
  EXPECT_TRUE(host::md5_matches(root.path / "cache/2.zip", host::md5_hex("appui two")));
}

TEST_F(PackageServiceTest, VersionUpdateInfoGivesThePatchesItHasAndThePatchApplies) {
  HttpRequest request;
  request.method = host::HttpMethod::post;
  request.url = service.base() + "version-update-info";
  request.body = host::HttpJson{
      R"({"data":{"maps":{"current_version":1,"to_version":2},"maps_mob":{"current_version":1,"to_version":2},)"
      R"("appui":{"current_version":1,"to_version":2}}})"};
  const auto reply = run(std::move(request));
  ASSERT_TRUE(reply.ok()) << reply.error;
  const std::string md5 = *host::md5_file(kFixtures / "old-new.patch");
  EXPECT_EQ(reply.body, R"({"data":{"maps":{"md5":")" + md5 + R"(","size":)" +
                            std::to_string(fs::file_size(kFixtures / "old-new.patch")) + R"(,"url":")" +
                            service.file_url("maps/1-2.patch") + R"("}},"result":0})");

  const auto patch = get(service.file_url("maps/1-2.patch"), (root.path / "cache/maps-1-2.patch").string());
  ASSERT_TRUE(patch.ok());
  ASSERT_TRUE(host::md5_matches(root.path / "cache/maps-1-2.patch", md5));
  ASSERT_TRUE(host::patch::apply_files(kFixtures / "old.bin", root.path / "cache/maps-1-2.patch",
                                       root.path / "cache/2.zip")
                  .ok());
  EXPECT_EQ(host::md5_file(root.path / "cache/2.zip"), host::md5_file(kFixtures / "new.bin"));
}

TEST_F(PackageServiceTest, FaultSwitchesApplyToTheirPathForTheirCount) {
  const std::string path = "/files/appui/2.zip";
  const std::string url = service.file_url("appui/2.zip");
  const auto file = (root.path / "cache/2.zip").string();
  const std::string good = host::md5_hex("appui two");

  service.set_fault(path, {.status = 503, .times = 2});
  EXPECT_EQ(get(url).status, 503);
  EXPECT_EQ(get(url).status, 503);
  EXPECT_TRUE(get(url).ok()) << "the fault ends after its count";

  service.set_fault(path, {.close_after = 4});
  const auto cut = get(url, file);
  EXPECT_NE(cut.code, 0) << "a body cut off is a transport error";
  EXPECT_FALSE(fs::exists(file)) << "and leaves no file";

  service.set_fault(path, {.wrong_bytes = true});
  ASSERT_TRUE(get(url, file).ok());
  EXPECT_FALSE(host::md5_matches(file, good)) << "wrong bytes are caught only by the digest";

  service.set_fault(path, {.stall = 2000ms});
  EXPECT_NE(get(url, {}, 200).code, 0) << "a stall runs into the client's time limit";

  service.set_fault("/api/map/update-info", {.status = 500, .times = ServiceFault::kAlways});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(update_info({{"list", "appui"}}).status, 500);
  ASSERT_TRUE(get(url, file).ok());
  EXPECT_TRUE(host::md5_matches(file, good));
}

TEST_F(PackageServiceTest, OnlyFilesBelowItsFolderAreServed) {
  for (const char* path : {"%2e%2e/secret", "%2E%2E%2Fsecret", "appui/%2e%2e/%2e%2e/secret", "appui", "none"}) {
    SCOPED_TRACE(path);
    const auto reply = get(service.file_url(path));
    EXPECT_EQ(reply.status, 404);
    EXPECT_EQ(reply.body.find("not served"), std::string::npos);
  }
}

TEST_F(PackageServiceTest, StoppingEndsAStall) {
  service.set_fault("/files/appui/2.zip", {.stall = ServiceFault::kLongestStall});
  std::optional<HttpResponse> got;
  HttpRequest request;
  request.url = service.file_url("appui/2.zip");
  client.request(std::move(request), [&](HttpResponse response) { got = std::move(response); });
  while (service.requests().empty()) {
    client.poll();
    std::this_thread::sleep_for(1ms);
  }
  service.stop();
  while (!got) {
    client.poll();
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_FALSE(got->ok());
}

}  // namespace

namespace {

TEST(PackageServiceFolder, AddsTheNewestArchiveOfEachPackageAndItsPatches) {
  TempRoot root;
  root.write("served/lobby/2.zip", "two");
  root.write("served/lobby/10.zip", "ten");
  root.write("served/lobby/2-10.patch", "p");
  root.write("served/lobby/notes.txt", "left out");
  root.write("served/lobby/x-3.patch", "left out");
  root.write("served/empty/readme", "no archive");
  root.write("served/loose.zip", "not in a package folder");
  host::LoopbackPackageService service(root.path / "served");
  EXPECT_EQ(service.add_folder(), 1);
  service.start();
  host::CurlHttpClient client;
  HttpRequest request;
  request.method = host::HttpMethod::post;
  request.url = service.base() + "update-info";
  request.body = host::HttpForm{{{"list", "lobby;empty"}}};
  const auto rows = complete(client, std::move(request));
  ASSERT_TRUE(rows.ok()) << rows.error;
  const auto lines = lines_of(rows.body);
  ASSERT_EQ(lines.size(), 4u) << rows.body;
  EXPECT_NE(lines[2].find(R"("version":10)"), std::string::npos) << lines[2];
  EXPECT_NE(lines[2].find(R"("path":"Res/maps")"), std::string::npos) << lines[2];

  HttpRequest patches;
  patches.method = host::HttpMethod::post;
  patches.url = service.base() + "version-update-info";
  patches.body = host::HttpJson{R"({"data":{"lobby":{"current_version":2,"to_version":10}}})"};
  const auto patch = complete(client, std::move(patches));
  EXPECT_NE(patch.body.find(service.file_url("lobby/2-10.patch")), std::string::npos) << patch.body;
}

}  // namespace
