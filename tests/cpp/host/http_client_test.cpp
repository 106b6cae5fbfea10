// The HTTP client against a loopback server the tests run themselves:
// bodies as the server receives them, file output moved into place only
// on success, errors, time-outs, progress, concurrent transfers through
// `poll`, and cancelling.
#include "host/http/curl_http_client.hpp"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "host/digest.hpp"
#include "loopback_server.hpp"
#include "temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using host::HttpMethod;
using host::HttpRequest;
using host::HttpResponse;
using testing_support::LoopbackServer;
using testing_support::read_file;
using testing_support::TempRoot;

// What the server received, shared with its threads.
struct Seen {
  // Handlers run on the server's threads while the test thread reads, so the methods below take
  // this lock before touching `requests`.
  std::mutex mutex;
  std::vector<httplib::Request> requests;

  void add(const httplib::Request& request) {
    std::lock_guard lock(mutex);
    requests.push_back(request);
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return requests.size();
  }
  // Returns a copy, which stays valid after the lock is released. With nothing received it gives a
  // default request, so a test fails on its comparisons and does not read the end of an empty
  // vector.
  httplib::Request last() {
    std::lock_guard lock(mutex);
    return requests.empty() ? httplib::Request{} : requests.back();
  }
};

// Lists files and folders of one level. Sorted, because directory iteration has no fixed order and
// the callers compare whole lists.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Gives the bytes 0, 7, 14 and so on; at index 36 the product 252 wraps to 1. The sequence repeats
// after 251 bytes, which fits no power of two, so a buffer that is lost, doubled or swapped shifts
// the content visibly. Index 0 and every multiple of 251 hold a NUL, which shows up code that
// treats a body as a C string.
std::string pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 7 % 251);
  return text;
}

// A loopback port bound and not listened on: connections to it are refused.
struct RefusingPort {
  RefusingPort() {
    // The socket stays open for the life of the object. Closing it early would free the port, and
    // another process could start to listen on it.
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and the system picks a free one in `bind`; getsockname then reads
    // back which one it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("cannot bind a loopback port");
    // The port is held in network byte order and has to be converted before it is printed.
    url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";
  }
  ~RefusingPort() { ::close(fd); }
  // A copy would close the same descriptor a second time, by when the number may belong to another
  // file.
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  int fd = -1;
  std::string url;
};

class HttpClientTest : public ::testing::Test {
 protected:
  // Polls until `done` holds or the limit passes; true when it holds.
  bool pump(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    // The condition is tested before the first poll, so work that is already done passes without
    // one. Completions and progress reports arrive inside client.poll(), so `done` can read plain
    // variables without a lock.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      client.poll();
      // Lets the transfer and server threads work between polls instead of spinning on the
      // processor.
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  // Runs one request to its completion.
  HttpResponse run(HttpRequest request) {
    std::optional<HttpResponse> got;
    // The callback is not run by this call but by a later poll inside `pump`; until then `got`
    // stays empty.
    client.request(std::move(request), [&](HttpResponse response) { got = std::move(response); });
    if (!pump([&] { return got.has_value(); })) {
      // The ASSERT macros return without a value and so need a void function; here the failure is
      // recorded and a default response returned.
      ADD_FAILURE() << "the request did not complete";
      return {};
    }
    return *got;
  }

  // Static, because it needs nothing of the fixture: tests also use it for addresses the loopback
  // server does not own.
  static HttpRequest get(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    return request;
  }
  // The body is a variant-like HttpBody, so the same helper serves forms, JSON text and multipart;
  // the type handed over decides the encoding.
  HttpRequest post(std::string_view path, host::HttpBody body) {
    HttpRequest request;
    request.method = HttpMethod::post;
    request.url = server.url(path);
    request.body = std::move(body);
    return request;
  }

  // Answers "/echo" (any method) with "done" and keeps what arrived.
  void echo() {
    // Runs on a server thread, which is why the request goes through `seen` and not into a plain
    // member.
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
      seen.add(request);
      response.set_content("done", "text/plain");
    };
    // Registered for both methods, so the recorded method tells which one the client really sent.
    server.routes().Get("/echo", handler).Post("/echo", handler);
  }

  // Declared before the server, hence destroyed after it: a handler that is still running can
  // record its request without touching a dead object.
  Seen seen;
  LoopbackServer server;
  host::CurlHttpClient client;  // after the server: its connections close first
  TempRoot root;
};

