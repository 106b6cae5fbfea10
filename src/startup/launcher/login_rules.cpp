/*
 * Turns plain values into decisions without touching Lua: the parity of a user id, and the texts
 * shown for failed connections and logins.
 */
#include "startup/launcher/login_rules.hpp"

#include <cmath>

namespace startup::login {

std::optional<bool> odd_user_id(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // The last digit alone settles the parity, so a long id cannot overflow: "-17" loses its sign,
  // ends in 7 and is odd.
  return (text.back() - '0') % 2 == 1;
}

std::optional<bool> odd_user_id(double number) {
  // NaN and the infinities are turned away before fmod; -3.0 becomes 3.0, leaves 1.0 and is odd.
  if (!std::isfinite(number) || std::trunc(number) != number) return std::nullopt;
  return std::fmod(std::fabs(number), 2.0) == 1.0;
}

std::string connect_error_text(std::string_view code, std::string_view message) {
  std::string text = "连接entrance失败，错误码";
  text += code;
  text += ", ";
  text += message;
  return text;
}

std::optional<FailureTexts> failure_texts(std::int64_t code, std::string_view code_text) {
  if (code == 0 || code == 5) return std::nullopt;
  if (code == 1) return FailureTexts{"登录失败，无效的用户名或密码", "登录失败，无效的用户名或密码"};
  return FailureTexts{"登录失败，错误码" + std::string(code_text), "登录失败，服务器错误"};
}

}  // namespace startup::login
