/*
 * Guards the tie between the rows of kConstants and the fields of ConstantSet, which are matched
 * by hand in a switch.
 */
#include "spectro/constant_set.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace brevon {
namespace {

TEST(ConstantSet, EachRowOfTheTableReachesItsOwnField) {
  ConstantSet<int> set;
  int place = 0;
  for_each_constant([&place](const ConstantInfo&, int& value) { value = ++place; }, set);
  // The fields in the table's order, each written once.
  EXPECT_EQ(set.re_angstrom, 1);
  EXPECT_EQ(set.be_mhz, 2);
  EXPECT_EQ(set.be_cm, 3);
  EXPECT_EQ(set.alpha_e_cm, 4);
  EXPECT_EQ(set.de_khz, 5);
  EXPECT_EQ(set.omega_e_cm, 6);
  EXPECT_EQ(set.omega_e_x_e_cm, 7);
  std::set<std::string_view> keys;
  for (const ConstantInfo& info : kConstants) {
    // Compares addresses, so a repeated id fails: the lookup stops at its first row.
    EXPECT_EQ(&constant_info(info.id), &info);
    keys.insert(info.key);
  }
  EXPECT_EQ(keys.size(), kConstants.size());
  // Also covers a change of value type, int in and double out: 7 becomes 14.0.
  const ConstantSet<double> doubled = transformed(set, [](const ConstantInfo&, int v) { return 2.0 * v; });
  EXPECT_EQ(doubled[Constant::omega_e_x_e], 14.0);
  EXPECT_EQ(doubled[Constant::re], 2.0);
}

}  // namespace
}  // namespace brevon
