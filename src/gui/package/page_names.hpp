// The page folders of a map's editor pages: a page name names one folder
// directly under the page root, so it holds no path separator and is not
// "." or "..".
#pragma once

#include <string>
#include <string_view>

namespace gui::package {

bool page_name_allowed(std::string_view name);

// The script file `script` ("component" or "template") of the page under
// the open map's folder.
std::string page_script_path(std::string_view map_folder, std::string_view page, std::string_view script);

}  // namespace gui::package
