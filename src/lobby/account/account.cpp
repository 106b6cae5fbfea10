/*
 * Holds the account rules that need no Lua: making guest ids, judging whether a token login is
 * possible, and changing the record and login flags on a result or logout. Nothing here touches a
 * file; `result` tells its caller how often to save.
 */
#include "lobby/account/account.hpp"

#include <cstdio>
#include <ctime>

namespace lobby::account {

const std::array<std::string, 4>& older_files() {
  static const std::array<std::string, 4> files = {
      "User/user_info-test.vorn.internal.json",
      "User/user_info-master.vorn.example.json",
      "User/user_info-alpha.vorn.example.json",
      "User/user_info-beta.vorn.example.json",
  };
  return files;
}

std::string new_guest_id(std::int64_t system_ms) {
  // The stamp has whole seconds only, but the id ends in the full reading: 1500 is stamped as
  // second 1 and ends in "_1500".
  const std::time_t seconds = static_cast<std::time_t>(system_ms / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d_%02d_%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return "GUEST_" + std::string(stamp) + "_" + std::to_string(system_ms);
}

bool token_valid(const Record& record) {
  return !record.token.empty() &&
         (record.token_type == kEditorWay || record.token_type == kPhoneWay);
}

void Account::set_token(std::optional<std::string> token, std::optional<std::int64_t> type) {
  record.token = token.value_or("");
  record.token_type = type.value_or(kGuestWay);
}

int Account::result(std::optional<std::int64_t> code, std::optional<std::int64_t> login_way,
                    std::optional<std::string> token) {
  // A missing login way also differs from the guest way, so it ends the store login too; only a
  // guest result leaves it under way.
  if (login_way != kGuestWay) store_login = false;
  int saves = 0;
  // A missing code does not equal 0 and is handled as a failed login.
  if (code == 0) {
    logged_in = true;
    set_token(std::move(token), login_way);
    if (mark_login) {
      record.login = 1;
      ++saves;
    }
  } else {
    // The cached token stays for the next login, unless it was refused.
    if (code == 1 && token_sent) set_token(std::nullopt, std::nullopt);
    record.login = 0;
    ++saves;
    logged_in = false;
  }
  // The mark covers one result only, whether that login succeeded or failed.
  mark_login = false;
  token_sent = false;
  // An unmarked success gives 1, a marked success 2 and a failure 2.
  return saves + 1;
}

void Account::logout() {
  record.token.clear();
  record.token_type = kGuestWay;
  record.login = 0;
}

std::string login_result_text(std::string_view code, std::string_view user_name,
                              std::string_view login_way) {
  std::string text;
  for (const auto part : {code, user_name, login_way}) {
    text += part;
    text += ':';
  }
  return text;
}

}  // namespace lobby::account