TEST_F(HttpClientTest, GetKeepsStatusAndBodyInMemoryAndSendsTheHeaders) {
  echo();
  server.routes().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    response.set_content("no such page", "text/plain");
  });
  server.routes().Get("/moved", [this](const httplib::Request&, httplib::Response& response) {
    response.set_redirect(server.url("/echo"));
  });
  server.start();

  // The query is part of the address handed in; the server must see it as the parameter q and not
  // as part of the path.
  HttpRequest request = get(server.url("/echo?q=1"));
  request.headers = {{"X-Token", "abc"}, {"Accept", "text/plain"}};
  const HttpResponse answer = run(std::move(request));
  EXPECT_EQ(answer.code, 0) << answer.error;
  EXPECT_EQ(answer.error, "");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, "done");
  // Counts the body's bytes, four for "done", and not the headers.
  EXPECT_EQ(answer.bytes, 4);
  // No output file was asked for, so the body stays in memory and no path is given.
  EXPECT_EQ(answer.file, "");
  EXPECT_TRUE(answer.ok());
  const httplib::Request arrived = seen.last();
  EXPECT_EQ(arrived.method, "GET");
  EXPECT_EQ(arrived.get_param_value("q"), "1");
  EXPECT_EQ(arrived.get_header_value("X-Token"), "abc");
  EXPECT_EQ(arrived.get_header_value("Accept"), "text/plain");

  struct Case {
    const char* path;
    int status;
    const char* body;
  };
  // Two kinds of result are kept apart: `code` is 0 once an answer has come, and `status` says
  // what the answer was. A 404 thus has code 0 and a readable body and still is not ok().
  const Case cases[] = {
      {"/missing", 404, "no such page"},  // an answer, not a transport error
      {"/moved", 200, "done"},            // redirects are followed
  };
  for (const Case& c : cases) {
    const HttpResponse response = run(get(server.url(c.path)));
    EXPECT_EQ(response.code, 0) << c.path << ": " << response.error;
    EXPECT_EQ(response.status, c.status) << c.path;
    EXPECT_EQ(response.body, c.body) << c.path;
    EXPECT_EQ(response.ok(), c.status == 200) << c.path;
  }
}

