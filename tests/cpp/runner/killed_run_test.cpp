// A client run killed at each of its write steps, then started again: the
// next start leaves nothing of the killed run behind (no temporary of a
// gone writer), and what the killed run had moved into place is whole.
#include <gtest/gtest.h>

#if defined(__x86_64__)
#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempRoot;

#if defined(__x86_64__)

extern "C" char** environ;

fs::path client_program() { return fs::read_symlink("/proc/self/exe").parent_path() / "client"; }

// Whether this machine lets a process trace its child (a sandbox may not).
bool can_trace() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 ? 0 : 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether a system call, at its entry, changes something below `root`:
// opening for writing, creating, renaming, removing, or writing to, changing
// or flushing a file descriptor that names a file there.
bool write_step(pid_t tid, const user_regs_struct& regs, const std::string& root) {
  const auto fd_below_root = [&](unsigned long long fd) {
    std::error_code ec;
    const auto target = fs::read_symlink("/proc/" + std::to_string(tid) + "/fd/" + std::to_string(fd), ec);
    return !ec && target.string().rfind(root, 0) == 0;
  };
  switch (regs.orig_rax) {
    case SYS_open:
      return (regs.rsi & (O_WRONLY | O_RDWR | O_CREAT)) != 0;
    case SYS_openat:
      return (regs.rdx & (O_WRONLY | O_RDWR | O_CREAT)) != 0;
    case SYS_creat:
    case SYS_rename:
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_unlink:
    case SYS_unlinkat:
    case SYS_mkdir:
    case SYS_mkdirat:
    case SYS_link:
    case SYS_linkat:
    case SYS_symlink:
    case SYS_symlinkat:
    case SYS_fchmodat:
      return true;
    case SYS_write:
    case SYS_pwrite64:
    case SYS_writev:
    case SYS_pwritev:
    case SYS_fchmod:
    case SYS_ftruncate:
    case SYS_fsync:
    case SYS_fdatasync:
    case SYS_fallocate:
      return fd_below_root(regs.rdi);
    default:
      return false;
  }
}

// Runs the client, traced, and kills it at the entry of its `kill_at`-th
// write step (counted from 1; 0: never). Gives whether it was killed.
bool run_client(const std::vector<std::string>& args, const std::string& root, int kill_at) {
  std::vector<std::string> all = {client_program().string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The leak check at exit would trace the process's threads itself.
  std::vector<std::string> environment;
  std::string sanitizer = "ASAN_OPTIONS=detect_leaks=0";
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    if (text.rfind("ASAN_OPTIONS=", 0) == 0) {
      sanitizer = text + ":detect_leaks=0";
    } else {
      environment.push_back(text);
    }
  }
  environment.push_back(sanitizer);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);

  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(devnull, STDOUT_FILENO);
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(devnull);
  int status = 0;
  ::waitpid(child, &status, 0);  // stopped at the exec
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr,
           PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_EXITKILL);
  ::ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
  std::map<pid_t, bool> inside;  // per thread: between a call's entry and its exit
  int steps = 0;
  bool killed = false;
  for (;;) {
    const pid_t tid = ::waitpid(-1, &status, __WALL);
    if (tid < 0) break;  // every thread has ended
    if (!WIFSTOPPED(status)) continue;
    const int signal = WSTOPSIG(status);
    int deliver = 0;
    if (signal == (SIGTRAP | 0x80)) {
      bool& in_call = inside[tid];
      in_call = !in_call;
      user_regs_struct regs{};
      if (in_call && !killed && ::ptrace(PTRACE_GETREGS, tid, nullptr, &regs) == 0 &&
          write_step(tid, regs, root) && ++steps == kill_at) {
        ::kill(child, SIGKILL);
        killed = true;
      }
    } else if (signal != SIGTRAP && signal != SIGSTOP) {
      deliver = signal;
    }
    ::ptrace(PTRACE_SYSCALL, tid, nullptr, deliver);
  }
  return killed;
}

// The names below `root` of temporaries (".<name>.<pid>-<n>.tmp",
// "<name>.<pid>-<n>.part"), of any writer.
std::vector<std::string> temporaries(const fs::path& root) {
  std::vector<std::string> found;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    const std::string name = item.path().filename().string();
    const bool tmp = name.size() > 4 && name[0] == '.' && name.ends_with(".tmp");
    if ((tmp || name.ends_with(".part")) && name.find('-') != std::string::npos) {
      found.push_back(item.path().lexically_relative(root).string());
    }
  }
  return found;
}

TEST(KilledRun, TheNextStartLeavesNothingOfARunKilledAtAnyWriteStep) {
  if (!fs::exists(client_program())) GTEST_SKIP() << "no client beside the tests";
  if (!can_trace()) GTEST_SKIP() << "this machine does not let a process trace its child";
  TempRoot scripts;
  // Account saves, a flagged and a plain write, and a patch applied.
  scripts.write("writes.lua",
                "local account = require 'base.account'\n"
                "account.set_token('token', 13)\n"
                "account.save()\n"
                "io.write('User/notes.txt', string.rep('n', 300000))\n"
                "io.write('flag', 'on', true)\n"
                "io.apply_patch('old.bin', 'old-new.patch', 'new.bin', function() end)\n");
  scripts.write("nothing.lua", "");
  const fs::path patch = fs::path(TEST_FIXTURES_DIR) / "patch";
  int killed_runs = 0;
  int left_behind = 0;
  for (int step = 1;; ++step) {
    SCOPED_TRACE("killed at write step " + std::to_string(step));
    TempRoot root;
    const std::string root_text = fs::canonical(root.path).string();
    fs::copy(patch / "old.bin", root.path / "old.bin");
    fs::copy(patch / "old-new.patch", root.path / "old-new.patch");
    const std::vector<std::string> common = {"--kind", "app", "--root", root_text};
    auto args = common;
    args.insert(args.end(), {"--frames", "400", (scripts.path / "writes.lua").string()});
    if (!run_client(args, root_text, step)) break;  // the run wrote all it writes
    ++killed_runs;
    left_behind += static_cast<int>(temporaries(root.path).size());
    auto again = common;
    again.push_back((scripts.path / "nothing.lua").string());
    run_client(again, root_text, 0);
    EXPECT_EQ(temporaries(root.path), std::vector<std::string>{});
    // What took its place is whole: the account file, when there, is a
    // record the next start read back.
    const std::string account = read_file(root.path / "User/user_info.json");
    if (!account.empty()) {
      EXPECT_EQ(account.front(), '{') << account;
    }
    if (fs::exists(root.path / "User/notes.txt")) {
      EXPECT_EQ(read_file(root.path / "User/notes.txt"), std::string(300000, 'n'));
    }
    ASSERT_LT(step, 500) << "the run never ends its writes";
  }
  EXPECT_GT(killed_runs, 5);
  EXPECT_GT(left_behind, 0) << "no kill left a temporary: the test shows nothing";
}

#endif

}  // namespace
