// Fetching package files from the loopback package service through the
// fault families: each attempt goes to the next candidate, a pass that
// failed everywhere is followed by another, up to five; what is left on
// disk is the checked file or nothing.
#include "updater/fetch/fetcher.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/digest.hpp"
#include "host/headless/package_service.hpp"
#include "host/http/curl_http_client.hpp"
#include "temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using host::ServiceFault;
using testing_support::read_file;
using testing_support::TempRoot;
using Clock = std::chrono::steady_clock;

// The delays of a fetcher, run by the same loop that polls the client.
struct Loop {
  // Ordered by due time, with equal times allowed, so the first entry is the next one to run.
  std::multimap<Clock::time_point, std::function<void()>> due;

  // The returned function keeps a pointer to this Loop, so the Loop has to outlive the fetcher
  // that uses it. It only stores the callback; nothing runs until run() is looping.
  updater::Delay delay() {
    return [this](std::chrono::milliseconds after, std::function<void()> fn) {
      due.emplace(Clock::now() + after, std::move(fn));
    };
  }
  // Polls the client and runs due delays on the calling thread until done() holds. Reaching the
  // limit records a test failure but still returns, so callers check their result afterwards.
  template <typename Done>
  void run(host::HttpClient& http, Done done, std::chrono::seconds limit = 20s) {
    const auto deadline = Clock::now() + limit;
    while (!done() && Clock::now() < deadline) {
      http.poll();
      while (!due.empty() && due.begin()->first <= Clock::now()) {
        // Taken out and erased before the call, because the callback may add another delay; if
        // that one sorted first, erasing begin() afterwards would remove the wrong entry.
        auto fn = std::move(due.begin()->second);
        due.erase(due.begin());
        fn();
      }
      std::this_thread::sleep_for(1ms);
    }
    if (!done()) ADD_FAILURE() << "the fetch did not end";
  }
};

// Large enough that the cuts at 10 and 5000 bytes both fall inside the body.
const std::string kBody(100000, 'p');

// Serves the same bytes under two paths, so one digest fits both candidates and only the faults
// tell them apart.
class FetcherTest : public ::testing::Test {
 protected:
  FetcherTest() {
    root.write("served/appui/3.zip", kBody);
    root.write("served/cdn/appui/3.zip", kBody);
  }

  TempRoot root;
  Loop loop;
};

// A close_after of zero counts as a fault too, since only a negative value means no cut.
bool any(const ServiceFault& f) { return f.status != 0 || f.close_after >= 0 || f.wrong_bytes || f.stall.count() > 0; }