TEST_F(HttpClientTest, PostsFormFieldsUrlEncoded) {
  echo();
  server.start();
  // The values hold the characters that carry meaning in this encoding. Sent unescaped, "a b&c=d"
  // would arrive as one field "a b" and another named c, and the + in the last value would turn
  // into a space.
  const HttpResponse answer =
      run(post("/echo", host::HttpForm{{{"maps", "a b&c=d"}, {"suffix", "client"}, {"empty", ""}, {"名", "值+%"}}}));
  EXPECT_TRUE(answer.ok()) << answer.code << " " << answer.status << " " << answer.error;
  EXPECT_EQ(answer.body, "done");
  const httplib::Request arrived = seen.last();
  EXPECT_EQ(arrived.method, "POST");
  EXPECT_EQ(arrived.get_header_value("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(arrived.get_param_value("maps"), "a b&c=d");
  EXPECT_EQ(arrived.get_param_value("suffix"), "client");
  // A field without a value is still sent; has_param tells it from one that was dropped.
  EXPECT_TRUE(arrived.has_param("empty"));
  EXPECT_EQ(arrived.get_param_value("名"), "值+%");
  // The count shows that no value was split into an extra field, which the look-ups by name would
  // not notice.
  EXPECT_EQ(arrived.params.size(), 4u);
}

TEST_F(HttpClientTest, PostsJsonTextUnderItsContentType) {
  echo();
  server.start();
  struct Case {
    std::vector<std::pair<std::string, std::string>> headers;
    const char* content_type;
  };
  // The second header name is in lower case. Header names do not depend on case, so the client has
  // to recognize it as the content type and hold back its default.
  const Case cases[] = {
      {{}, "application/json"},
      {{{"content-type", "application/json; charset=utf-8"}}, "application/json; charset=utf-8"},  // the caller's own
  };
  const std::string text = R"({"list":[{"name":"m","version":3}],"note":"\u00e9"})";
  for (const Case& c : cases) {
    HttpRequest request = post("/echo", host::HttpJson{text});
    request.headers = c.headers;
    const HttpResponse answer = run(std::move(request));
    EXPECT_TRUE(answer.ok()) << answer.error;
    const httplib::Request arrived = seen.last();
    EXPECT_EQ(arrived.body, text);
    // Exactly one header: the default must be replaced by the caller's, not sent beside it.
    EXPECT_EQ(arrived.get_header_value_count("Content-Type"), 1u);
    EXPECT_EQ(arrived.get_header_value("Content-Type"), c.content_type);
  }
}

TEST_F(HttpClientTest, PostsMultipartFieldsAndFilesFromMemoryAndDisk) {
  echo();
  server.start();
  const std::string archive = pattern(70000);  // binary, NUL bytes included
  root.write("logs--2026.zip", archive);
  // The four parts cover the forms a part can take: bare text, text with a type, a file read from
  // disk by its path, and bytes from memory under a given file name.
  const HttpResponse answer = run(post(
      "/echo", host::HttpMultipart{{
                   {.name = "mapName", .content = "pkg"},
                   {.name = "upload_data", .content = R"({"a":1})", .content_type = "application/json"},
                   {.name = "pkg", .file = (root.path / "logs--2026.zip").string()},
                   {.name = "note", .content = std::string("x\0y", 3), .filename = "note.bin",
                    .content_type = "application/octet-stream"},
               }}));
  EXPECT_TRUE(answer.ok()) << answer.error;
  const httplib::Request arrived = seen.last();
  ASSERT_TRUE(arrived.is_multipart_form_data());
  ASSERT_EQ(arrived.files.size(), 4u);
  EXPECT_EQ(arrived.get_file_value("mapName").content, "pkg");
  // A part that is plain text has no file name, so a server takes it as a form field and not as an
  // upload.
  EXPECT_EQ(arrived.get_file_value("mapName").filename, "");
  EXPECT_EQ(arrived.get_file_value("upload_data").content, R"({"a":1})");
  EXPECT_EQ(arrived.get_file_value("upload_data").content_type, "application/json");
  const httplib::MultipartFormData file = arrived.get_file_value("pkg");
  EXPECT_EQ(file.filename, "logs--2026.zip");  // a file part goes under its own name
  EXPECT_EQ(file.content, archive);
  const httplib::MultipartFormData note = arrived.get_file_value("note");
  EXPECT_EQ(note.filename, "note.bin");
  // The length 3 is spelled out because a string built from the bare literal would stop at the NUL
  // and hold just "x".
  EXPECT_EQ(note.content, std::string("x\0y", 3));
  EXPECT_EQ(note.content_type, "application/octet-stream");
}

TEST_F(HttpClientTest, FileOutputReplacesTheTargetOnlyWhenTheTransferEnds) {
  const std::string body = pattern(200000);
  server.routes().Get("/image.png", [&](const httplib::Request&, httplib::Response& response) {
    // The server calls this again with the offset reached so far. At offset 0 it sends 100000 of
    // the 200000 bytes; the second call waits in hold(), so the transfer stands still at a known
    // point.
    response.set_content_provider(body.size(), "image/png",
                                  [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    if (offset == 0) {
                                      sink.write(body.data(), body.size() / 2);
                                      return true;
                                    }
                                    server.hold();  // half sent: wait for the test
                                    sink.write(body.data() + offset, body.size() - offset);
                                    return true;
                                  });
  });
  server.start();
  // The handlers read `body` by reference from a server thread, while the fixture's server
  // outlives this function's locals. Declared after `body`, this object is destroyed before it,
  // also when an ASSERT leaves the test early.
  const testing_support::StopOnExit stop_first(server);
  const fs::path target = root.path / "image.png";
  root.write("image.png", "old");

  std::int64_t received = 0;
  std::optional<HttpResponse> got;
  HttpRequest request = get(server.url("/image.png"));
  request.output_file = target.string();
  // The first argument is the announced total, the second the bytes received so far; only the
  // latter is kept.
  request.on_progress = [&](std::int64_t, std::int64_t now) { received = now; };
  client.request(std::move(request), [&](HttpResponse response) { got = std::move(response); });

  // Once a byte has been reported the first half is on its way and the second cannot follow, so
  // the checks below do not race with the end of the transfer.
  ASSERT_TRUE(pump([&] { return received > 0; }));
  EXPECT_FALSE(got);
  EXPECT_EQ(read_file(target), "old");  // untouched while the body arrives
  // The partial file lies in the target's own folder, so it can be put in place by a rename within
  // one file system. The shorter name sorts first, which fixes the two indexes below.
  const auto during = names_in(root.path);
  ASSERT_EQ(during.size(), 2u);
  EXPECT_EQ(during[0], "image.png");
  EXPECT_TRUE(during[1].starts_with("image.png.") && during[1].ends_with(".part")) << during[1];

  // Lets the handler send the second half; the target may change only from here on.
  server.release();
  ASSERT_TRUE(pump([&] { return got.has_value(); }));
  EXPECT_TRUE(got->ok()) << got->error;
  // The response names the target that was asked for and not the temporary file the body was first
  // written to.
  EXPECT_EQ(got->file, target.string());
  EXPECT_EQ(got->body, "");  // the body went to the file
  EXPECT_EQ(got->bytes, static_cast<std::int64_t>(body.size()));
  EXPECT_EQ(read_file(target), body);
  EXPECT_EQ(names_in(root.path), std::vector<std::string>{"image.png"});  // no temporary file left
}

TEST_F(HttpClientTest, FailedFileOutputLeavesNoFileBehind) {
  server.routes().Get("/image.png", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("png", "image/png");
  });
  server.routes().Get("/missing.png", [](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    response.set_content("not found page", "text/html");
  });
  server.start();
  // Keeps a port that refuses connections for the whole loop, so the transport error does not
  // depend on what else runs on the machine.
  const RefusingPort refused;
  struct Case {
    const char* name;
    std::string url;
    const char* target;  // below the folder
    int code;
    int status;
  };
  // `code` is the transfer's result and `status` the server's. For the missing folder the status
  // is 0: the output fails before an answer is taken. For the folder in the way it is 200: the
  // answer came in full and the failure lies in putting the file in place.
  const Case cases[] = {
      {"an error status", server.url("/missing.png"), "old.png", 0, 404},
      {"a transport error", refused.url, "old.png", CURLE_COULDNT_CONNECT, 0},
      {"a missing folder", server.url("/image.png"), "no/such/folder/new.png", CURLE_WRITE_ERROR, 0},
      {"a folder in the way", server.url("/image.png"), "taken", CURLE_WRITE_ERROR, 200},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so a file left over by one cannot hide or cause a failure in the
    // next.
    TempRoot folder;
    folder.write("old.png", "old");
    // A file cannot be moved over an existing directory, which makes this name a target that fails
    // at the last step.
    fs::create_directory(folder.path / "taken");
    HttpRequest request = get(c.url);
    request.output_file = (folder.path / c.target).string();
    const HttpResponse answer = run(std::move(request));
    EXPECT_EQ(answer.code, c.code) << c.name << ": " << answer.error;
    EXPECT_EQ(answer.status, c.status) << c.name;
    EXPECT_FALSE(answer.ok()) << c.name;
    // The response must not name a file that was not written.
    EXPECT_EQ(answer.file, "") << c.name;
    // curl's general text for a write error says nothing about where; the target's path must be in
    // the message for a caller to act on it.
    if (c.code == CURLE_WRITE_ERROR) {
      EXPECT_NE(answer.error.find(c.target), std::string::npos) << c.name << ": " << answer.error;
    }
    EXPECT_EQ(read_file(folder.path / "old.png"), "old") << c.name;
    // Neither a temporary file nor a new target may remain, after errors early in the transfer as
    // well as after late ones.
    EXPECT_EQ(names_in(folder.path), (std::vector<std::string>{"old.png", "taken"})) << c.name;
    EXPECT_TRUE(fs::is_empty(folder.path / "taken")) << c.name;
  }
}

TEST_F(HttpClientTest, AWriteFailingHalfwayRemovesThePartialFile) {
  // Four times the 64 KiB limit set below, so the write is bound to fail with part of the body
  // already on disk.
  const std::string body = pattern(256 * 1024);
  server.routes().Get("/big", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(body, "application/octet-stream");
  });
  server.start();
  // Files of this process may not grow past 64 KiB; the write fails then.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
  // again without special rights.
  small.rlim_cur = 64 * 1024;
  // By default SIGXFSZ ends the process. Ignored, it lets the write return an error instead, so
  // this has to come before the limit is lowered.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  HttpRequest request = get(server.url("/big"));
  request.output_file = (root.path / "big.bin").string();
  const HttpResponse answer = run(std::move(request));
  // The limit holds for the whole process, so it is lifted before the first expectation. No ASSERT
  // stands between setting and restoring it, since one that failed would leave it in force for the
  // tests that follow.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_EQ(answer.code, CURLE_WRITE_ERROR) << answer.error;
  EXPECT_NE(answer.error.find("big.bin"), std::string::npos) << answer.error;
  EXPECT_FALSE(answer.ok());
  // Neither the first 64 KiB under a temporary name nor the target itself is left.
  EXPECT_TRUE(fs::is_empty(root.path));
}

