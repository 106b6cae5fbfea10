/*
 * Runs patch merges as file jobs on the tool's worker: names become full paths under the root, and
 * the job builds the new file and then computes its MD5.
 */
#include "host/patch/background_patch_tool.hpp"

#include <utility>

#include "host/digest.hpp"
#include "host/file_job_runner.hpp"
#include "host/patch/bsdiff_patch.hpp"

namespace host {

namespace fs = std::filesystem;

BackgroundPatchTool::BackgroundPatchTool(fs::path root, Pump& pump) : root_(std::move(root)), worker_(pump) {}

fs::path BackgroundPatchTool::full(const std::string& path) const { return under_root(root_, path); }

void BackgroundPatchTool::apply(std::string old_file, std::string patch_file, std::string new_file, Done done) {
  fs::path from = full(old_file);
  fs::path patch = full(patch_file);
  fs::path into = full(new_file);
  // The job captures the paths by value because it can run after this call has returned.
  run_file_job(worker_, active_, {from, patch, into}, nullptr, std::move(done),
               [from, patch, into](const FileJobReport&, const FileJobStop& stop) {
                 FileJobResult result = patch::apply_files(from, patch, into, stop);
                 if (result.ok()) {
                   // The digest is computed from the finished file on disk, so a file that cannot
                   // be read back turns a successful merge into a failure.
                   auto digest = md5_file(into);
                   if (!digest) return FileJobResult{kFileJobUnreadable, "cannot read " + into.string(), {}};
                   result.md5 = std::move(*digest);
                 }
                 return result;
               });
}

}  // namespace host
