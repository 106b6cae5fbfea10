// The host's side of the client logs: the log service they are uploaded
// to, the gathering of the newest logs for packing, and the removal of
// expired ones. The logs lie in the folder "logs" of the host's file root.
#pragma once

#include <functional>
#include <string>

namespace host {

class LogHost {
 public:
  virtual ~LogHost() = default;
  // The log service: a host name, optionally followed by ":" and a port.
  virtual std::string service_host() const = 0;
  // The environment name of the browse address where the host offers no
  // environment string.
  virtual std::string default_environment() const = 0;
  // Gathers the newest `count` files of "logs" into "logs_temp" (emptied
  // first). `done` gets whether that succeeded, later, on the frame loop.
  virtual void pack_latest(int count, std::function<void(bool ok)> done) = 0;
  // Removes, in the background, the files under "logs" last changed more
  // than `max_age_seconds` ago. Nothing is reported back.
  virtual void expire(long long max_age_seconds) = 0;
};

// The system clipboard, where the host offers one.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void copy(std::string text) = 0;
};

}  // namespace host