TEST_F(HttpClientTest, RequestsThatCannotBeMadeEndAsTransportErrorsFromPoll) {
  server.start();
  const RefusingPort refused;

  HttpRequest get_with_body = get(server.url("/x"));
  // The method is still GET, so the body contradicts it. The client must refuse the request and
  // neither drop the body nor change the method.
  get_with_body.body = host::HttpJson{"{}"};
  HttpRequest injected = get(server.url("/x"));
  // Sent as it stands, the line break would end the header and start a second one, "Host:
  // elsewhere", chosen by the value.
  injected.headers = {{"X-Token", "secret\r\nHost: elsewhere"}};
  // The file is not created, so the failure comes from reading the part and not from the server.
  HttpRequest missing_part = post("/x", host::HttpMultipart{{{.name = "f", .file = (root.path / "none.zip").string()}}});
  struct Case {
    const char* name;
    HttpRequest request;
    int code;
  };
  // Not const, because each request is moved out of its case into the client.
  Case cases[] = {
      {"connection refused", get(refused.url), CURLE_COULDNT_CONNECT},
      {"a file address", get("file:///etc/hostname"), CURLE_UNSUPPORTED_PROTOCOL},
      {"another scheme", get("ftp://127.0.0.1/x"), CURLE_UNSUPPORTED_PROTOCOL},
      {"a malformed address", get("http://[::1/x"), CURLE_URL_MALFORMAT},
      {"a GET with a body", std::move(get_with_body), CURLE_BAD_FUNCTION_ARGUMENT},
      {"a header breaking its line", std::move(injected), CURLE_BAD_FUNCTION_ARGUMENT},
      {"a missing file part", std::move(missing_part), CURLE_READ_ERROR},
  };
  for (Case& c : cases) {
    int calls = 0;
    HttpResponse answer;
    // The callback counts its calls as well as keeping the answer, so a second delivery would be
    // noticed.
    client.request(std::move(c.request), [&](HttpResponse response) {
      ++calls;
      answer = std::move(response);
    });
    EXPECT_EQ(calls, 0) << c.name;  // never from inside `request`
    ASSERT_TRUE(pump([&] { return calls > 0; })) << c.name;
    // One more poll after the completion: a finished request must have left the client's list and
    // not be reported again.
    client.poll();
    EXPECT_EQ(calls, 1) << c.name;
    EXPECT_EQ(answer.code, c.code) << c.name << ": " << answer.error;
    EXPECT_NE(answer.error, "") << c.name;
    // The refused header value holds this word. Error texts may end up in logs, so they must not
    // repeat the value.
    EXPECT_EQ(answer.error.find("secret"), std::string::npos) << c.name << ": " << answer.error;
    EXPECT_EQ(answer.status, 0) << c.name;
    EXPECT_FALSE(answer.ok()) << c.name;
  }
  // Refused requests count as active until their completion has been delivered, and no longer.
  EXPECT_EQ(client.active(), 0u);
}

