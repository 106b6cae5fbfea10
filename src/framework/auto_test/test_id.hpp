// The automated-test run's id, given as a launch argument: a map part, "_"
// and the launch time as 14 digits (yyyymmddhhmmss).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace framework::auto_test {

struct TestId {
  std::string map;     // the map part
  std::string digits;  // the launch time, exactly 14 digits
};

// The id read from the value: the map part is the longest run without
// white space, starting as early as possible, that is followed by "_" and
// a digit; the time part is the run of digits after that "_" (text after it
// is ignored). Nothing when there is no map part or the time part is not
// 14 digits long.
std::optional<TestId> read_test_id(std::string_view value);

// The launch time as "yyyy-mm-dd hh:mm:ss".
std::string launch_time_text(const TestId& id);

}  // namespace framework::auto_test
