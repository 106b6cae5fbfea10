// What the app asks of the operating system around it: a web page opened
// in the system browser, and another program of the app's folder started
// (the launcher that replaces the installed app) with a command line.
#pragma once

#include <string>
#include <string_view>

namespace host {

class Browser {
 public:
  virtual ~Browser() = default;
  // Opens `url` in the system browser; nothing is reported back.
  virtual void open_url(std::string_view url) = 0;
};

class Programs {
 public:
  virtual ~Programs() = default;
  // The folder the app is installed in, ending with a separator.
  virtual std::string app_folder() const = 0;
  // The app's own command line, as it was started.
  virtual std::string command_line() const = 0;
  // Starts the program at `path` with `command_line`; false when it could
  // not be started.
  virtual bool start(const std::string& path, const std::string& command_line) = 0;
};

}  // namespace host
