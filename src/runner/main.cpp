// client: runs one script state headlessly (see `client --help`).
#include <iostream>

#include "runner/run.hpp"

int main(int argc, char** argv) {
  return runner::command(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
