// The page that embeds the client in the browser build. The host carries
// script text into the page: a call evaluates it and answers with the
// result as text, a run only runs it.
#pragma once

#include <string>
#include <string_view>

namespace host {

class WebPage {
 public:
  virtual ~WebPage() = default;
  virtual std::string evaluate(std::string_view script) = 0;
  virtual void run(std::string_view script) = 0;
};

}  // namespace host
