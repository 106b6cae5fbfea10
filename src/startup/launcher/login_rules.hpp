// What the entrance connection and the login flow decide without Lua: the
// `kcp` strategy a user id gives, and the texts of failed connections and
// logins.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace startup::login {

// Whether a user id is odd, when it reads as a whole number: decimal digits
// with an optional sign (any length), or a number without a fraction.
// Nothing for anything else.
std::optional<bool> odd_user_id(std::string_view text);
std::optional<bool> odd_user_id(double number);

// The text of a failed entrance connection.
std::string connect_error_text(std::string_view code, std::string_view message);

// The toast and the modal message of a failed login of that code (its text
// form in `code_text`); nothing for a success (0) and for code 5, which is
// never shown.
struct FailureTexts {
  std::string toast;
  std::string message;
};
std::optional<FailureTexts> failure_texts(std::int64_t code, std::string_view code_text);

}  // namespace startup::login
