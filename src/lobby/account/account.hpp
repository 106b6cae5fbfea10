// The account record kept across runs: the installation's guest id, the
// token of the last successful login with its login way, and whether the
// user has chosen a login way. Saved as a JSON object in the user folder;
// the token is in it, so the file is its owner's alone.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace lobby::account {

// Login ways.
inline constexpr std::int64_t kGuestWay = 999;
inline constexpr std::int64_t kEditorWay = 11;
inline constexpr std::int64_t kPhoneWay = 13;

struct Record {
  std::string guest_id;
  std::string token;
  std::int64_t token_type = kGuestWay;
  std::int64_t login = 0;
};

inline constexpr const char* kFile = "User/user_info.json";

// The account files of older server environments, tried in this order
// when the account file cannot be read.
const std::array<std::string, 4>& older_files();

// "GUEST_", the local date and time of `system_ms` as
// YYYY-MM-DD_hh_mm_ss, "_", and the reading itself.
std::string new_guest_id(std::int64_t system_ms);

// A token login is possible: a token, of the editor or the phone way.
bool token_valid(const Record& record);

// The statistic of a login result: each value followed by ":".
std::string login_result_text(std::string_view code, std::string_view user_name,
                              std::string_view login_way);

}  // namespace lobby::account
