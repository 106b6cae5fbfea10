// The pump through which host services answer on the frame loop.
#include "host/pump.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "test_state.hpp"

namespace {

TEST(Pump, AnswersRunBeforeStepsEachInItsOrderAndWhatComesDuringARunWaits) {
  host::Pump pump;
  std::vector<std::string> seen;
  host::Pump::Registration late;
  auto a = pump.add([&](double ms) {
    seen.push_back("a" + std::to_string(static_cast<int>(ms)));
    pump.run(99);  // does nothing from inside a run
    if (!late) {
      pump.post([&] { seen.push_back("posted in a run"); });
      late = pump.add([&](double) { seen.push_back("added in a run"); });
    }
  });
  auto b = pump.add([&](double) { seen.push_back("b"); });
  pump.post([&] { seen.push_back("1"); });
  pump.post([&] { seen.push_back("2"); });
  EXPECT_EQ(pump.waiting(), 2u);
  pump.run(16);
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "a16", "b"}));
  EXPECT_EQ(pump.waiting(), 1u);
  seen.clear();
  pump.run(5);
  EXPECT_EQ(seen, (std::vector<std::string>{"posted in a run", "a5", "b", "added in a run"}));
}

TEST(Pump, AStepGoesWithItsRegistrationAlsoFromInsideARun) {
  host::Pump pump;
  std::vector<std::string> seen;
  host::Pump::Registration second;
  auto first = pump.add([&](double) {
    seen.push_back("first");
    second.reset();  // a later step ended before its turn
  });
  second = pump.add([&](double) { seen.push_back("second"); });
  auto moved = pump.add([&](double) { seen.push_back("moved"); });
  host::Pump::Registration keeper = std::move(moved);
  pump.run(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "moved"}));
  first.reset();
  {
    auto gone = std::move(keeper);
  }
  seen.clear();
  pump.run(1);
  EXPECT_TRUE(seen.empty());
}

TEST(Pump, AnExceptionEndsTheRunAndTheAnswersLeftWaitForTheNext) {
  host::Pump pump;
  std::vector<std::string> seen;
  auto step = pump.add([&](double) { seen.push_back("step"); });
  pump.post([&] { seen.push_back("1"); });
  pump.post([] { throw std::runtime_error("answer broke"); });
  pump.post([&] { seen.push_back("3"); });
  EXPECT_THROW(pump.run(1), std::runtime_error);
  EXPECT_EQ(seen, std::vector<std::string>{"1"});
  pump.post([&] { seen.push_back("4"); });
  pump.run(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "3", "4", "step"}));
}

TEST(Pump, AnswersPostedFromOtherThreadsAllArrive) {
  host::Pump pump;
  int arrived = 0;  // touched only on this thread, inside run
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([&pump, &arrived] {
      for (int i = 0; i < 1000; ++i) pump.post([&arrived] { ++arrived; });
    });
  }
  for (auto& worker : workers) worker.join();
  pump.run(0);
  EXPECT_EQ(arrived, 4000);
}

TEST(Pump, TheFrameDriverRunsItOnceAFrameAfterTheClockMovesBeforeTheUpdate) {
  testing_support::TestState t;
  t.run("updates = 0; game_events = {on_update = function() updates = updates + 1 end}");
  std::vector<std::string> seen;
  auto step = t.stand_ins.pump.add([&](double ms) {
    seen.push_back(std::to_string(static_cast<int>(ms)) + "ms at " +
                   std::to_string(static_cast<int>(t.clock.monotonic_ms())) + " after " +
                   t.eval("updates") + " updates");
  });
  t.driver->frame(16);
  t.driver->frame(10);
  EXPECT_EQ(seen, (std::vector<std::string>{"16ms at 16 after 0 updates", "10ms at 26 after 1 updates"}));
}

}  // namespace
