#include "textio/freeform_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textio/test_support.h"

namespace brevon {
namespace {

using namespace test_support;

using Records = std::vector<std::string>;

Records write(std::initializer_list<FreeformItem> items) {
  LoggingSink sink;
  write_freeform(sink, items);
  return sink.records;
}

TEST(FreeformWriterTest, RecordsOfTheSolverFile) {
  EXPECT_EQ(write({"R1(Angs),", "R2(Angs),", "Step number"}), Records{" R1(Angs),R2(Angs),Step number"});
  EXPECT_EQ(write({"J0"}), Records{" J0"});
  EXPECT_EQ(write({"E0(cm-1),", "THRESHOLD"}), Records{" E0(cm-1),THRESHOLD"});
  EXPECT_EQ(write({"Reduced Mass"}), Records{" Reduced Mass"});
  EXPECT_EQ(write({0.0}), Records{"   0.000000000000000E+000"});
  EXPECT_EQ(write({-0.0}), Records{"   0.000000000000000E+000"});
}

TEST(FreeformWriterTest, TextThenDouble) {
  EXPECT_EQ(write({"Reduced Mass=", 6.8562086}), Records{" Reduced Mass=       6.856208600000000"});
  // A label after a double follows its last digit directly.
  EXPECT_EQ(write({1.0, "x"}), Records{"        1.000000000000000x"});
}

TEST(FreeformWriterTest, FourDoublesTakeTwoRecords) {
  Records records = write({1.0, 2.0, 3.0, 4.0});
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], "        1.000000000000000        2.000000000000000        3.000000000000000");
  EXPECT_EQ(records[0].size(), 75u);
  // The fourth begins with its separator blank and the blanks that right-align it.
  EXPECT_EQ(records[1], "        4.000000000000000");
}

TEST(FreeformWriterTest, LongLabelIsSplitAtTheRoomLimit) {
  std::string label(100, 'a');
  Records records = write({label});
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], " " + std::string(79, 'a'));
  EXPECT_EQ(records[1], " " + std::string(21, 'a'));
  // Exactly the room: the first record is full and the second holds the blank.
  EXPECT_EQ(write({std::string(79, 'b')}), (Records{" " + std::string(79, 'b'), " "}));
  EXPECT_EQ(write({std::string(78, 'c')}), Records{" " + std::string(78, 'c')});
}

// Where an item meets the end of the record's 79 columns of room. A
// character item that fills the room exactly still ends the record, and what
// is left of it (nothing) starts the next one with its leading blank; a
// double goes to a new record unless its field is shorter than the room.
TEST(FreeformWriterTest, RecordBreakAtTheRoomBoundary) {
  struct Case {
    const char* what;
    std::initializer_list<FreeformItem> items;
    Records expected;
  };
  const std::string a40(40, 'a'), b38(38, 'b'), b39(39, 'b'), t54(54, 't'), t55(55, 't');
  const Case cases[] = {
      {"second label one short of the room", {a40, b38}, {" " + a40 + b38}},
      {"second label exactly the room", {a40, b39}, {" " + a40 + b39, " "}},
      {"double field one short of the room", {t54, 1.0}, {" " + t54 + "       1.000000000000000"}},
      {"double field exactly the room", {t55, 1.0}, {" " + t55, "       1.000000000000000"}},
      {"label after a double exactly the room", {1.0, t55}, {"        1.000000000000000" + t55, " "}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(write(c.items), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace brevon
