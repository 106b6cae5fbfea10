#include "updater/swap/swap.hpp"

#include <system_error>
#include <utility>

namespace updater {

namespace fs = std::filesystem;

namespace {

bool present(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

bool remove_tree(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  return !ec && !present(path);
}

}  // namespace

bool move(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  return !ec;
}

fs::path aside_of(const fs::path& install) {
  fs::path aside = install;
  aside += "-old";
  return aside;
}

Leftover clear_leftovers(const fs::path& install) {
  const fs::path aside = aside_of(install);
  if (!present(aside)) return Leftover::none;
  if (present(install)) return remove_tree(aside) ? Leftover::dropped : Leftover::stuck;
  return move(aside, install) ? Leftover::restored : Leftover::stuck;
}

SwapIn::SwapIn(fs::path side, fs::path install) : side_(std::move(side)), install_(std::move(install)) {}

bool SwapIn::move(const fs::path& from, const fs::path& to) const {
  return rename ? rename(from, to) : updater::move(from, to);
}

void SwapIn::reached(SwapPoint point) {
  if (on_step) on_step(point);
}

SwapIn::Result SwapIn::step() {
  const fs::path aside = aside_of(install_);
  switch (stage_) {
    case Stage::leftovers:
      if (clear_leftovers(install_) == Leftover::stuck) {
        message_ = "cannot clear " + aside.string();
        return Result::failed;
      }
      reached(SwapPoint::leftovers_cleared);
      stage_ = Stage::move_aside;
      [[fallthrough]];
    case Stage::move_aside:
      if (present(install_) && !move(install_, aside)) {
        message_ = "cannot move " + install_.string() + " aside";
        if (++attempts_ < kAttempts) return Result::again;
        return Result::failed;
      }
      reached(SwapPoint::moved_aside);
      stage_ = Stage::move_in;
      attempts_ = 0;
      [[fallthrough]];
    case Stage::move_in:
      if (!move(side_, install_)) {
        message_ = "cannot rename " + side_.string() + " to " + install_.string();
        if (++attempts_ < kAttempts) return Result::again;
        // The previous install goes back; a failure here is put right by the
        // next swap's leftover check.
        if (present(aside)) move(aside, install_);
        return Result::failed;
      }
      reached(SwapPoint::moved_in);
      stage_ = Stage::drop_old;
      [[fallthrough]];
    case Stage::drop_old:
      // An aside folder that stays is deleted by the next swap.
      if (present(aside)) remove_tree(aside);
      reached(SwapPoint::dropped_old);
      stage_ = Stage::done;
      [[fallthrough]];
    case Stage::done:
      break;
  }
  message_.clear();
  return Result::done;
}

}  // namespace updater
