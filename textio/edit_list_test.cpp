#include "textio/edit_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "textio/test_support.h"

namespace brevon {
namespace {

using namespace test_support;

std::vector<std::string> run(std::string_view layout, std::initializer_list<WriteItem> items) {
  LoggingSink sink;
  write_statement(sink, EditList(layout), items);
  return sink.records;
}

using Records = std::vector<std::string>;

TEST(EditListTest, WholeRecordExamples) {
  EXPECT_EQ(run("(20X,I4,4X,F16.7)", {0, -109.1234567}),
            Records{std::string(20, ' ') + "   0" + std::string(4, ' ') + "    -109.1234567"});
  EXPECT_EQ(run("(/,/,1X,'Npts........... ',I4,/)", {10}),
            (Records{"", "", " Npts...........   10", ""}));
  EXPECT_EQ(run("(1X,F16.10)", {1.0, -0.5}), (Records{"     1.0000000000", "     -.5000000000"}));
  EXPECT_EQ(run("(/,7X,'Delta R',10X,'Observed',/,1X,77('-'))", {}),
            (Records{"", "       Delta R          Observed", " " + std::string(77, '-')}));
  EXPECT_EQ(run("(3X,'x = ',F5.2,/,/)", {12.345}), (Records{"   x = 12.35", "", ""}));
}

TEST(EditListTest, SkipAtRecordEndIsNotWritten) {
  EXPECT_EQ(run("(1X,I2,5X)", {7}), Records{"  7"});
  EXPECT_EQ(run("(5X,/,2X,'a')", {}), (Records{"", "  a"}));
}

TEST(EditListTest, NotationVariants) {
  // Blanks, lower case, a missing comma before a field, doubled apostrophes.
  EXPECT_EQ(run("( 1pe14.3 )", {1.2345e-6}), Records{"     1.235E-06"});
  EXPECT_EQ(run("('it''s',X,'ok')", {}), Records{"it's ok"});
  EXPECT_EQ(run("(2('ab',1X),'c')", {}), Records{"ab ab c"});
  // Only the first edit list of the text is used.
  EXPECT_EQ(run("('first')('second')", {}), Records{"first"});
}

TEST(EditListTest, MoreItemsThanFieldsStartsANewRecordPerPass) {
  const char* row = "(1X,0P,I2,3X,0P,F8.4,4X,0P,F15.8,4X,0P,F15.8,3X,1P,E14.3)";
  // Columns: 1X and I2, 3X and F8.4, 4X and F15.8 twice, 3X and 1P,E14.3.
  std::string first = std::string("  1") + "     -.5000" + "        -1.00000000" + "        -1.00000000" +
                      "        0.000E+00";
  std::string second = std::string("  2") + "      .5000" + "        -1.50000000" + "        -1.40000000" +
                       "        1.000E-01";
  EXPECT_EQ(run(row, {1, -0.5, -1.0, -1.0, 0.0, 2, 0.5, -1.5, -1.4, 0.1}), (Records{first, second}));
}

TEST(EditListTest, ReversionGoesToTheLastTopLevelGroupWithItsCount) {
  EXPECT_EQ(run("(I2,2(I3))", {1, 2, 3, 4, 5}), (Records{" 1  2  3", "  4  5"}));
  EXPECT_EQ(run("(I2,2(I3),1(I1))", {1, 2, 3, 4, 5}), (Records{" 1  2  34", "|5"}));
  // Without a group the walk reverts to the very beginning.
  EXPECT_EQ(run("('x',I1)", {1, 2}), (Records{"x1", "x2"}));
}

// A nested group is not a reversion point: the walk goes back to the group
// that encloses it at the top level, with that group's own count.
TEST(EditListTest, ReversionWithANestedGroupGoesToItsTopLevelGroup) {
  // 2(I3,2(I1)) takes six items a pass: I3, I1, I1, I3, I1, I1.
  EXPECT_EQ(run("(I2,2(I3,2(I1)))", {1, 10, 1, 2, 20, 3, 4, 30, 5, 6, 40, 7, 8, 50}),
            (Records{" 1 1012 2034", " 3056 4078", " 50"}));
  // The nested group first, a field after it: reversion to the whole first group.
  EXPECT_EQ(run("(2(I3,2(I2)),I4)", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
            (Records{"  1 2 3  4 5 6   7", "  8 910"}));
}

TEST(EditListTest, ScaleFactorSurvivesReversionButNotTheStatement) {
  EXPECT_EQ(run("(E11.3,1P)", {1.23, 1.23}), (Records{"   .123E+01", "  1.230E+00"}));
  EXPECT_EQ(run("(E11.3,1P)", {1.23}), Records{"   .123E+01"});
}

TEST(EditListTest, EndOfStatementPerformsControlsUpToTheNextField) {
  // After the last item the literal and slash are still performed, the next
  // field stops the walk.
  EXPECT_EQ(run("(I1,'a',/,'b',I1,'c')", {5}), (Records{"|5a", "b"}));
  // A statement without items stops at the first field.
  EXPECT_EQ(run("('a',I4,'b')", {}), Records{"a"});
  EXPECT_EQ(run("(I4)", {}), Records{""});
}

TEST(EditListTest, FullWidthFieldInColumnOneIsMarked) {
  EXPECT_EQ(run("(F9.1)", {1824000.0}), Records{"|1824000.0"});
  EXPECT_EQ(run("(F9.1)", {182400.0}), Records{" 182400.0"});
  EXPECT_EQ(run("(F5.2)", {-1.5}), Records{"|-1.50"});
  EXPECT_EQ(run("(F5.2)", {123.4}), Records{"|*****"});
  EXPECT_EQ(run("('1',F3.0)", {5.0}), Records{"1 5."});
  EXPECT_EQ(run("(/,/,F9.5,/,F9.1)", {1.5, 1824000.0}), (Records{"", "", "  1.50000", "|1824000.0"}));
}

TEST(EditListTest, TextItemsInCharacterFields) {
  EXPECT_EQ(run("('(',A6,',',A6,')')", {std::string_view(" ^1H  "), std::string_view("^127I ")}),
            Records{"( ^1H  ,^127I )"});
  EXPECT_EQ(run("(1X,A3)", {std::string_view("abcdef")}), Records{" abc"});
}

// The walk is compiled once: groups unrolled with the record ends inside
// them, the skips before a record end dropped, a scale factor carried over a
// record end as over a reversion.
TEST(EditListTest, GroupsAndRecordEndsOfTheCompiledWalk) {
  EXPECT_EQ(run("(2('a',/),I1)", {1, 2}), (Records{"a", "a", "|1", "a", "a", "|2"}));
  EXPECT_EQ(run("(1X,2(I2,2X),'|')", {1, 2}), Records{"  1   2  |"});
  EXPECT_EQ(run("(2(1X,I1,3X,/))", {1, 2}), (Records{" 1", " 2", ""}));
  EXPECT_EQ(run("(1P,/,E11.3)", {1.23}), (Records{"", "  1.230E+00"}));
  EXPECT_EQ(run("(1X,I1,/,E11.3,1P)", {5, 1.23, 6, 1.23}), (Records{" 5", "   .123E+01", " 6", "  1.230E+00"}));
}

// A statement of many records, and records longer than any before, in one
// sink: every record whole and in order.
TEST(EditListTest, ManyAndLongRecordsOfOneStatement) {
  std::vector<WriteItem> items;
  Records expected;
  for (int i = 1; i <= 300; ++i) {
    items.emplace_back(i);
    const std::string digits = std::to_string(i);
    expected.push_back(std::string(4 - digits.size(), ' ') + digits);
  }
  LoggingSink sink;
  write_statement(sink, EditList("(I4)"), items);
  EXPECT_EQ(sink.records, expected);

  const std::string title(80, 't');
  sink.records.clear();
  write_statement(sink, EditList("(1X,A80,I3,/,'x')"), {std::string_view(title), 7});
  EXPECT_EQ(sink.records, (Records{" " + title + "  7", "x"}));
}

using EditListDeathTest = ::testing::Test;

// Writes each record to standard error, where a death test sees it.
class StandardErrorSink final : public RecordSink {
 public:
  void emit(std::string_view text, bool) override {
    std::fprintf(stderr, "record [%.*s]\n", static_cast<int>(text.size()), text.data());
  }
};

// A fault in the middle of a statement comes after the records it finished.
TEST(EditListDeathTest, AFaultFollowsTheRecordsFinishedBeforeIt) {
  const auto statement = [](std::string_view layout, std::initializer_list<WriteItem> items) {
    StandardErrorSink sink;
    write_statement(sink, EditList(layout), items);
  };
  EXPECT_DEATH(statement("(I2,/,I2)", {1, 2.5}), "record \\[ 1\\].*wrong kind");
  EXPECT_DEATH(statement("('x',/,'y')", {1}), "record \\[x\\].*items left over");
}

TEST(EditListDeathTest, ProgramFaultsAreLoud) {
  EXPECT_DEATH(run("('no field')", {1}), "items left over");
  EXPECT_DEATH(run("(I4)", {1.5}), "wrong kind");
  EXPECT_DEATH(EditList("(I4"), "missing");
  EXPECT_DEATH(EditList("(Q4)"), "unknown descriptor");
  EXPECT_DEATH(EditList("(0X)"), "skip count");
  EXPECT_DEATH(EditList("(-2X)"), "sign");
  EXPECT_DEATH(EditList("(-I4)"), "sign");
  EXPECT_DEATH(EditList("(0('a'))"), "repeat count");
}

}  // namespace
}  // namespace brevon