// The request counts of each row show the order of attempts: first candidate, second candidate,
// then the next pass from the first again.
TEST_F(FetcherTest, FaultFamiliesAgainstTheCandidatesAndPasses) {
  auto with = [](ServiceFault fault, int times) {
    fault.times = times;
    return fault;
  };
  struct Case {
    const char* name;
    ServiceFault cdn;     // the first candidate's fault
    ServiceFault origin;  // the second's
    bool ok;
    int cdn_requests;
    int origin_requests;
    const char* error;  // the start of the last error, when not ok
    bool upper_case_digest = false;
    bool stale_file = false;
  };
  // With 500 on both twice, the attempts run cdn, origin, cdn, origin, cdn: three and two
  // requests, and the fifth succeeds. When everything fails, five passes over two candidates give
  // five requests each.
  const Case cases[] = {
      {"no fault", {}, {}, true, 1, 0, ""},
      {"body cut off", with({.close_after = 5000}, ServiceFault::kAlways), {}, true, 1, 1, ""},
      {"wrong bytes", with({.wrong_bytes = true}, ServiceFault::kAlways), {}, true, 1, 1, ""},
      {"404", with({.status = 404}, ServiceFault::kAlways), {}, true, 1, 1, ""},
      {"500 on both, twice", with({.status = 500}, 2), with({.status = 500}, 2), true, 3, 2, ""},
      {"stall", with({.stall = 3000ms}, 1), {}, true, 1, 1, ""},
      {"every attempt fails", with({.status = 500}, ServiceFault::kAlways),
       with({.status = 500}, ServiceFault::kAlways), false, 5, 5, "download zip[http"},
      {"wrong bytes everywhere", with({.wrong_bytes = true}, ServiceFault::kAlways),
       with({.wrong_bytes = true}, ServiceFault::kAlways), false, 5, 5, "check md5 failed. url[http"},
      {"digest in upper case", {}, {}, true, 1, 0, "", true},
      {"a stale partial file in the cache", with({.close_after = 10}, 1), {}, true, 1, 1, "", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new service for each row starts with no recorded requests and no faults left from the row
    // before.
    host::LoopbackPackageService local(root.path / "served");
    local.start();
    const std::string cdn_path = "/files/cdn/appui/3.zip";
    const std::string origin_path = "/files/appui/3.zip";
    if (any(c.cdn)) local.set_fault(cdn_path, c.cdn);
    if (any(c.origin)) local.set_fault(origin_path, c.origin);

    const fs::path file = root.path / "Update/cache/maps/appui/3.zip";
    // The old content must be neither kept nor continued: the file has to equal the whole body in
    // the end.
    if (c.stale_file) root.write("Update/cache/maps/appui/3.zip", "partial");
    std::string md5 = host::md5_hex(kBody);
    // The digest helper's text is raised to capitals here, so the fetcher has to compare digests
    // without regard to case.
    if (c.upper_case_digest) std::transform(md5.begin(), md5.end(), md5.begin(), ::toupper);

    host::CurlHttpClient http;
    // The stall limit of 300 ms lies well below the 3000 ms stall of the table, so that attempt is
    // given up and the second candidate is asked.
    updater::Fetcher fetcher(http, loop.delay(), {.passes = 5, .pause = 10ms, .connect_timeout_ms = 2000,
                                                  .stall_timeout_ms = 300});
    std::int64_t bytes = 0;
    std::vector<std::string> failures;
    std::optional<updater::FetchResult> result;
    updater::FetchJob job;
    job.candidates = {local.file_url("cdn/appui/3.zip"), local.file_url("appui/3.zip")};
    job.file = file.string();
    job.md5 = md5;
    // Each call brings the bytes that are new since the last one, not a running total.
    job.on_bytes = [&](std::int64_t more) { bytes += more; };
    job.on_failure = [&](const std::string&, const std::string& error) { failures.push_back(error); };
    fetcher.fetch(job, [&](updater::FetchResult r) { result = std::move(r); });
    loop.run(http, [&] { return result.has_value(); });
    ASSERT_TRUE(result);

    EXPECT_EQ(result->ok, c.ok) << result->error;
    const auto all = local.requests();
    const auto count = [&](const std::string& path) {
      return std::count_if(all.begin(), all.end(), [&](const auto& r) { return r.path == path; });
    };
    EXPECT_EQ(count(cdn_path), c.cdn_requests);
    EXPECT_EQ(count(origin_path), c.origin_requests);
    EXPECT_EQ(result->attempts, c.cdn_requests + c.origin_requests);
    // The failure callback runs once for each failed attempt, and a fetch that succeeds has
    // exactly one attempt without it: five attempts with 500 on both twice give four failures.
    EXPECT_EQ(static_cast<int>(failures.size()), result->attempts - (c.ok ? 1 : 0));
    if (c.ok) {
      EXPECT_EQ(result->file, file.string());
      EXPECT_EQ(read_file(file), kBody);
      // Only a lower bound holds: a body cut at 5000 bytes can add its part to the 100000 of the
      // attempt that succeeded.
      EXPECT_GE(bytes, static_cast<std::int64_t>(kBody.size())) << "a failed attempt's bytes stay counted";
    } else {
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test.
      EXPECT_EQ(result->error.rfind(c.error, 0), 0u) << result->error;
      EXPECT_NE(result->error.find(origin_path), std::string::npos) << "the last candidate's error";
      EXPECT_FALSE(fs::exists(file)) << "no unchecked file stays";
    }
    // Nothing but the cache file is left beside it.
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
      EXPECT_EQ(entry.path(), file) << "left behind: " << entry.path();
    // The root is shared by all rows, so the cache is cleared to keep one row's file out of the
    // next.
    fs::remove_all(root.path / "Update");
    local.stop();
  }
}

TEST_F(FetcherTest, ARefusedConnectionFailsEachAttemptAndCancelSilencesAFetch) {
  host::LoopbackPackageService service(root.path / "served");
  service.start();
  host::CurlHttpClient client;
  updater::Fetcher fetcher(client, loop.delay(), {.passes = 2, .pause = 5ms});
  std::optional<updater::FetchResult> result;
  updater::FetchJob job;
  // Nothing is expected to listen on this loopback port, so each connection is refused. One
  // candidate and two passes give the two attempts checked below.
  job.candidates = {"http://127.0.0.1:1/none.zip"};
  job.file = (root.path / "cache/none.zip").string();
  job.md5 = "00";
  fetcher.fetch(job, [&](updater::FetchResult r) { result = std::move(r); });
  loop.run(client, [&] { return result.has_value(); });
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->ok);
  EXPECT_EQ(result->attempts, 2);
  // 7 is libcurl's code for a connection that could not be made.
  EXPECT_NE(result->error.find("code[7]"), std::string::npos) << result->error;

  bool called = false;
  // This address can be reached, so silence afterwards comes from the cancel and not from a dead
  // service.
  job.candidates = {service.file_url("appui/3.zip")};
  const auto id = fetcher.fetch(job, [&](updater::FetchResult) { called = true; });
  fetcher.cancel(id);
  // The fetch is gone as soon as cancel returns, without another poll.
  EXPECT_EQ(fetcher.active(), 0u);
  const auto until = Clock::now() + 200ms;
  // Keeps polling and running delays for 200 ms, so a leftover transfer or pause would have its
  // chance to call back. The condition is only the time, far below the loop's own limit.
  loop.run(client, [&] { return Clock::now() > until; });
  EXPECT_FALSE(called);
}

}  // namespace