TEST_F(HttpClientTest, ATransferPastItsTimeLimitEndsAsATimeOut) {
  // The handler holds back the whole answer, status line included, so the time-out strikes before
  // a status is known.
  server.routes().Get("/stall", [this](const httplib::Request&, httplib::Response& response) {
    server.hold();
    response.set_content("late", "text/plain");
  });
  server.start();
  HttpRequest request = get(server.url("/stall"));
  request.timeout_ms = 150;
  const auto start = std::chrono::steady_clock::now();
  const HttpResponse answer = run(std::move(request));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(answer.code, CURLE_OPERATION_TIMEDOUT) << answer.error;
  EXPECT_EQ(answer.status, 0);
  EXPECT_EQ(answer.body, "");
  // The lower bound shows that the limit and not some other error ended the transfer; the upper
  // one is wide, to allow for a slow machine.
  EXPECT_GE(took, 150ms);
  EXPECT_LT(took, 3s);
}

TEST_F(HttpClientTest, AStallLimitEndsOnlyATransferThatStopsSendingAndTheDigestFollowsTheBody) {
  // "/drip" sends four pieces 60 ms apart; "/stop" sends one piece and holds.
  server.routes().Get("/drip", [](const httplib::Request&, httplib::Response& response) {
    // A chunked answer has no announced length and ends when the handler calls done(), here at
    // offset 4000.
    response.set_chunked_content_provider("application/octet-stream", [](std::size_t offset, httplib::DataSink& sink) {
      if (offset >= 4 * 1000) {
        sink.done();
        return true;
      }
      std::this_thread::sleep_for(60ms);
      // The letter follows from the offset: 0 gives 'a', 2000 gives 'c'. A lost or repeated piece
      // thus changes both the text and its digest.
      const std::string piece(1000, static_cast<char>('a' + offset / 1000));
      return sink.write(piece.data(), piece.size());
    });
  });
  server.routes().Get("/stop", [this](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("application/octet-stream", [this](std::size_t offset, httplib::DataSink& sink) {
      // After the five bytes of "first" the connection stays open and silent, which is the very
      // case the stall limit is for.
      if (offset > 0) {
        server.hold();
        return false;
      }
      return sink.write("first", 5);
    });
  });
  server.start();
  const testing_support::StopOnExit stop_first(server);

  HttpRequest drip = get(server.url("/drip"));
  // The gaps of 60 ms stay below the limit of 200 ms, while the four pieces together take about
  // 240 ms. A limit counted from the start of the transfer would therefore end this one wrongly.
  drip.stall_timeout_ms = 200;
  drip.digest = true;
  drip.output_file = (root.path / "drip.bin").string();
  const HttpResponse whole = run(std::move(drip));
  ASSERT_TRUE(whole.ok()) << whole.error;
  const std::string body = std::string(1000, 'a') + std::string(1000, 'b') + std::string(1000, 'c') + std::string(1000, 'd');
  EXPECT_EQ(read_file(root.path / "drip.bin"), body);
  // The digest is taken while the body goes to a file and must equal one computed over the whole
  // text at once.
  EXPECT_EQ(whole.md5, host::md5_hex(body));

  HttpRequest stop = get(server.url("/stop"));
  stop.stall_timeout_ms = 200;
  stop.output_file = (root.path / "stop.bin").string();
  const auto start = std::chrono::steady_clock::now();
  const HttpResponse stalled = run(std::move(stop));
  EXPECT_EQ(stalled.code, CURLE_OPERATION_TIMEDOUT) << stalled.error;
  // The handler would hold on, so the early end can come only from the client.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_EQ(stalled.md5, "") << "no digest unless asked for";
  EXPECT_EQ(names_in(root.path), std::vector<std::string>{"drip.bin"}) << "the stalled file is gone";
  // Frees the handler that is still waiting, so that the server can shut down.
  server.release();
}

