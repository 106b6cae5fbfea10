/*
 * Stateless mapping of login codes and try counts to dialog texts and a retry decision.
 */
#include "lobby/disconnect/recovery_rules.hpp"

namespace lobby::disconnect {

std::string login_error_text(std::int64_t code) {
  switch (code) {
    case 1: return "游戏局已满";
    case 2: return "无权限";
    case 3: return "服务器异常了";
    case 4: return "槽位被占用了";
    case 5: return "槽位非法";
    case 6: return "游戏已经结束";
    case 7: return "兄弟，你账号被封了吧！";
    default: return "未知错误";
  }
}

// Try 4 still shows its number; try 5 does not.
std::string reconnect_text(int tries) {
  if (tries >= 1 && tries <= 4) return "努力重连中 (" + std::to_string(tries) + ") ...";
  return "努力重连中，网络状况不佳 ...";
}

// on_login passes -1 for a non-integer code, so that is retried.
bool login_retried(std::int64_t code) { return code != 0 && code != 5; }

}  // namespace lobby::disconnect
