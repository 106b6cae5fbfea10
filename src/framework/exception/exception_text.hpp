// The text form of an exception chain.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace framework {

struct ExceptionBlock {
  std::string class_name;
  std::string message;
  std::optional<std::string> traceback;
};

// One block: a line of 50 "+", "<class>: <message>", the traceback, and a
// line of 50 "-" with no newline after it.
std::string exception_block_text(const ExceptionBlock& block);

// The blocks of a chain, oldest first, one newline between them.
std::string exception_chain_text(const std::vector<std::string>& blocks_oldest_first);

}  // namespace framework
