/*
 * Checks the line list writers against a small hand-made list and the file writers against a fresh
 * directory under /tmp. The format tests build the texts in memory, split them into rows and read
 * fields back by character position, so a field shifted by one column fails. The file test goes
 * through success, a missing directory, a blocked rename and a set with one blocked member,
 * looking for leftover files after each failure.
 */
#include "outputs/sink/line_list_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace brevon::outputs {
namespace {

analysis::LineList small_list() {
  analysis::LineList list;
  // Degeneracies are 8(2J + 1): 24 for J = 1, 1624 for J = 101. The last energy with six decimals
  // takes 13 characters, one more than its field, yet its row must keep its length.
  list.states = {{0, 0, 0.0, 8}, {0, 1, 3.845033, 24}, {1, 0, 2143.271, 8}, {12, 101, 123456.78912, 1624}};
  analysis::SpectralLine line;
  // Indices into states count from 0, while the written IDs count from 1: 2 here is ID 3 in
  // .trans.
  line.upper = 2;
  line.lower = 1;
  line.v_upper = 1;
  line.j_upper = 0;
  line.v_lower = 0;
  line.j_lower = 1;
  line.wavenumber_cm = 2139.426;
  line.einstein_a_s = 35.46;
  line.transition_dipole_debye = 0.1055;
  line.intensity_cm_per_molecule = 9.48e-20;
  line.lower_energy_cm = 3.845033;
  list.lines = {line};
  line.upper = 1;
  line.lower = 0;
  // 1.0000E-120 would take 11 characters in a field of 10.
  line.einstein_a_s = 1e-120;
  list.lines.push_back(line);
  list.partition_levels = {{0.0, 1}, {3.845033, 3}};
  return list;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // getline drops the newline and gives no empty row after the last one, so row sizes count the
  // fields and blanks alone.
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Each field read from its published columns, Fortran style.
TEST(LineListFiles, ExomolFilesParseWithTheirColumnWidths) {
  const analysis::LineList list = small_list();
  const auto states = lines_of(exomol_states_text(list));
  ASSERT_EQ(states.size(), 4u);
  for (std::size_t k = 0; k < states.size(); ++k) {
    const std::string& row = states[k];
    EXPECT_EQ(std::stol(row.substr(0, 12)), long(k + 1));
    EXPECT_NEAR(std::stod(row.substr(13, 12)), list.states[k].energy_cm, 1e-4) << row;
    EXPECT_EQ(std::stoi(row.substr(26, 6)), list.states[k].degeneracy);
    EXPECT_EQ(std::stoi(row.substr(33, 7)), list.states[k].j);
    EXPECT_EQ(row[41], list.states[k].j % 2 == 0 ? '+' : '-');
    EXPECT_EQ(std::stoi(row.substr(43, 4)), list.states[k].v);
    EXPECT_EQ(row.size(), 47u);
  }
  EXPECT_EQ(states[1].substr(13, 12), "    3.845033");
  const auto trans = lines_of(exomol_trans_text(list));
  ASSERT_EQ(trans.size(), 2u);
  EXPECT_EQ(std::stol(trans[0].substr(0, 12)), 3);
  EXPECT_EQ(std::stol(trans[0].substr(13, 12)), 2);
  EXPECT_EQ(trans[0].substr(26, 10), "3.5460E+01");
  EXPECT_NEAR(std::stod(trans[0].substr(37, 15)), 2139.426, 1e-6);
  EXPECT_EQ(trans[1].substr(26, 10), "0.0000E+00");  // below what ES10.4 holds
  const auto pf = lines_of(exomol_pf_text(list, 3.0));
  ASSERT_EQ(pf.size(), 3u);
  for (int t = 1; t <= 3; ++t) {
    const std::string& row = pf[std::size_t(t - 1)];
    EXPECT_DOUBLE_EQ(std::stod(row.substr(0, 8)), t);
    // At 1 K the exponent is -5.532, so Q is about 1.0119; at 3 K it is about 1.4745.
    EXPECT_NEAR(std::stod(row.substr(9, 15)), 1.0 + 3.0 * std::exp(-1.438776877 * 3.845033 / t), 1e-4);
  }
}

TEST(LineListFiles, CsvHasAHeaderAndOneRowALine) {
  const auto rows = lines_of(line_list_csv_text(small_list()));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].substr(0, 16), "v_upper,j_upper,");
  EXPECT_EQ(rows[1].substr(0, 8), "1,0,0,1,");
}

// A file is whole or absent: a directory that does not exist leaves no
// file and no partial one; a written file replaces the old one whole.
TEST(LineListFiles, WholeFileOrNone) {
  // mkdtemp writes the name it chose over the X's, so this must be a writable array.
  char dir_template[] = "/tmp/brevon-files-XXXXXX";
  const std::string dir = mkdtemp(dir_template);
  const std::string path = dir + "/co.trans";
  EXPECT_FALSE(write_whole_file(path, "one\n").has_value());
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "one\n");
  EXPECT_NE(access((path + ".partial").c_str(), F_OK), 0);
  const auto failure = write_whole_file(dir + "/missing/co.trans", "two\n");
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->find("missing/co.trans.partial"), std::string::npos) << *failure;
  // A failed rename (the path is a directory) leaves neither file.
  const std::string taken = dir + "/taken";
  ASSERT_EQ(mkdir(taken.c_str(), 0755), 0);
  // An entry inside keeps a plain remove from deleting the directory, so it still blocks the
  // rename in the set below.
  ASSERT_EQ(mkdir((taken + "/x").c_str(), 0755), 0);
  EXPECT_TRUE(write_whole_file(taken, "three\n").has_value());
  EXPECT_NE(access((taken + ".partial").c_str(), F_OK), 0);
  // A set: one file that cannot be renamed takes the others with it.
  const auto set_failure = write_whole_files({{dir + "/a.states", "s\n"}, {taken, "t\n"}});
  EXPECT_TRUE(set_failure.has_value());
  // Listed first, this file may already have its final name when the second rename fails, so both
  // names are checked.
  EXPECT_NE(access((dir + "/a.states").c_str(), F_OK), 0);
  EXPECT_NE(access((dir + "/a.states.partial").c_str(), F_OK), 0);
  unlink(path.c_str());
  // rmdir takes only empty directories: inner ones go first.
  rmdir((taken + "/x").c_str());
  rmdir(taken.c_str());
  rmdir(dir.c_str());
}

}  // namespace
}  // namespace brevon::outputs
