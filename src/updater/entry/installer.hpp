// What the updater entry does about an out-of-date installer, as plain
// rules: the page a phone's user is sent to, and the launcher program a
// desktop starts, which must be a file of the app's own folder.
#pragma once

#include <string>
#include <string_view>

namespace updater::installer {

// The page that offers the new app: on Android the store page of the app
// the launch argument `from` names, else (and always on iOS) the package
// download page with the entrance address `ip` as its query.
std::string page(bool ios, std::string_view from, std::string_view ip);

// Whether `name` is a bare file name: not empty, no separator, no drive,
// no "..", no NUL, so that the app folder followed by it stays a file of
// that folder.
bool bare_file_name(std::string_view name);

}  // namespace updater::installer
