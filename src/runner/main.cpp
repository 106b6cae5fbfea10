// client: runs one script state headlessly (see `client --help`).
#include <exception>
#include <iostream>

#include "runner/run.hpp"

int main(int argc, char** argv) {
  try {
    return runner::command(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
  } catch (const std::exception& e) {
    // A state that could not be made, a file root that could not be used.
    std::cerr << "client: " << e.what() << '\n';
    return 1;
  }
}
