#include "framework/game/keyboard.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using framework::game::framework_key_name;
using framework::game::Keyboard;
using framework::game::KeyStep;

TEST(KeyMap, TranslatesEveryListedHostNameAndPassesTheRest) {
  const struct {
    const char* host;
    const char* framework;
  } cases[] = {
      {" ", ""},
      {"LeftControl", "LeftCtrl"},
      {"RightControl", "RightCtrl"},
      {"zero", "0"},
      {"one", "1"},
      {"two", "2"},
      {"three", "3"},
      {"four", "4"},
      {"five", "5"},
      {"six", "6"},
      {"seven", "7"},
      {"eight", "8"},
      {"nine", "9"},
      {"Semicolon", ";"},
      {"Equals", "="},
      {"Comma", ","},
      {"Underscore", "_"},
      {"Period", "."},
      {"Slash", "/"},
      {"Tilde", "`"},
      {"LeftBracket", "["},
      {"RightBracket", "]"},
      {"Backslash", "\\"},
      {"Quote", "'"},
      {"Escape", "Escape"},
      {"NumPadZero", "Num 0"},
      {"NumPadone", "Num 1"},
      {"NumPadtwo", "Num 2"},
      {"NumPadthree", "Num 3"},
      {"NumPadfour", "Num 4"},
      {"NumPadfive", "Num 5"},
      {"NumPadsix", "Num 6"},
      {"NumPadseven", "Num 7"},
      {"NumPadeight", "Num 8"},
      {"NumPadnine", "Num 9"},
      {"Add", "Num +"},
      {"Subtract", "Num -"},
      {"Multiply", "Num *"},
      {"Divide", "Num /"},
      {"Decimal", "Num ."},
      // Not listed: unchanged, in the host's exact spelling.
      {"L", "L"},
      {"F10", "F10"},
      {"Enter", "Enter"},
      {"LeftAlt", "LeftAlt"},
      {"LeftShift", "LeftShift"},
      {"NumPadzero", "NumPadzero"},
      {"NumPadOne", "NumPadOne"},
      {"Zero", "Zero"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(framework_key_name(c.host), c.framework) << "host name [" << c.host << "]";
  }
}

KeyStep down(const char* key) { return {true, key}; }
KeyStep up(const char* key) { return {false, key}; }

TEST(Keyboard, PseudoKeyGoesDownWithTheFirstSideAndUpWithTheLast) {
  Keyboard keys;
  std::vector<KeyStep> steps;
  auto add = [&](std::vector<KeyStep> more) { steps.insert(steps.end(), more.begin(), more.end()); };

  add(keys.press("LeftControl"));
  EXPECT_TRUE(keys.is_down("Ctrl"));
  add(keys.press("RightControl"));
  add(keys.release("LeftControl"));
  EXPECT_TRUE(keys.is_down("Ctrl"));
  EXPECT_FALSE(keys.is_down("LeftCtrl"));
  add(keys.release("RightControl"));
  EXPECT_FALSE(keys.is_down("Ctrl"));

  EXPECT_EQ(steps, (std::vector<KeyStep>{down("LeftCtrl"), down("Ctrl"), down("RightCtrl"),
                                         up("LeftCtrl"), up("RightCtrl"), up("Ctrl")}));
}

TEST(Keyboard, EachPairFeedsItsOwnPseudoKey) {
  const struct {
    const char* left;
    const char* right;
    const char* pseudo;
  } cases[] = {
      {"LeftControl", "RightControl", "Ctrl"},
      {"LeftAlt", "RightAlt", "Alt"},
      {"LeftShift", "RightShift", "Shift"},
  };
  for (const auto& c : cases) {
    Keyboard keys;
    const std::string left(framework_key_name(c.left));
    EXPECT_EQ(keys.press(c.right).size(), 2u) << c.pseudo;
    EXPECT_EQ(keys.press(c.left), (std::vector<KeyStep>{{true, left}})) << c.pseudo;
    for (const char* other : {"Ctrl", "Alt", "Shift"}) {
      EXPECT_EQ(keys.is_down(other), std::string(other) == c.pseudo) << c.pseudo << " " << other;
    }
  }
}

TEST(Keyboard, RepeatsAndReleasesOfKeysThatAreUpReportNothing) {
  Keyboard keys;
  EXPECT_EQ(keys.release("A"), std::vector<KeyStep>{});
  EXPECT_EQ(keys.press("zero"), std::vector<KeyStep>{down("0")});
  EXPECT_EQ(keys.press("zero"), std::vector<KeyStep>{});
  EXPECT_EQ(keys.press("LeftShift").size(), 2u);
  EXPECT_EQ(keys.press("LeftShift"), std::vector<KeyStep>{});  // no second count on "Shift"
  EXPECT_TRUE(keys.is_down("0"));
  EXPECT_FALSE(keys.is_down("zero"));
  EXPECT_EQ(keys.release("zero"), std::vector<KeyStep>{up("0")});
  EXPECT_EQ(keys.release("zero"), std::vector<KeyStep>{});
  EXPECT_EQ(keys.release("LeftShift"), (std::vector<KeyStep>{up("LeftShift"), up("Shift")}));
  EXPECT_FALSE(keys.is_down("Shift"));
}

TEST(Keyboard, FocusAtTheMomentAKeyWentDownDecidesBothDirections) {
  Keyboard keys;
  // Down while focused, released after the focus left: nothing either way.
  keys.set_focus(true);
  EXPECT_EQ(keys.press("A"), std::vector<KeyStep>{});
  EXPECT_TRUE(keys.is_down("A"));
  keys.set_focus(false);
  EXPECT_EQ(keys.release("A"), std::vector<KeyStep>{});
  EXPECT_FALSE(keys.is_down("A"));

  // Down without focus, released while focused: both reported.
  EXPECT_EQ(keys.press("B"), std::vector<KeyStep>{down("B")});
  keys.set_focus(true);
  EXPECT_EQ(keys.release("B"), std::vector<KeyStep>{up("B")});

  // The pseudo key is judged at its own moment: "Ctrl" went down with the
  // swallowed left side, so the later right side alone is reported.
  EXPECT_EQ(keys.press("LeftControl"), std::vector<KeyStep>{});
  keys.set_focus(false);
  EXPECT_EQ(keys.press("RightControl"), std::vector<KeyStep>{down("RightCtrl")});
  EXPECT_EQ(keys.release("RightControl"), std::vector<KeyStep>{up("RightCtrl")});
  EXPECT_EQ(keys.release("LeftControl"), std::vector<KeyStep>{});
  EXPECT_FALSE(keys.is_down("Ctrl"));
}

}  // namespace
