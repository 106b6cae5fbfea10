// The log upload and the log housekeeping against a loopback log service:
// what is packed and sent, the names, the result the caller gets, the
// dumps kept after a failed crash upload, and expiry by file age.
#include <regex>

#include "upload_state.hpp"

namespace {

using testing_support::read_file;
using testing_support::UploadState;

bool holds(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// A log service that keeps the last upload and answers with `status`.
struct LogService {
  explicit LogService(UploadState& s, int status = 200) {
    s.server.routes().Post("/upload", [this, status](const httplib::Request& request,
                                                    httplib::Response& response) {
      std::lock_guard lock(mutex);
      if (request.has_file("file")) {
        const auto file = request.get_file_value("file");
        name = file.filename;
        body = file.content;
      }
      ++uploads;
      response.status = status;
    });
    s.server.start();
    s.t.stand_ins.logs.service = "127.0.0.1:" + std::to_string(s.server.port());
  }
  std::mutex mutex;
  std::string name;
  std::string body;
  int uploads = 0;
};

// The files of a zip archive, unpacked by the file jobs.
std::map<std::string, std::string> unpacked(UploadState& s, const std::string& archive) {
  s.temp.write("received.zip", archive);
  bool done = false;
  int code = -1;
  s.jobs->unzip("received.zip", "received", {}, [&](host::FileJobResult r) {
    code = r.code;
    done = true;
  });
  EXPECT_TRUE(s.frames_until([&] { return done; }));
  EXPECT_EQ(code, 0);
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(s.file("received")))
    if (entry.is_regular_file())
      files[std::filesystem::relative(entry.path(), s.file("received")).generic_string()] =
          read_file(entry.path());
  return files;
}

TEST(LogUpload, SendsTheNewestLogsUnderASafeNameAndReportsTheResult) {
  UploadState s;
  LogService service(s);
  s.t.stand_ins.environment.text = "127.0.0.1/script/";
  s.t.stand_ins.app.version_number = 3.9;  // the one answer of the host's version
  const std::string bytes("binary\0log\r\n\xff", 14);
  for (int i = 0; i < 4; ++i) {
    const std::string name = "logs/client" + std::to_string(i) + ".log";
    s.temp.write(name, bytes + std::to_string(i));
    s.age(name, 100 - i);  // client3 is the newest
  }
  s.t.run(R"(
    got = nil
    require 'base.upload_log'('log', function(name, url, result) got = {name, url, result} end)
  )");
  ASSERT_TRUE(s.frames_until([&] { return s.t.eval("got ~= nil") == "true"; }));

  const std::string name = s.t.eval("got[1]");
  const std::regex shape(
      R"(\[127\.0\.0\.1_script_\]log--Windows--3--0--GUEST_[A-Za-z0-9_-]+--\d{4}(_\d\d){5}--nil\.zip)");
  EXPECT_TRUE(std::regex_match(name, shape)) << name;
  EXPECT_EQ(s.t.eval("got[3]"), "0");
  {
    std::lock_guard lock(service.mutex);
    EXPECT_EQ(service.name, name);
    const auto files = unpacked(s, service.body);
    ASSERT_EQ(files.size(), 3u);
    for (int i = 1; i < 4; ++i)
      EXPECT_EQ(files.at("client" + std::to_string(i) + ".log"), bytes + std::to_string(i));
  }
  // The browse address: plain HTTP, the environment as given, the date,
  // the prefix without the environment and the rest of the name.
  const std::string rest = name.substr(name.find("--"), name.size() - name.find("--") - 4);
  const std::string url = s.t.eval("got[2]");
  const std::regex address("http://127\\.0\\.0\\.1:\\d+/127\\.0\\.0\\.1/script//\\d{4}-\\d\\d-\\d\\d/log" +
                           std::regex_replace(rest, std::regex(R"([.\[\]])"), R"(\$&)"));
  EXPECT_TRUE(std::regex_match(url, address)) << url;
  EXPECT_EQ(s.t.stand_ins.clipboard.copies, std::vector<std::string>{url});
  EXPECT_FALSE(std::filesystem::exists(s.file(name)));  // the archive goes after the upload
  EXPECT_EQ(s.t.stand_ins.logs.packs, std::vector<int>{3});
  EXPECT_TRUE(holds(s.t.lines(host::Level::info), "result : 0"));
}

TEST(LogUpload, WithoutTheNewestLogsTheWholeFolderGoesAndFailuresReachTheCaller) {
  struct Case {
    int status;
    bool packing_fails;
    const char* expected_result;
  };
  for (const Case c : {Case{200, true, "0"}, Case{500, false, "500"}}) {
    SCOPED_TRACE(c.status);
    UploadState s;
    LogService service(s, c.status);
    s.t.stand_ins.logs.packing_fails = c.packing_fails;
    s.temp.write("logs/a.log", "a");
    s.temp.write("logs/dump/x.dmp", "x");
    s.t.run(R"(
      got = nil
      LOBBY_MAP = 'lobby'
      require 'base.upload_log'('many', function(name, url, result) got = {name, url, result} end, 18)
    )");
    ASSERT_TRUE(s.frames_until([&] { return s.t.eval("got ~= nil") == "true"; }));
    EXPECT_EQ(s.t.eval("got[3]"), c.expected_result);
    EXPECT_TRUE(s.t.eval("got[1]").ends_with("--lobby.zip"));
    EXPECT_EQ(s.t.stand_ins.logs.packs, std::vector<int>{18});
    std::lock_guard lock(service.mutex);
    const auto files = unpacked(s, service.body);
    if (c.packing_fails) {
      EXPECT_EQ(files, (std::map<std::string, std::string>{{"a.log", "a"}, {"dump/x.dmp", "x"}}));
    } else {
      EXPECT_EQ(files, (std::map<std::string, std::string>{{"a.log", "a"}}));
    }
  }
}

TEST(LogHousekeeping, CrashDumpsGoOnlyAfterASuccessfulUpload) {
  for (const int status : {200, 503}) {
    SCOPED_TRACE(status);
    UploadState s;
    LogService service(s, status);
    s.temp.write("logs/a.log", "a");
    s.temp.write("logs/dump/one.dmp", "1");
    s.temp.write("logs/dump/two.dmp", "2");
    s.t.run("require 'base.check_log'.start()");
    EXPECT_TRUE(holds(s.t.lines(host::Level::info), "发现 2 个dump文件"));
    ASSERT_TRUE(s.frames_until([&] {
      std::lock_guard lock(service.mutex);
      return service.uploads == 1 && s.jobs->active() == 0 &&
             holds(s.t.lines(host::Level::info), "result : ");
    }));
    {
      std::lock_guard lock(service.mutex);
      EXPECT_TRUE(service.name.starts_with("crash--")) << service.name;
    }
    const bool kept = status != 200;
    EXPECT_EQ(std::filesystem::exists(s.file("logs/dump/one.dmp")), kept);
    EXPECT_EQ(std::filesystem::exists(s.file("logs/dump/two.dmp")), kept);
    EXPECT_EQ(holds(s.t.lines(host::Level::info), "上传崩溃完毕"), !kept);
    EXPECT_EQ(holds(s.t.lines(host::Level::warn), "保留dump文件"), kept);
  }
}

TEST(LogHousekeeping, ExpiresLogsBySevenDaysOfTheClock) {
  UploadState s;
  constexpr long long day = 24 * 60 * 60;
  s.temp.write("logs/old.log", "o");
  s.temp.write("logs/recent.log", "r");
  s.temp.write("logs/deep/old.log", "d");
  s.temp.write("other/old.log", "x");
  s.age("logs/old.log", 8 * day);
  s.age("logs/recent.log", 6 * day);
  s.age("logs/deep/old.log", 7 * day + 60);
  s.age("other/old.log", 30 * day);
  s.t.run("require 'base.check_log'.start()");
  EXPECT_FALSE(std::filesystem::exists(s.file("logs/old.log")));
  EXPECT_FALSE(std::filesystem::exists(s.file("logs/deep/old.log")));
  EXPECT_TRUE(std::filesystem::exists(s.file("logs/recent.log")));
  EXPECT_TRUE(std::filesystem::exists(s.file("other/old.log")));
  EXPECT_TRUE(holds(s.t.lines(host::Level::info), "没有dump文件"));
  EXPECT_EQ(s.t.stand_ins.logs.expiries, std::vector<long long>{7 * day});

  s.t.clock.advance_ms(2.0 * day * 1000);  // the recent log is now eight days old
  s.t.run("require 'base.check_log'.start()");
  EXPECT_FALSE(std::filesystem::exists(s.file("logs/recent.log")));
}

TEST(LogUpload, TheConsoleAndTheTestHooksAskForTheirUploads) {
  UploadState s({.args = {{"test_id", "sample_20261231142500"}}});
  LogService service(s);
  s.t.run(R"(
    require 'Res/script/common/base/console'
    command['发多log']()
    base.game:send_broadcast('upload_userlog')
  )");
  s.t.driver->frame(16);
  s.t.state->callback("game_events", "on_key_down", "LeftControl");
  s.t.state->callback("game_events", "on_key_down", "L");
  EXPECT_EQ(s.t.stand_ins.logs.packs, (std::vector<int>{18, 18, 3}));

  // The test hook reports the browse address once its upload has ended,
  // and ends the app 5000 ms later.
  s.t.run("require('Res/script/common/auto_test').send_autotest_log(true)");
  const auto& reports = s.t.stand_ins.test_reports.reports;
  ASSERT_TRUE(s.frames_until([&] { return !reports.empty(); }));
  EXPECT_EQ(reports[0].test_id, "sample_20261231142500");
  EXPECT_NE(reports[0].log_url.find("/autotest--"), std::string::npos) << reports[0].log_url;
  EXPECT_EQ(s.t.stand_ins.app.exits(), 0);
  for (int i = 0; i < 320; ++i) s.t.driver->frame(16);
  EXPECT_EQ(s.t.stand_ins.app.exits(), 1);
}

}  // namespace
