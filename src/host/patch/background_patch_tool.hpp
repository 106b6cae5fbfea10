// The patch tool on a worker thread of its own, so merging a patch never
// waits behind an unpacking.
#pragma once

#include <filesystem>

#include "host/patch_tool.hpp"
#include "host/worker.hpp"

namespace host {

class BackgroundPatchTool final : public PatchTool {
 public:
  // Relative paths are taken under `root`; the answers run on `pump`.
  BackgroundPatchTool(std::filesystem::path root, Pump& pump);
  // Stops the running job at its next step; completions not yet run never are.
  ~BackgroundPatchTool() override = default;

  void apply(std::string old_file, std::string patch_file, std::string new_file, Done done) override;
  std::size_t active() const override { return active_; }

 private:
  std::filesystem::path full(const std::string& path) const;

  std::filesystem::path root_;
  std::size_t active_ = 0;  // touched on the frame loop only
  Worker worker_;           // last: its thread ends before the rest goes
};

}  // namespace host
