// The account record kept across runs: the installation's guest id, the
// token of the last successful login with its login way, and whether the
// user has chosen a login way. Saved as a JSON object in the user folder;
// the token is in it, so the file is its owner's alone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// The record with the login state of one script state: what login results,
// a logout and the loss of the entrance change.
class Account {
 public:
  Record record;
  bool logged_in = false;
  bool mark_login = false;   // the next successful login sets `login` to 1
  bool store_login = false;  // a store login is under way
  bool token_sent = false;   // the last login sent was a token login

  // A missing token becomes "" and a missing type the guest way.
  void set_token(std::optional<std::string> token, std::optional<std::int64_t> type);

  // A login result: its code, login way (each nothing when not an integer)
  // and token. Gives how many times the record is to be saved now. A token
  // the server refused (code 1 to a token login) is dropped, so the next
  // login is a guest login.
  int result(std::optional<std::int64_t> code, std::optional<std::int64_t> login_way,
             std::optional<std::string> token);

  // Back to no token and no chosen login way.
  void logout();
};

// The statistic of a login result: each value followed by ":".
std::string login_result_text(std::string_view code, std::string_view user_name,
                              std::string_view login_way);

}  // namespace lobby::account