TEST_F(HttpClientTest, ProgressReportsTheBytesSoFarAndEndsWithTheLastOnesBeforeTheCompletion) {
  constexpr std::size_t kPiece = 32 * 1024;
  constexpr std::size_t kPieces = 4;
  const std::string piece = pattern(kPiece);
  // Shared by both routes: with an announced length the server stops at the total by itself, and
  // without one done() marks the end.
  const auto slow = [&](std::size_t offset, httplib::DataSink& sink) {
    if (offset >= kPiece * kPieces) {
      sink.done();
      return true;
    }
    // The pauses spread the body over several polls; sent in one go it could arrive as a single
    // report.
    if (offset > 0) std::this_thread::sleep_for(30ms);
    sink.write(piece.data(), piece.size());
    return true;
  };
  server.routes().Get("/sized", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(kPiece * kPieces, "application/octet-stream",
                                  [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    return slow(offset, sink);
                                  });
  });
  server.routes().Get("/chunked", [&](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("application/octet-stream", slow);
  });
  server.start();
  const testing_support::StopOnExit stop_first(server);
  struct Case {
    const char* path;
    std::int64_t announced;
  };
  // An answer in chunks carries no length, so its total is reported as 0 throughout and must not
  // be made up from the bytes received.
  const Case cases[] = {{"/sized", kPiece * kPieces}, {"/chunked", 0}};
  for (const Case& c : cases) {
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    // Taken inside the completion. If it equals the final count, no progress report came after the
    // completion.
    std::size_t reports_at_completion = 0;
    std::optional<HttpResponse> got;
    HttpRequest request = get(server.url(c.path));
    request.on_progress = [&](std::int64_t total, std::int64_t received) { reports.emplace_back(total, received); };
    client.request(std::move(request), [&](HttpResponse response) {
      reports_at_completion = reports.size();
      got = std::move(response);
    });
    ASSERT_TRUE(pump([&] { return got.has_value(); })) << c.path;
    EXPECT_TRUE(got->ok()) << c.path << ": " << got->error;
    const auto all = static_cast<std::int64_t>(kPiece * kPieces);
    EXPECT_EQ(got->bytes, all) << c.path;
    ASSERT_GE(reports.size(), 2u) << c.path;
    EXPECT_EQ(reports_at_completion, reports.size()) << c.path;
    // The last report has to reach the full 131072 bytes, so a progress bar driven by it ends at
    // its end.
    EXPECT_EQ(reports.back(), std::make_pair(c.announced, all)) << c.path;
    for (std::size_t i = 0; i < reports.size(); ++i) {
      EXPECT_EQ(reports[i].first, c.announced) << c.path;
      if (i > 0) {
        // Strictly greater: a poll that brought no new bytes must not repeat the previous report.
        EXPECT_GT(reports[i].second, reports[i - 1].second) << c.path;  // only when more came
      }
    }
  }
}

TEST_F(HttpClientTest, ConcurrentTransfersAllCompleteThroughPollOnThePollingThread) {
  // Each request is answered only once all four have arrived together.
  constexpr int kTogether = 4;
  std::mutex mutex;
  std::condition_variable arrived_cv;
  int arrived = 0;
  // The number in the path is sent back as the body, which shows later that each request got an
  // answer of its own.
  server.routes().Get(R"(/together/(\d+))", [&](const httplib::Request& request, httplib::Response& response) {
    std::unique_lock lock(mutex);
    ++arrived;
    arrived_cv.notify_all();
    // Waiting releases the lock, so the other handlers can get in and count themselves. A client
    // that sent its requests one after another would get 503 after three seconds, within the five
    // that `pump` allows, so the test fails with a status instead of hanging.
    const bool all = arrived_cv.wait_for(lock, 3s, [&] { return arrived >= kTogether; });
    response.status = all ? 200 : 503;
    response.set_content(request.matches[1].str(), "text/plain");
  });
  echo();
  server.start();

  const auto polling_thread = std::this_thread::get_id();
  std::vector<std::string> bodies;
  bool chained_done = false;
  int off_thread = 0;
  for (int i = 0; i < kTogether; ++i) {
    // `i` is captured by value, because the loop has moved on by the time the completion runs; the
    // rest lives until the end of the test.
    client.request(get(server.url("/together/" + std::to_string(i))), [&, i](HttpResponse response) {
      // The comparison adds 1 for a callback on another thread. The plain int needs no lock as
      // long as the count stays 0, which is what is being tested.
      off_thread += std::this_thread::get_id() != polling_thread;
      EXPECT_TRUE(response.ok()) << i << ": " << response.status << " " << response.error;
      bodies.push_back(response.body);
      if (i == 0) {  // a completion may start the next request
        // Starts a request while a poll is still handing out completions, so the client's list of
        // requests grows in the middle of that work.
        client.request(get(server.url("/echo")), [&](HttpResponse next) {
          off_thread += std::this_thread::get_id() != polling_thread;
          chained_done = next.ok();
        });
      }
    });
  }
  // No poll has run yet, so none of the four can have been completed, however fast the server is.
  EXPECT_EQ(client.active(), static_cast<std::size_t>(kTogether));
  ASSERT_TRUE(pump([&] { return bodies.size() == kTogether && chained_done; }));
  // The completions may come in whichever order the transfers end.
  std::sort(bodies.begin(), bodies.end());
  EXPECT_EQ(bodies, (std::vector<std::string>{"0", "1", "2", "3"}));
  EXPECT_EQ(off_thread, 0);
  EXPECT_EQ(client.active(), 0u);
}

