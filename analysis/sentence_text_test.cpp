/*
 * Pins the exact strings of the sentence helpers, with cases on either side of the switches at 100
 * cm-1, at a count of one and at adjacent levels.
 */
#include "analysis/sentence_text.h"

#include <gtest/gtest.h>

namespace brevon::analysis {
namespace {

TEST(SentenceText, NumbersCarryTheDigitsTheSentenceNeeds) {
  EXPECT_EQ(text(0.012345), "0.0123");
  // %g writes at least two exponent digits, hence e-07.
  EXPECT_EQ(text(1.5e-7, 2), "1.5e-07");
  EXPECT_EQ(bohr_text(1.92837), "1.928");
  // %g drops trailing zeros, so this is not 1.100.
  EXPECT_EQ(bohr_text(1.1), "1.1");
  // Whole cm-1 from 100 on, either sign; below, three significant digits.
  EXPECT_EQ(cm_text(2169.8), "2170");
  EXPECT_EQ(cm_text(-150.4), "-150");
  EXPECT_EQ(cm_text(99.94), "99.9");
  EXPECT_EQ(cm_text(0.04567), "0.0457");
  EXPECT_EQ(window_text(1.1, 1.7), "1.1 to 1.7 bohr");
}

TEST(SentenceText, CountsAndRangesReadAsWritten) {
  // Zero takes the plural, as the test is for exactly one.
  EXPECT_EQ(counted(0, "point"), "0 points");
  EXPECT_EQ(counted(1, "point"), "1 point");
  EXPECT_EQ(counted(7, "coefficient"), "7 coefficients");
  EXPECT_EQ(level_range_text(3, 3), "v = 3");
  EXPECT_EQ(level_range_text(3, 4), "v = 3 and 4");
  EXPECT_EQ(level_range_text(3, 7), "v = 3 to 7");
}

}  // namespace
}  // namespace brevon::analysis
