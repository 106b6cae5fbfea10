// The registration dialog's texts and decisions, apart from the state: the
// status line for each answer of the login service, when the registration
// tries again without the guest id, which field is still empty, and the
// send-code button's caption during its cool-down.
#pragma once

#include <optional>
#include <string>

namespace startup::registration {

inline constexpr int kCooldownSeconds = 60;
inline constexpr const char* kSendCaption = "发送验证码";

// An answer of the login service: its whole value when it is a whole
// number, and its text as the status line shows it.
struct Code {
  std::optional<long long> whole;
  std::string text;
};

inline Code code_of(long long whole) { return {whole, std::to_string(whole)}; }

std::string send_code_status(const Code& code);
std::string register_status(const Code& code);

// The first try binds the guest id. Its answers 0, 1, 2 (the account was
// made, the code is wrong, the phone has an account) and the proxy's -1
// and -2 (no entrance, no answer in time: the first try may have made the
// account) are final; any other code is a failure to bind the guest, and
// the registration tries again without the guest id.
bool retry_without_guest(const Code& code);

// The status text for the first empty field of phone, code and password;
// none when all three hold text.
std::optional<std::string> missing_field(bool phone, bool code, bool password);

// The caption after a run of the cool-down timer with `left` seconds left:
// the count while it runs, the send caption again at 0.
std::string cooldown_caption(int left);

}  // namespace startup::registration
