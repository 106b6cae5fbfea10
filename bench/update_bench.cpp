// Bringing 40 packages of 5 MB up to date from the loopback package
// service: eight fetches at once over one multi handle with the digest
// computed as the bytes arrive, the archives unpacked by the file service's
// workers (several at once) into their side folders and swapped in, driven
// by a loop that polls
// as fast as it can (argument 0) or by frames of 16 ms, as the client's
// frame loop drives it (argument 16: the answers, the unpacks' results and
// the delays each wait for the next frame); beside it, in the same
// round, the curl tool fetching the same files eight at a time
// (`curl --parallel --parallel-max 8`). One untimed round of each warms
// the service and the disk; then each round times both, taking turns at
// going first. Counters, the median over the rounds: seconds of each,
// `ours_fetched_s` (when the last of our fetches had ended), `ratio` (the
// median of the rounds' ours / curl; target: at most 1.2) and
// `fetch_ratio` (the same for our fetches alone).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/archive/background_file_jobs.hpp"
#include "host/digest.hpp"
#include "host/headless/package_service.hpp"
#include "host/http/curl_http_client.hpp"
#include "host/pump.hpp"
#include "temp_root.hpp"
#include "updater/update_run/update_run.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing_support::TempRoot;

constexpr int kPackages = 40;
constexpr std::size_t kSize = 5 * 1024 * 1024;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Serves 40 zip archives of incompressible bytes; made once.
struct Catalogue {
  TempRoot root;
  host::Pump pump;
  host::BackgroundFileJobs jobs{root.path, pump};
  host::LoopbackPackageService service{root.path / "served"};
  std::vector<std::string> urls;
  std::vector<std::string> digests;
  bool ready = false;

  Catalogue() {
    std::mt19937_64 random(7);
    std::string bytes(kSize, '\0');
    for (int i = 0; i < kPackages; ++i) {
      for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
        const auto word = random();
        std::memcpy(bytes.data() + at, &word, 8);
      }
      const fs::path source = root.path / "source" / std::to_string(i);
      fs::create_directories(source);
      std::ofstream(source / "data.bin", std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
      const fs::path archive = root.path / "served" / ("pkg" + std::to_string(i)) / "1.zip";
      fs::create_directories(archive.parent_path());
      std::optional<int> code;
      jobs.zip(source.string(), archive.string(), nullptr, [&](host::FileJobResult r) { code = r.code; });
      while (!code) {
        pump.run(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      if (*code != 0) return;
      digests.push_back(*host::md5_file(archive));
    }
    service.start();
    for (int i = 0; i < kPackages; ++i) urls.push_back(service.file_url("pkg" + std::to_string(i) + "/1.zip"));
    ready = true;
  }
};

Catalogue& catalogue() {
  static Catalogue once;
  return once;
}

// Ours: one update run of the 40 packages, polled every `frame_ms` (0: as
// fast as it goes).
// `failure` gets the error of a run that did not succeed.
double update_all(Catalogue& c, const fs::path& folder, double& fetched_s, int frame_ms, std::string& failure) {
  host::CurlHttpClient http;
  std::multimap<Clock::time_point, std::function<void()>> due;
  std::vector<updater::PackageRow> rows;
  for (int i = 0; i < kPackages; ++i) {
    updater::PackageRow row;
    row.name = "pkg" + std::to_string(i);
    row.version = 1;
    row.path = "Res/maps";
    row.url = c.urls[i];
    row.md5 = c.digests[i];
    row.size = static_cast<std::int64_t>(kSize);
    rows.push_back(std::move(row));
  }
  updater::UpdateServices services{http, c.jobs, nullptr,
                                   [&due](std::chrono::milliseconds after, std::function<void()> fn) {
                                     due.emplace(Clock::now() + after, std::move(fn));
                                   }};
  const auto start = Clock::now();
  updater::UpdateHooks hooks;
  int fetched = 0;
  hooks.log = [&](host::Level level, const std::string& text) {
    if (level == host::Level::error) failure = text;
    if (text.rfind("download[", 0) == 0 && text.find("] finish") != std::string::npos && ++fetched == kPackages)
      fetched_s = seconds_since(start);
  };
  updater::UpdateRun run(services, folder, std::move(rows), hooks);
  bool ended = false;
  run.start([&] { ended = true; });
  auto frame = start;
  while (!ended) {
    http.poll();
    c.pump.run(frame_ms > 0 ? frame_ms : 1);
    while (!due.empty() && due.begin()->first <= Clock::now()) {
      auto fn = std::move(due.begin()->second);
      due.erase(due.begin());
      fn();
    }
    if (frame_ms > 0) {
      frame += std::chrono::milliseconds(frame_ms);
      std::this_thread::sleep_until(frame);
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  if (run.status() != "success" && failure.empty()) failure = "the update ended " + run.status();
  return run.status() == "success" ? seconds_since(start) : -1;
}

double curl_all(Catalogue& c, const fs::path& folder) {
  fs::create_directories(folder);
  std::string command = "curl --silent --no-progress-meter --fail --parallel --parallel-max 8";
  for (int i = 0; i < kPackages; ++i)
    command += " -o " + (folder / (std::to_string(i) + ".zip")).string() + " " + c.urls[i];
  const auto start = Clock::now();
  const int code = std::system(command.c_str());
  return code == 0 ? seconds_since(start) : -1;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_Update40PackagesBesideCurl(benchmark::State& state) {
  Catalogue& c = catalogue();
  if (!c.ready) {
    state.SkipWithError("the catalogue could not be made");
    return;
  }
  const int frame_ms = static_cast<int>(state.range(0));
  {
    TempRoot warm;
    double f = 0;
    std::string failure;
    if (update_all(c, warm.path / "Update" / "ours", f, frame_ms, failure) < 0) {
      state.SkipWithError(("the warm-up update failed: " + failure).c_str());
      return;
    }
    if (curl_all(c, warm.path / "curl") < 0) {
      state.SkipWithError("the warm-up round of curl failed (is curl installed?)");
      return;
    }
  }
  std::vector<double> ours, theirs, fetched, ratios, fetch_ratios;
  bool ours_first = true;
  for (auto _ : state) {
    TempRoot work;
    double f = 0, a = 0, b = 0;
    std::string failure;
    if (ours_first) {
      a = update_all(c, work.path / "Update" / "ours", f, frame_ms, failure);
      b = curl_all(c, work.path / "curl");
    } else {
      b = curl_all(c, work.path / "curl");
      a = update_all(c, work.path / "Update" / "ours", f, frame_ms, failure);
    }
    ours_first = !ours_first;
    if (a < 0 || b < 0) {
      state.SkipWithError(a < 0 ? ("an update failed: " + failure).c_str() : "curl failed");
      return;
    }
    ours.push_back(a);
    theirs.push_back(b);
    fetched.push_back(f);
    ratios.push_back(a / b);
    fetch_ratios.push_back(f / b);
  }
  state.counters["ours_s"] = median(ours);
  state.counters["curl_s"] = median(theirs);
  state.counters["ours_fetched_s"] = median(fetched);
  state.counters["ratio"] = median(ratios);
  state.counters["fetch_ratio"] = median(fetch_ratios);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kPackages * static_cast<std::int64_t>(kSize));
}
BENCHMARK(BM_Update40PackagesBesideCurl)->Arg(0)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(7)->UseRealTime();

}  // namespace
