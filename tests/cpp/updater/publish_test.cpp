// Publishing a package against a loopback publish service: the registration
// and upload requests as sent, the results the service's answers give, the
// progress notices, and the requests refused before anything is sent.
#include "upload_state.hpp"

namespace {

using testing_support::read_file;
using StateSetup = testing_support::Setup;
using testing_support::UploadState;

struct Received {
  std::vector<std::string> registrations;  // JSON bodies
  std::map<std::string, std::string> fields;
  std::map<std::string, std::string> files;  // name -> content
  int uploads = 0;
};

struct Replies {
  std::string registration = R"({"result": 0})";
  std::string upload = R"({"result": true, "data": "ok"})";
  int upload_status = 200;
};

// The folders of the test's root are absolute as a desktop other than
// Windows writes them.
StateSetup startup_setup() {
  return {.info = {.kind = host::StateKind::application, .platform = "Linux"}};
}

struct Publish {

  explicit Publish(Replies replies = Replies{}, StateSetup setup = startup_setup())
      : s(std::move(setup)) {
    auto& routes = s.server.routes();
    routes.Post("/api/map/update-map-env-info", [this, replies](const httplib::Request& request,
                                                                httplib::Response& response) {
      std::lock_guard lock(mutex);
      got.registrations.push_back(request.body);
      response.set_content(replies.registration, "application/json");
    });
    routes.Post("/api/map/upload-map", [this, replies](const httplib::Request& request,
                                                       httplib::Response& response) {
      std::lock_guard lock(mutex);
      ++got.uploads;
      for (const auto& [name, file] : request.files) {
        if (file.filename.empty()) got.fields[name] = file.content;
        else got.files[name] = file.content;
      }
      response.status = replies.upload_status;
      response.set_content(replies.upload, "application/json");
    });
    s.server.start();
    s.t.stand_ins.lobby.answer("on_upload_token_response",
                               {std::string("ok"), std::string("T0KEN"), std::string("127.0.0.1"),
                                std::int64_t{s.server.port()}});
    s.t.run(R"(
      upload = require 'upload'
      co = require 'Res/script/common/base/co'
      require('base.account').latest_login_info = {user_id = '1001', user_name = 'player', login_way = 999}
      notices = {}
      function publish(params, ensure)
        done = false
        co.async(function()
          ok, res = pcall(upload.upload_map, params, ensure, function(id, text) notices[#notices + 1] = id .. ':' .. text end)
          done = true
        end)
      end
    )");
  }

  bool finished() { return s.frames_until([this] { return s.t.eval("done") == "true"; }); }

  UploadState s;
  std::mutex mutex;
  Received got;
};

TEST(Publish, RegistersBothNamesAndUploadsTheZippedFolder) {
  Publish p;
  p.s.temp.write("pkg/main.lua", "print 1");
  const std::string folder = p.s.file("pkg").string();
  p.s.t.run("publish({package_name = 'pkg', folder = '" + folder +
            "', with_mob = true, upload_data = {packet_type = 3}, request_id = 'r1'}, true)");
  ASSERT_TRUE(p.finished());
  EXPECT_EQ(p.s.t.eval("ok"), "true") << p.s.t.eval("res");
  EXPECT_EQ(p.s.t.eval("res.code"), "0");

  std::lock_guard lock(p.mutex);
  ASSERT_EQ(p.got.registrations.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    p.s.t.run("reg = base.json.decode([==[" + p.got.registrations[i] + "]==])");
    EXPECT_EQ(p.s.t.eval("reg.mapName"), i == 0 ? "pkg" : "pkg_mob");
    EXPECT_EQ(p.s.t.eval("reg.alias .. reg.path .. reg.map_type .. reg.env .. reg.token"),
              "pkgRes/maps3testT0KEN");
    EXPECT_EQ(p.s.t.eval("reg.autoPublish .. reg.encrypt .. reg.patch .. reg.status"), "1010");
  }
  EXPECT_EQ(p.got.fields["mapName"], "pkg");
  EXPECT_EQ(p.got.fields["author"], "游客(1001)");
  EXPECT_EQ(p.got.fields["comment"], "上传者没填");
  EXPECT_EQ(p.got.fields["branch"], "master");
  EXPECT_EQ(p.got.fields["request_id"], "r1");
  EXPECT_EQ(p.got.fields["token"], "T0KEN");
  EXPECT_NE(p.got.fields["upload_data"].find("packet_type"), std::string::npos);
  // The archive sent is the one made beside the folder, which stays.
  ASSERT_EQ(p.got.files.count("pkg"), 1u);
  bool found = false;
  for (const auto& entry : std::filesystem::directory_iterator(p.s.temp.path)) {
    const auto name = entry.path().filename().string();
    if (name.starts_with("pkg") && name.ends_with(".zip")) {
      found = true;
      EXPECT_EQ(read_file(entry.path()), p.got.files["pkg"]);
    }
  }
  EXPECT_TRUE(found);
  for (const auto& line : p.s.t.lines(host::Level::info)) EXPECT_EQ(line.find("T0KEN"), std::string::npos) << line;

  // Progress notices reach the function of their request id only.
  p.s.t.stand_ins.lobby.notify("on_process_package_progress_notify", {std::string("r1"), std::string("50%")});
  p.s.t.stand_ins.lobby.notify("on_process_package_progress_notify", {std::string("r2"), std::string("9%")});
  p.s.t.driver->frame(16);
  EXPECT_EQ(p.s.t.eval("table.concat(notices, ',')"), "r1:50%");
}

TEST(Publish, RefusalsOfTheServiceGiveTheirCodes) {
  struct Case {
    const char* name;
    Replies replies;
    bool ensure;
    const char* code;
    const char* message;
    int registrations;
    int uploads;
  };
  const Case cases[] = {
      {"registration refused", {.registration = R"({"result": 1})"}, true, "1", "更新env_info失败, result: ", 1, 0},
      {"registration true counts", {.registration = R"({"result": true})"}, true, "0", "", 2, 1},
      {"upload result 0 fails", {.upload = R"({"result": 0, "data": {"why": "x"}})"}, false, "3",
       "上传依赖库失败. {", 0, 1},
      {"upload status", {.upload_status = 500}, false, "3", "status[500]", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Publish p(c.replies);
    p.s.temp.write("pkg.zip", "zip");
    p.s.t.run("publish({package_name = 'pkg', with_mob = true, zip_path = '" + p.s.file("pkg.zip").string() +
              "'}, " + (c.ensure ? "true" : "false") + ")");
    ASSERT_TRUE(p.finished());
    EXPECT_EQ(p.s.t.eval("ok"), "true") << p.s.t.eval("res");
    EXPECT_EQ(p.s.t.eval("res.code"), c.code);
    EXPECT_NE(p.s.t.eval("tostring(res.msg)").find(c.message), std::string::npos) << p.s.t.eval("res.msg");
    std::lock_guard lock(p.mutex);
    EXPECT_EQ(static_cast<int>(p.got.registrations.size()), c.registrations);
    EXPECT_EQ(p.got.uploads, c.uploads);
  }
}

TEST(Publish, RequestsRefusedBeforeAnythingIsSent) {
  struct Case {
    const char* name;
    StateSetup setup;
    const char* params;  // FOLDER stands for an absolute folder of the root
    const char* error;
  };
  const Case cases[] = {
      {"both", startup_setup(),
       "{package_name = 'p', zip_path = 'a.zip', folder = FOLDER}", "zip_path和folder应当二选一"},
      {"neither", startup_setup(), "{package_name = 'p'}",
       "zip_path和folder应当二选一, 现在: zip_path[nil] folder[nil]"},
      {"relative folder", startup_setup(),
       "{package_name = 'p', folder = 'pkg'}", "params.folder[pkg] 应该是绝对路径"},
      {"game state", {.info = {.platform = "Linux"}}, "{package_name = 'p', folder = FOLDER}", "unavailable in a game state"},
      {"game state outside its folder", {.info = {.platform = "Linux"}, .args = {{"editor_server_debug", ""}}},
       "{package_name = 'p', folder = FOLDER}", "outside the map's folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Publish p({}, c.setup);
    p.s.temp.write("pkg/a.lua", "x");
    std::string params = c.params;
    if (const auto at = params.find("FOLDER"); at != std::string::npos)
      params.replace(at, 6, "'" + p.s.file("pkg").string() + "'");
    p.s.t.run("publish(" + params + ")");
    ASSERT_TRUE(p.finished());
    EXPECT_EQ(p.s.t.eval("ok"), "false");
    EXPECT_NE(p.s.t.eval("tostring(res)").find(c.error), std::string::npos) << p.s.t.eval("tostring(res)");
    std::lock_guard lock(p.mutex);
    EXPECT_TRUE(p.got.registrations.empty());
    EXPECT_EQ(p.got.uploads, 0);
    EXPECT_EQ(p.s.t.stand_ins.lobby.count("request_upload_token"), 0);
  }
}

TEST(Publish, AGameStateUnderEditorDebuggingPublishesFromItsMapFolder) {
  Publish p({}, {.info = {.main_map_name = "sample", .platform = "Linux"}, .args = {{"editor_server_debug", ""}}});
  // A game state's token comes through the startup state.
  auto startup = p.s.t.another_state({.kind = host::StateKind::application, .main_map_name = "common", .platform = "Linux"});
  ASSERT_TRUE(startup->require("base").ok);
  ASSERT_TRUE(startup->require("base.lobby").ok);
  p.s.temp.write("User/maps/sample/pkg/a.lua", "x");
  p.s.t.run("publish({package_name = 'pkg', folder = '" + p.s.file("User/maps/sample/pkg").string() + "'})");
  ASSERT_TRUE(p.finished());
  EXPECT_EQ(p.s.t.eval("ok"), "true") << p.s.t.eval("tostring(res)");
  EXPECT_EQ(p.s.t.eval("res.code"), "0");
}

}  // namespace
