// Swapping a new package folder in: a process killed at each point of a
// swap leaves the package installed once the next update run starts, and
// the next swap finishes the job; a swap that cannot rename the new folder
// in keeps the old install.
#include "updater/swap/swap.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "host/archive/background_file_jobs.hpp"
#include "host/http/curl_http_client.hpp"
#include "host/pump.hpp"
#include "temp_root.hpp"
#include "updater/update_run/update_run.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempRoot;
using updater::SwapIn;
using updater::SwapPoint;

// Runs a swap to its end, each attempt right after the previous one.
SwapIn::Result run(SwapIn& swap) {
  // The loop has no pause and no limit of its own; it ends because step() stops answering `again`,
  // at the latest when SwapIn::kAttempts tries have failed.
  for (;;) {
    const auto result = swap.step();
    if (result != SwapIn::Result::again) return result;
  }
}

// A fresh temp root with one installed package holding "one" and its unpacked successor in the
// side folder holding "two". The content of main.lua therefore tells which of the two folders
// stands at the install path.
struct Package {
  TempRoot root;
  // These paths are initialised from `root` and from each other, so `root` has to stay the first
  // member and `update` has to come before the other two.
  fs::path update = root.path / "Update/x";
  fs::path install = update / "Res/maps/appui";
  fs::path side = update / "Res/maps/appui-2_new";

  Package() {
    root.write("Update/x/Res/maps/appui/main.lua", "one");
    root.write("Update/x/Res/maps/appui-2_new/main.lua", "two");
  }
  // Gives an empty string where no main.lua is installed; the table of leftovers below relies on
  // that for its last case.
  std::string installed() const { return read_file(install / "main.lua"); }
};

TEST(Swap, AProcessKilledAtAnyPointLosesNoInstalledPackage) {
  for (const auto point : {SwapPoint::leftovers_cleared, SwapPoint::moved_aside, SwapPoint::moved_in,
                           SwapPoint::dropped_old}) {
    SCOPED_TRACE(static_cast<int>(point));
    Package package;
    // The child has its own memory but works on the same folders, so the parent later finds on
    // disk what the child left. The fork comes before this round's pump, file jobs and HTTP client
    // are built.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SwapIn swap(package.side, package.install);
      swap.on_step = [point](SwapPoint reached) {
        // SIGKILL cannot be caught, so no destructor or handler gets to tidy up: only the renames
        // and removals done so far remain.
        if (reached == point) ::raise(SIGKILL);
      };
      // A child that gets past the chosen point leaves by _exit, without a signal, and the
      // WIFSIGNALED check in the parent then fails.
      run(swap);
      ::_exit(0);
    }
    int status = 0;
    // Waiting for the child also makes sure that it is dead before the parent looks at the
    // folders.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ends at the point";

    // What the next start sees: the package in place as soon as an update
    // run for it starts, before anything is fetched.
    {
      // The block ends the run, the client, the jobs and the pump, in that order, before the
      // second swap works on the same folders.
      host::Pump pump;
      host::BackgroundFileJobs jobs(package.root.path, pump);
      host::CurlHttpClient http;
      updater::PackageRow row;
      row.name = "appui";
      row.version = 2;
      row.path = "Res/maps";
      row.url = "http://127.0.0.1:9/appui/2.zip";
      updater::UpdateRun next({http, jobs, nullptr, [](auto, auto) {}}, package.update, {row}, {});
      // Neither the pump nor the client gets a turn between start() and the checks, so the install
      // has to be put right inside start() itself.
      next.start([] {});
      const std::string now = package.installed();
      // Which one it is depends on the point: killed after moving aside, only the old folder is
      // left and "one" comes back; killed after moving in, "two" is already installed.
      EXPECT_TRUE(now == "one" || now == "two") << "found [" << now << "]";
      EXPECT_FALSE(fs::exists(updater::aside_of(package.install)));
    }

    // The next update unpacks again (when the side folder went) and swaps.
    if (!fs::exists(package.side)) package.root.write("Update/x/Res/maps/appui-2_new/main.lua", "two");
    SwapIn again(package.side, package.install);
    ASSERT_EQ(run(again), SwapIn::Result::done);
    EXPECT_EQ(package.installed(), "two");
    EXPECT_FALSE(fs::exists(package.side));
    EXPECT_FALSE(fs::exists(updater::aside_of(package.install)));
  }
}

TEST(Swap, StepsThroughEveryPointAndInstallsWhereNothingWasInstalled) {
  Package package;
  std::vector<SwapPoint> seen;
  SwapIn swap(package.side, package.install);
  swap.on_step = [&seen](SwapPoint point) { seen.push_back(point); };
  ASSERT_EQ(run(swap), SwapIn::Result::done);
  EXPECT_EQ(seen, (std::vector<SwapPoint>{SwapPoint::leftovers_cleared, SwapPoint::moved_aside,
                                          SwapPoint::moved_in, SwapPoint::dropped_old}));
  EXPECT_EQ(package.installed(), "two");

  // The second half swaps with an empty install path, so there is no old folder to move aside.
  fs::remove_all(package.install);
  package.root.write("Update/x/Res/maps/appui-2_new/main.lua", "fresh");
  SwapIn first(package.side, package.install);
  ASSERT_EQ(run(first), SwapIn::Result::done);
  EXPECT_EQ(package.installed(), "fresh");
}

TEST(Swap, ARenameThatKeepsFailingRestoresThePreviousInstall) {
  Package package;
  fs::remove_all(package.side);  // nothing to rename in
  SwapIn swap(package.side, package.install);
  // Counts the `again` answers only. The last attempt answers `failed` and ends the loop
  // uncounted, which is why five attempts give four tries.
  int tries = 0;
  SwapIn::Result result;
  while ((result = swap.step()) == SwapIn::Result::again) ++tries;
  EXPECT_EQ(result, SwapIn::Result::failed);
  EXPECT_EQ(tries, SwapIn::kAttempts - 1) << "five attempts in all";
  // The old install could be moved aside; the rename of the missing side folder is what failed,
  // and the message names that folder. The old install must then be back under its own name.
  EXPECT_FALSE(swap.failed_moving_aside());
  EXPECT_NE(swap.message().find("appui-2_new"), std::string::npos);
  EXPECT_EQ(package.installed(), "one");
  EXPECT_FALSE(fs::exists(updater::aside_of(package.install)));
}

TEST(Swap, LeftoversOfAnInterruptedSwapArePutRight) {
  struct Case {
    const char* name;
    bool install;
    bool aside;
    updater::Leftover expected;
    const char* installed;
  };
  // The two flags cover all four combinations. An existing install wins: with both folders present
  // "one" stays and the one moved aside is dropped, and only without an install is "old" renamed
  // back.
  const Case cases[] = {
      {"nothing left", true, false, updater::Leftover::none, "one"},
      {"old install beside the new one", true, true, updater::Leftover::dropped, "one"},
      {"only the old install, moved aside", false, true, updater::Leftover::restored, "old"},
      {"nothing installed", false, false, updater::Leftover::none, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Package package;
    if (!c.install) fs::remove_all(package.install);
    // The folder name is written out here rather than taken from aside_of(), so the cases with an
    // old folder also depend on that function using the suffix "-old".
    if (c.aside) package.root.write("Update/x/Res/maps/appui-old/main.lua", "old");
    EXPECT_EQ(updater::clear_leftovers(package.install), c.expected);
    EXPECT_EQ(package.installed(), c.installed);
    EXPECT_FALSE(fs::exists(updater::aside_of(package.install)));
  }
}

}  // namespace
