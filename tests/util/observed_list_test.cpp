/*
 * Tests that ObservedList raises Updated once per structural call, however many elements it
 * touches, and Changed with the index when an element is set.
 */
#include "util/observed_list.h"

#include <gtest/gtest.h>

namespace {

TEST(ObservedListTest, StructuralChangesRaiseUpdatedAndSettingRaisesChanged) {
  ObservedList<int> list;
  int updated = 0;
  std::vector<int> changed;
  list.Updated.Add([&] { ++updated; });
  list.Changed.Add([&](int i) { changed.push_back(i); });

  list.Add(1);
  list.AddRange({2, 3, 4, 5});
  list.Insert(0, 0);
  list.InsertRange(1, {9, 9});
  EXPECT_EQ(updated, 4);
  EXPECT_EQ(list.Count(), 8);

  EXPECT_TRUE(list.Remove(9));
  EXPECT_FALSE(list.Remove(42));  // still announced
  // Leaves 0, 1, 2, 3, 4; removing two from the front then gives 2, 3, 4. The four removing calls
  // bring the count from 4 to 8.
  EXPECT_EQ(list.RemoveAll([](const int& v) { return v == 9 || v == 5; }), 2);
  list.RemoveRange(0, 2);
  EXPECT_EQ(updated, 8);
  EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{2, 3, 4}));

  int read = list[1];
  EXPECT_EQ(read, 3);
  EXPECT_TRUE(changed.empty());  // reading raises nothing
  list.Set(2, 7);
  EXPECT_EQ(changed, std::vector<int>{2});
  EXPECT_EQ(updated, 8);

  list.Clear();
  EXPECT_EQ(updated, 9);
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
