/*
 * Renders an exception chain as text: each block is framed on its own and the finished blocks are
 * then joined, so a block without a traceback keeps an empty line there.
 */
#include "framework/exception/exception_text.hpp"

namespace framework {

std::string exception_block_text(const ExceptionBlock& block) {
  std::string text(50, '+');
  text += '\n';
  text += block.class_name;
  text += ": ";
  text += block.message;
  text += '\n';
  if (block.traceback) text += *block.traceback;
  text += '\n';
  text.append(50, '-');
  return text;
}

std::string exception_chain_text(const std::vector<std::string>& blocks_oldest_first) {
  std::string text;
  for (const std::string& block : blocks_oldest_first) {
    if (!text.empty()) text += '\n';
    text += block;
  }
  return text;
}

}  // namespace framework
