// The replay download: archive fetched from a loopback server, unpacked
// into the replay folder with the archive kept, and the F5 press only after
// the unpacking succeeded; a failed download or a hostile archive leaves
// the old replay folder as it was and presses nothing.
#include "archive_maker.hpp"
#include "upload_state.hpp"

namespace {

using testing_support::Entry;
using testing_support::make_archive;
using testing_support::read_file;
using testing_support::UploadState;

bool holds(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

struct ReplayRun {
  explicit ReplayRun(const std::vector<Entry>& entries, int status = 200) {
    make_archive(s.file("served.zip"), entries);
    archive = read_file(s.file("served.zip"));
    s.server.routes().Get("/r.zip", [this, status](const httplib::Request&, httplib::Response& response) {
      response.status = status;
      response.set_content(archive, "application/zip");
    });
    s.server.start();
    s.temp.write("Replay/old.rep", "old");
    s.t.run("require 'base.replay'('" + s.server.url("/r.zip") + "')");
  }

  bool ended() {
    return s.frames_until([this] {
      const auto alerts = s.t.lines(host::Level::alert);
      return holds(alerts, "失败") || holds(alerts, "准备播放录像");
    });
  }

  int presses() const {
    int n = 0;
    for (const auto& [which, values] : s.t.stand_ins.switches.applied)
      if (which == host::DevSwitch::function_key && values == std::vector<double>{5}) ++n;
    return n;
  }

  UploadState s;
  std::string archive;
};

TEST(Replay, UnpacksIntoTheReplayFolderKeepsTheArchiveAndPressesF5) {
  ReplayRun run({{"game.rep", "moves"}, {"sub/", "", AE_IFDIR}, {"sub/more.rep", "more"}});
  ASSERT_TRUE(run.ended());
  const auto& s = run.s;
  EXPECT_EQ(read_file(s.file("Replay/game.rep")), "moves");
  EXPECT_EQ(read_file(s.file("Replay/sub/more.rep")), "more");
  EXPECT_EQ(read_file(s.file("Replay/replay.zip")), run.archive);
  EXPECT_FALSE(std::filesystem::exists(s.file("Replay/old.rep")));  // the folder was swapped
  EXPECT_EQ(run.presses(), 1);
  const auto alerts = s.t.lines(host::Level::alert);
  EXPECT_TRUE(holds(alerts, "开始下载录像"));
  EXPECT_TRUE(holds(alerts, "录像下载成功，准备解压录像"));
  EXPECT_TRUE(holds(s.t.lines(host::Level::info), "文件数量 : 3, 已解压 : "));
}

TEST(Replay, FailuresPressNothingAndLeaveTheOldReplay) {
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    int status;
    const char* alert;
  };
  const Case cases[] = {
      {"download refused", {{"game.rep", "x"}}, 404, "录像下载失败, error code: 404"},
      {"entry climbing out", {{"ok.rep", "x"}, {"../../evil.rep", "x"}}, 200, "录像解压失败, error code: 3"},
      {"absolute entry", {{"/tmp/evil.rep", "x"}}, 200, "录像解压失败, error code: 3"},
      {"link out", {{"link", "", AE_IFLNK, "/etc"}}, 200, "录像解压失败, error code: 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReplayRun run(c.entries, c.status);
    ASSERT_TRUE(run.ended());
    EXPECT_TRUE(holds(run.s.t.lines(host::Level::alert), c.alert));
    EXPECT_EQ(run.presses(), 0);
    EXPECT_EQ(read_file(run.s.file("Replay/old.rep")), "old");
    EXPECT_FALSE(std::filesystem::exists(run.s.file("evil.rep")));
    EXPECT_FALSE(std::filesystem::exists(run.s.file("Replay.unpacking")));
    EXPECT_FALSE(std::filesystem::exists(run.s.temp.path.parent_path() / "evil.rep"));
  }
}

TEST(Replay, ASecondDownloadWhileOneRunsIsRefusedAndTheFirstCompletes) {
  ReplayRun run(std::vector<Entry>{{"game.rep", "moves"}});
  // Three more, from this state and from a second state on the same root,
  // while the first is under way.
  const std::string again = "require 'base.replay'('" + run.s.server.url("/r.zip") + "')";
  for (int i = 0; i < 2; ++i) {
    const auto outcome = run.s.t.state->run_string(again);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.error.find("another replay download into this folder is under way") !=
                std::string::npos)
        << outcome.error;
  }
  const auto other = run.s.t.another_state();
  ASSERT_TRUE(other->require("base").ok);
  const auto outcome = other->run_string(again);
  EXPECT_FALSE(outcome.ok) << "a second state shares the folder";
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(read_file(run.s.file("Replay/game.rep")), "moves");
  EXPECT_EQ(read_file(run.s.file("Replay/replay.zip")), run.archive);
  EXPECT_EQ(run.presses(), 1);
  EXPECT_FALSE(holds(run.s.t.lines(host::Level::alert), "失败"));
  // Once it has ended, the next one may run, and runs to its end.
  EXPECT_TRUE(run.s.t.state->run_string(again).ok);
  EXPECT_TRUE(run.s.frames_until([&] { return run.presses() == 2; }));
}

}  // namespace
