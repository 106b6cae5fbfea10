#include "host/patch/background_patch_tool.hpp"

#include <utility>

#include "host/file_job_runner.hpp"
#include "host/patch/bsdiff_patch.hpp"

namespace host {

namespace fs = std::filesystem;

BackgroundPatchTool::BackgroundPatchTool(fs::path root, Pump& pump) : root_(std::move(root)), worker_(pump) {}

fs::path BackgroundPatchTool::full(const std::string& path) const { return under_root(root_, path); }

void BackgroundPatchTool::apply(std::string old_file, std::string patch_file, std::string new_file, Done done) {
  run_file_job(worker_, active_, nullptr, std::move(done),
               [from = full(old_file), patch = full(patch_file), into = full(new_file)](
                   const FileJobReport&, const FileJobStop& stop) {
                 return patch::apply_files(from, patch, into, stop);
               });
}

}  // namespace host
