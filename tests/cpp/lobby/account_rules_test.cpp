// The account record's rules without a script state: guest ids, when a
// token login is possible, and what a sequence of login results leaves.
#include <gtest/gtest.h>

#include <cstdlib>

#include "lobby/account/account.hpp"

namespace {

using lobby::account::Account;

TEST(AccountRules, AGuestIdIsTheLocalDateAndTimeAndTheClockReading) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  ::setenv("TZ", "UTC-8", 1);  // eight hours east of UTC
  ::tzset();
  // 2026-01-01T00:00:00Z is 08:00 there.
  EXPECT_EQ(lobby::account::new_guest_id(1767225600123),
            "GUEST_2026-01-01_08_00_00_1767225600123");
  EXPECT_EQ(lobby::account::new_guest_id(1767225599000 + 16 * 3600 * 1000),
            "GUEST_2026-01-01_23_59_59_1767283199000");
  if (old) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

TEST(AccountRules, ATokenLoginNeedsATokenOfTheEditorOrThePhoneWay) {
  const struct {
    const char* token;
    std::int64_t type;
    bool valid;
  } cases[] = {{"", 13, false}, {"", 11, false}, {"t", 13, true},
               {"t", 11, true}, {"t", 999, false}, {"t", 12, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(lobby::account::token_valid({"GUEST_x", c.token, c.type, 0}), c.valid)
        << c.token << " " << c.type;
  }
}

TEST(AccountRules, LoginResultsInSequence) {
  Account a;
  a.mark_login = true;
  EXPECT_EQ(a.result(0, 13, "t1"), 2);  // the login flag changed: saved twice
  EXPECT_EQ(a.record.login, 1);
  EXPECT_EQ(a.record.token + std::to_string(a.record.token_type), "t113");
  EXPECT_TRUE(a.logged_in);

  EXPECT_EQ(a.result(5, std::nullopt, std::nullopt), 2);
  EXPECT_EQ(a.record.login, 0);
  EXPECT_EQ(a.record.token, "t1");  // kept for the next try
  EXPECT_FALSE(a.logged_in);
  EXPECT_FALSE(a.mark_login);

  EXPECT_EQ(a.result(0, 11, std::nullopt), 1);  // no mark any more: saved once
  EXPECT_EQ(a.record.login, 0);
  EXPECT_EQ(a.record.token + std::to_string(a.record.token_type), "11");

  EXPECT_EQ(a.result(0, std::nullopt, "t2"), 1);  // no login way: the guest's
  EXPECT_EQ(a.record.token_type, 999);

  // A code that is not an integer is a failure.
  EXPECT_EQ(a.result(std::nullopt, 13, "t3"), 2);
  EXPECT_FALSE(a.logged_in);
  EXPECT_EQ(a.record.token, "t2");
}

TEST(AccountRules, TheStoreLoginLastsThroughGuestResultsOnly) {
  const struct {
    std::optional<std::int64_t> way;
    bool still;
  } cases[] = {{999, true}, {13, false}, {1, false}, {std::nullopt, false}};
  for (const auto& c : cases) {
    Account a;
    a.store_login = true;
    a.result(0, c.way, "t");
    EXPECT_EQ(a.store_login, c.still) << c.way.value_or(-1);
  }
}

TEST(AccountRules, LogoutForgetsTheTokenAndTheChosenWay) {
  Account a;
  a.record = {"GUEST_x", "t", 13, 1};
  a.logout();
  EXPECT_EQ(a.record.guest_id, "GUEST_x");
  EXPECT_EQ(a.record.token + std::to_string(a.record.token_type) + std::to_string(a.record.login),
            "9990");
}

}  // namespace
