// client: runs one script state headlessly (see `client --help`).
#include <iostream>

#include "runner/options.hpp"
#include "runner/run.hpp"

int main(int argc, char** argv) {
  const runner::ParseResult parsed = runner::parse(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.help) {
    std::cout << runner::kUsage;
    return 0;
  }
  if (!parsed.options) {
    std::cerr << "client: " << parsed.error << '\n' << runner::kUsage;
    return 2;
  }
  return runner::run(*parsed.options, std::cout, std::cerr);
}
