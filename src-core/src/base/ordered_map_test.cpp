#include "dialsmith_core/base/ordered_map.h"

#include <gtest/gtest.h>

#include <string>

namespace dialsmith_core {
namespace {

std::string key(int i) {
  std::string text = "k";
  text += std::to_string(i);
  return text;
}

// Sizes on both sides of the point where the map switches to its hash index.
class OrderedMapSizes : public ::testing::TestWithParam<int> {};

TEST_P(OrderedMapSizes, KeepsInsertionOrderAndReplacesInPlace) {
  const int n = GetParam();
  OrderedMap<int> map;
  for (int i = 0; i < n; ++i) EXPECT_TRUE(map.insert_or_assign(key(i), i));
  EXPECT_FALSE(map.insert_or_assign("k0", 100));  // a repeated key keeps its first position
  OrderedMap<int> copy = map;
  OrderedMap<int> assigned;
  assigned = map;
  for (const OrderedMap<int>* m : {&map, &copy, &assigned}) {
    ASSERT_EQ(m->size(), static_cast<std::size_t>(n));
    EXPECT_EQ(m->key_at(0), "k0");
    EXPECT_EQ(m->value_at(0), 100);
    for (int i = 1; i < n; ++i) {
      EXPECT_EQ(m->key_at(static_cast<std::size_t>(i)), key(i));
      ASSERT_NE(m->find(key(i)), nullptr);
      EXPECT_EQ(*m->find(key(i)), i);
    }
    EXPECT_EQ(m->find("missing"), nullptr);
  }
  copy.insert_or_assign("k0", -1);  // copies are independent
  EXPECT_EQ(*map.find("k0"), 100);
  EXPECT_EQ(*copy.find("k0"), -1);
}

INSTANTIATE_TEST_SUITE_P(AroundTheIndexLimit, OrderedMapSizes, ::testing::Values(1, 3, 16, 17, 40));

}  // namespace
}  // namespace dialsmith_core
