/*
 * Turns answer codes and field states into the texts and decisions that the dialog's coroutines
 * and handlers use, keeping no state.
 */
#include "startup/register/register_rules.hpp"

namespace startup::registration {

std::string send_code_status(const Code& code) {
  // An empty `whole` equals no number, so such an answer reaches the last line and shows its text.
  if (code.whole == 0) return "发送验证码成功";
  if (code.whole == 1) return "发送验证码失败，无效的手机号";
  return "发送验证码失败，错误码 " + code.text;
}

std::string register_status(const Code& code) {
  if (code.whole == 0) return "注册成功!";
  if (code.whole == 1) return "注册失败，验证码错误";
  if (code.whole == 2) return "注册失败，当前手机号已经注册过账号";
  return "系统错误，错误码 " + code.text;
}

bool retry_without_guest(const Code& code) {
  // An answer without a whole value cannot be one of the final codes.
  if (!code.whole) return true;
  const long long c = *code.whole;
  return c != 0 && c != 1 && c != 2 && c != -1 && c != -2;
}

std::optional<std::string> missing_field(bool phone, bool code, bool password) {
  if (!phone) return "请输入手机号";
  if (!code) return "请输入验证码";
  if (!password) return "请输入密码";
  return std::nullopt;
}

std::string cooldown_caption(int left) {
  if (left <= 0) return kSendCaption;
  return "发送成功(" + std::to_string(left) + ")";
}

}  // namespace startup::registration
