// Swapping a freshly unpacked package folder into its install folder so
// that no moment leaves the package missing: the installed folder is moved
// aside, the new one renamed in, and only then the old one deleted. A swap
// that cannot rename the new folder in moves the old one back. A swap cut
// short (a crash, a kill) is put right by the next one before it starts:
// an install folder that is missing while its aside folder exists is
// restored from it, and an aside folder beside an install folder is
// deleted.
//
// Each `step` makes one attempt of the stage the swap is at, so the caller
// chooses how to wait between attempts (a coroutine sleep, a plain sleep).
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace updater {

// Where the installed folder waits while the new one is renamed in.
std::filesystem::path aside_of(const std::filesystem::path& install);

// Renames a file or folder; false when the system refused.
bool move(const std::filesystem::path& from, const std::filesystem::path& to);

enum class Leftover { none, restored, dropped, stuck };
// Puts right what an interrupted swap left beside `install`. `stuck` when
// the aside folder could be neither restored nor deleted.
Leftover clear_leftovers(const std::filesystem::path& install);

// Points of a swap reached, in this order; `on_step` hears each as soon as
// it is reached (tests end the process there).
enum class SwapPoint { leftovers_cleared, moved_aside, moved_in, dropped_old };

class SwapIn {
 public:
  static constexpr int kAttempts = 5;

  enum class Result {
    done,    // the new folder is in place
    again,   // an attempt failed; call `step` again after a pause
    failed,  // the attempts are used up; the previous install is in place
  };

  SwapIn(std::filesystem::path side, std::filesystem::path install);

  Result step();
  // After `again`: what the failed attempt was. After `failed`: the error.
  const std::string& message() const { return message_; }
  // True when the failed stage was the move of the previous install.
  bool failed_moving_aside() const { return stage_ == Stage::move_aside; }

  std::function<void(SwapPoint)> on_step;
  // How a folder is moved (tests make it fail); the system's rename unless set.
  std::function<bool(const std::filesystem::path& from, const std::filesystem::path& to)> rename;

 private:
  enum class Stage { leftovers, move_aside, move_in, drop_old, done };
  void reached(SwapPoint point);
  bool move(const std::filesystem::path& from, const std::filesystem::path& to) const;

  std::filesystem::path side_;
  std::filesystem::path install_;
  Stage stage_ = Stage::leftovers;
  int attempts_ = 0;
  std::string message_;
};

}  // namespace updater