TEST_F(HttpClientTest, BodiesArriveBetweenPollsAndEachKeepsItsOwnDigest) {
  // Bodies far larger than what the connections buffer: the server sends
  // the last byte of each only once the client has taken most of it.
  constexpr int kBodies = 6;
  constexpr std::size_t kSize = 16 * 1024 * 1024;
  std::vector<std::string> bodies;
  for (int i = 0; i < kBodies; ++i) {
    std::string body(kSize, '\0');
    // Each body starts 13 further along the cycle: the first at 0, the second at 13, the third at
    // 26. Bytes or digests mixed up between transfers would therefore not match.
    for (std::size_t k = 0; k < kSize; ++k) body[k] = static_cast<char>((k * 7 + static_cast<std::size_t>(i) * 13) % 251);
    bodies.push_back(std::move(body));
  }
  // Atomic, because handlers on several server threads raise it while the test thread reads it.
  std::atomic<int> sent{0};
  server.routes().Get(R"(/big/(\d+))", [&](const httplib::Request& request, httplib::Response& response) {
    const std::string& body = bodies[static_cast<std::size_t>(std::stoi(request.matches[1].str()))];
    response.set_content_provider(body.size(), "application/octet-stream",
                                  [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                    // At most 1 MiB for each call, so a 16 MiB body takes at least
                                    // sixteen and depends on the client reading in between.
                                    const std::size_t n = std::min<std::size_t>(length, 1024 * 1024);
                                    if (!sink.write(body.data() + offset, n)) return false;
                                    // Counted once the last piece has been accepted for sending.
                                    // With bodies this large that requires the client to have
                                    // taken in most of the data, though it has not been polled.
                                    if (offset + n == body.size()) ++sent;
                                    return true;
                                  });
  });
  server.start();
  const testing_support::StopOnExit stop_first(server);
  std::vector<std::optional<HttpResponse>> got(kBodies);
  for (int i = 0; i < kBodies; ++i) {
    HttpRequest request = get(server.url("/big/" + std::to_string(i)));
    request.output_file = (root.path / (std::to_string(i) + ".bin")).string();
    request.digest = true;
    // `got` has its full size before the first request, so its elements do not move while
    // callbacks hold a reference to it.
    client.request(std::move(request), [&got, i](HttpResponse response) { got[i] = std::move(response); });
  }
  // No poll meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (sent < kBodies && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  // Has to hold before the first poll below, which could otherwise push the transfers along and
  // hide that they had stopped.
  ASSERT_EQ(sent, kBodies) << "the transfers stood still between polls";
  ASSERT_TRUE(pump([&] { return std::all_of(got.begin(), got.end(), [](const auto& g) { return g.has_value(); }); }, 20s));
  for (int i = 0; i < kBodies; ++i) {
    EXPECT_TRUE(got[i]->ok()) << i << ": " << got[i]->error;
    EXPECT_EQ(got[i]->md5, host::md5_hex(bodies[i])) << i;
    // Compared inside EXPECT_TRUE, so that a failure does not print two bodies of 16 MiB.
    EXPECT_TRUE(read_file(root.path / (std::to_string(i) + ".bin")) == bodies[i]) << i;
  }
}

TEST_F(HttpClientTest, CancelStopsATransferRemovesItsFileAndSilencesItsCallbacks) {
  const std::string body = pattern(100000);
  server.routes().Get("/held", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(body.size(), "application/octet-stream",
                                  [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    // The first call sends half the body; the next one waits, so
                                    // the transfer is sure to be unfinished when it is cancelled.
                                    if (offset > 0) server.hold();
                                    sink.write(body.data() + offset, offset == 0 ? body.size() / 2 : body.size() - offset);
                                    return true;
                                  });
  });
  server.start();
  const testing_support::StopOnExit stop_first(server);
  root.write("held.bin", "old");
  int progress_calls = 0;
  int completions = 0;
  HttpRequest request = get(server.url("/held"));
  request.output_file = (root.path / "held.bin").string();
  request.on_progress = [&](std::int64_t, std::int64_t) { ++progress_calls; };
  const auto id = client.request(std::move(request), [&](HttpResponse) { ++completions; });
  EXPECT_NE(id, 0u);
  // A progress report proves that bytes have arrived, so the temporary file must exist and the
  // cancel meets a running transfer.
  ASSERT_TRUE(pump([&] { return progress_calls > 0; }));
  EXPECT_EQ(names_in(root.path).size(), 2u);  // the temporary file is there

  EXPECT_TRUE(client.cancel(id));
  // There is no poll between the cancel and this check: the file must be gone when `cancel`
  // returns.
  EXPECT_EQ(names_in(root.path), std::vector<std::string>{"held.bin"});  // gone at once
  EXPECT_EQ(read_file(root.path / "held.bin"), "old");
  EXPECT_EQ(client.active(), 0u);
  server.release();
  // Noted after the cancel; a report already queued from the first half must not be delivered any
  // more.
  const int progress_before = progress_calls;
  // Polling goes on for about 50 ms with the server released, which gives a late callback the
  // chance to appear.
  for (int i = 0; i < 50; ++i) {
    client.poll();
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(progress_calls, progress_before);
  EXPECT_FALSE(client.cancel(id));  // no longer in flight
  // An id that was not handed out is answered with false, just like one whose transfer is over.
  EXPECT_FALSE(client.cancel(id + 100));
}

