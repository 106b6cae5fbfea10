#include "lobby/lobby/event_registry.hpp"

#include <gtest/gtest.h>

namespace {

using lobby::EventRegistry;

TEST(EventRegistry, SlotsAreNumberedPerNameAndNeverReused) {
  EventRegistry r;
  EXPECT_EQ(r.add("a", 11), 1u);
  EXPECT_EQ(r.add("a", 12, true), 2u);
  EXPECT_EQ(r.add("b", 21), 1u);
  EXPECT_EQ(r.remove("a", 1), 11);
  EXPECT_EQ(r.remove("a", 1), 0);  // removed already: nothing more to give
  EXPECT_EQ(r.add("a", 13), 3u);   // the removed slot keeps its place
  EXPECT_EQ(r.size("a"), 3u);
  EXPECT_EQ(r.handler("a", 1), 0);
  EXPECT_EQ(r.handler("a", 3), 13);
  EXPECT_EQ(r.size("none"), 0u);
}

TEST(EventRegistry, UnknownSlotsAreRefused) {
  EventRegistry r;
  r.add("a", 1);
  for (auto [name, slot] : {std::pair{"a", 0}, {"a", 2}, {"b", 1}}) {
    EXPECT_EQ(r.remove(name, slot), std::nullopt) << name << slot;
  }
}

TEST(EventRegistry, PassingAOnceSlotRemovesItAndOthersStay) {
  EventRegistry r;
  r.add("a", 1);
  r.add("a", 2, true);
  EXPECT_EQ(r.passed("a", 1), 0);
  EXPECT_EQ(r.handler("a", 1), 1);
  EXPECT_EQ(r.passed("a", 2), 2);
  EXPECT_EQ(r.handler("a", 2), 0);
  EXPECT_EQ(r.passed("a", 2), 0);  // the mark went with the first pass
  r.add("a", 3, true);
  EXPECT_EQ(r.remove("a", 3), 3);  // removed before any pass
  EXPECT_EQ(r.passed("a", 3), 0);
}

}  // namespace