TEST_F(HttpClientTest, CallbacksMayCancelTheirOwnOrAnotherTransfer) {
  const std::string body = pattern(128 * 1024);
  server.routes().Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(body.size(), "application/octet-stream",
                                  [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    if (offset > 0) std::this_thread::sleep_for(20ms);
                                    // Eight pieces of 16384 bytes with 20 ms between them take
                                    // about 140 ms, so the first report comes long before the end
                                    // and the cancel has something to stop.
                                    sink.write(body.data() + offset, std::min<std::size_t>(16384, body.size() - offset));
                                    return true;
                                  });
  });
  server.start();
  const testing_support::StopOnExit stop_first(server);

  // A progress callback cancels its own transfer, polls, then goes on using
  // what it holds.
  int progress_calls = 0;
  int completions = 0;
  host::HttpClient::RequestId own = 0;
  std::string after_cancel;
  HttpRequest request = get(server.url("/slow"));
  request.output_file = (root.path / "slow.bin").string();
  // `own` is captured by reference, since its value is known only when `request` returns; that is
  // in time, as callbacks wait for a poll. The lambda owns the 64-character `held`, so if `cancel`
  // destroyed the callback while it runs, the read after it would touch freed memory.
  request.on_progress = [&, held = std::string(64, 'h')](std::int64_t, std::int64_t) {
    ++progress_calls;
    EXPECT_TRUE(client.cancel(own));
    client.poll();  // does nothing from inside a callback
    after_cancel = held;
  };
  own = client.request(std::move(request), [&](HttpResponse) { ++completions; });
  ASSERT_TRUE(pump([&] { return progress_calls > 0; }));
  for (int i = 0; i < 20; ++i) client.poll();
  // The cancel takes effect at once: later polls bring no second report, though the server may
  // have sent more.
  EXPECT_EQ(progress_calls, 1);
  EXPECT_EQ(after_cancel, std::string(64, 'h'));
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(fs::is_empty(root.path));

  // Two requests end in the same poll; the first one's completion cancels
  // the second, which then never completes.
  HttpRequest refused_a = get("ftp://127.0.0.1/a");
  HttpRequest refused_b = get("ftp://127.0.0.1/b");
  host::HttpClient::RequestId second = 0;
  int first_calls = 0;
  int second_calls = 0;
  client.request(std::move(refused_a), [&](HttpResponse) {
    ++first_calls;
    // Succeeds although the second transfer has already failed: until its completion is delivered,
    // a request still counts as in flight and can be cancelled.
    EXPECT_TRUE(client.cancel(second));
  });
  second = client.request(std::move(refused_b), [&](HttpResponse) { ++second_calls; });
  ASSERT_TRUE(pump([&] { return first_calls > 0; }));
  // Further polls give the second completion its chance to show up after all.
  for (int i = 0; i < 5; ++i) client.poll();
  EXPECT_EQ(first_calls, 1);
  EXPECT_EQ(second_calls, 0);
  EXPECT_EQ(client.active(), 0u);
}

TEST_F(HttpClientTest, ACallbackThatThrowsLeavesTheOtherCompletionsToTheNextPoll) {
  std::vector<std::string> order;
  client.request(get("ftp://127.0.0.1/a"), [&](HttpResponse) {
    order.push_back("a");
    throw std::runtime_error("from a completion");
  });
  client.request(get("ftp://127.0.0.1/b"), [&](HttpResponse) { order.push_back("b"); });
  // Both are refused by the transfer thread; the poll that delivers the
  // first throws out of its callback.
  bool thrown = false;
  // Written out instead of using `pump`, because the exception leaves client.poll() and has to be
  // caught around that one call.
  for (const auto deadline = std::chrono::steady_clock::now() + 5s;
       !thrown && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(1ms)) {
    try {
      client.poll();
    } catch (const std::runtime_error&) {
      thrown = true;
    }
  }
  ASSERT_TRUE(thrown);
  // The exception ends this poll at once, before the second completion is handed out.
  EXPECT_EQ(order, std::vector<std::string>{"a"});
  // The client must still be usable after the throw: the next poll delivers "b" and does not
  // repeat "a".
  ASSERT_TRUE(pump([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(client.active(), 0u);
}

TEST_F(HttpClientTest, AClientGoingAwayRemovesItsTemporaryFilesWithoutCallingBack) {
  server.routes().Get("/held", [this](const httplib::Request&, httplib::Response& response) {
    // Announces two bytes, sends one and holds the other, so the client below is destroyed in the
    // middle of a transfer.
    response.set_content_provider(2, "text/plain", [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
      if (offset > 0) server.hold();
      sink.write("x", 1);
      return true;
    });
  });
  server.start();
  const testing_support::StopOnExit stop_first(server);
  int calls = 0;
  {
    // A client of its own instead of the fixture's, so that its end falls inside the test, where
    // its effects can be checked.
    host::CurlHttpClient other;
    HttpRequest request = get(server.url("/held"));
    request.output_file = (root.path / "held.bin").string();
    request.on_progress = [&](std::int64_t, std::int64_t) { ++calls; };
    // Adds 100 where a progress report adds 1, so the sum tells the two apart: 1 means one report
    // and no completion, 101 would mean that both came.
    other.request(std::move(request), [&](HttpResponse) { calls += 100; });
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (calls == 0 && std::chrono::steady_clock::now() < deadline) {
      other.poll();
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(calls, 1);
    // Makes sure the partial file exists, as otherwise the empty folder at the end would prove
    // nothing.
    EXPECT_FALSE(fs::is_empty(root.path));
  }
  // Unchanged after the destructor has run: it drops the unfinished request without reporting it
  // as failed.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(fs::is_empty(root.path));
}

}  // namespace
