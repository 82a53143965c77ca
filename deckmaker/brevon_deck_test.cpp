/*
 * Calls run_brevon_deck in the test process, with temporary files in place of the standard
 * streams, and compares exit status, deck and messages, mostly to the last character. A test
 * writes its scans with file(), hands the paths to run() and checks the Run it gets back. The
 * expected decks also show the layout: the number of cases, then for a case its title, a line of
 * four numbers that starts with point count and degree, the distance of the lowest point, the
 * points by rising distance and, where constants are asked for, the isotope numbers.
 */
#include "deckmaker/brevon_deck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace brevon::deck {
namespace {

// A scratch folder of scan files, removed at the end of the test.
class BrevonDeck : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array and not a string literal, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/brevon-deck-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Writes a scan into the scratch folder and returns its full path, which is also how the
  // messages name it. A second call with the same name replaces the earlier text.
  std::string file(const std::string& name, const std::string& text) {
    std::string path = folder_ + "/" + name;
    // The unnamed stream is destroyed at the end of this statement, so the text is flushed and the
    // file closed before the path is handed out.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  struct Run {
    int status;
    std::string out;
    std::string err;
  };

  // Reads a stream from its start and closes it, so it can be called just once per stream. The
  // rewind is needed because the position stands after the text just written, and because C stdio
  // requires a repositioning between writing and reading the same stream.
  static std::string contents(std::FILE* f) {
    std::rewind(f);
    std::string text;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
    std::fclose(f);
    return text;
  }

  // Runs the command line with `input` as standard input. The input goes through a temporary file
  // that is rewound, so that the reader starts at its first byte.
  static Run run(std::vector<std::string> arguments, const std::string& input = "") {
    std::FILE* in = std::tmpfile();
    std::fputs(input.c_str(), in);
    std::rewind(in);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // The views point into `arguments`, a parameter of this function, and so stay valid for the
    // whole call below.
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    int status = run_brevon_deck(views, in, out, err);
    std::fclose(in);
    return {status, contents(out), contents(err)};
  }

  std::string folder_;
};

constexpr const char* kParabola = "# R/bohr E/hartree\n1.3 0.04\n1.4 0.01\n1.5 0.0\n1.6 0.01\n1.7 0.04\n";

TEST_F(BrevonDeck, WritesOneCasePerFileInOrder) {
  std::string a = file("a.txt", kParabola);
  // Out of order on purpose: the deck must list these points as 1.3, 1.5, 1.7.
  std::string b = file("b.csv", "r,e\n1.7,0.04\n1.3,0.04\n1.5,0\n");
  Run r = run({"--title", "first", "--title", "second", a, b});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The leading 2 counts the cases. Without --norder both get degree 2, and without --molecule the
  // fourth number is 1 and no isotope numbers follow the points.
  EXPECT_EQ(r.out,
            "2\nfirst\n5 2 0 1\n1.5\n1.3 0.04\n1.4 0.01\n1.5 0\n1.6 0.01\n1.7 0.04\n"
            "second\n3 2 0 1\n1.5\n1.3 0.04\n1.5 0\n1.7 0.04\n");
}

TEST_F(BrevonDeck, ReadsStandardInputForDash) {
  Run r = run({"--molecule", "H2", "--norder", "2", "-"}, kParabola);
  EXPECT_EQ(r.status, 0);
  // With a molecule the fourth number turns to 0 and the case ends with the isotope numbers "1 1".
  // The title is made up from the input's name, the range of distances and the nuclides, since no
  // --title is given.
  EXPECT_EQ(r.out, "1\nstandard input, 1.3 to 1.7 bohr, 1H 1H\n5 2 0 0\n1.5\n1.3 0.04\n1.4 0.01\n1.5 0\n1.6 0.01\n"
                   "1.7 0.04\n1 1\n");
}

// Units from the header: used and said where no option names them, refused
// where an option contradicts them.
TEST_F(BrevonDeck, TakesTheUnitsTheHeaderNames) {
  // 2194.746313632 cm-1 is a hundredth of 219474.6313632, so the outer points are 0.01 hartree
  // high. The two units stand on separate lines, and each note must name its own line.
  std::string scan = file("hcl.xvg", "@xaxis label \"Distance (Angstrom)\"\n@yaxis label \"Energy (1/cm)\"\n"
                                     "1.2 2194.746313632\n1.27 0\n1.35 2194.746313632\n");
  Run r = run({"--norder", "2", scan});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "brevon-deck: " + scan + ":1: note: distances read in angstrom, as the header names them "
                   "('Distance (Angstrom)')\nbrevon-deck: " + scan + ":2: note: energies read in cm-1, as the "
                   "header names them ('Energy (1/cm)')\n");
  // 1.27 angstrom / 0.529177210903 = 2.39995217827...
  EXPECT_NE(r.out.find("\n2.399952178274728 0\n"), std::string::npos) << r.out;
  // Options that repeat the header's units leave nothing to point out, so both notes disappear.
  Run agreeing = run({"--norder", "2", "--r-unit", "angstrom", "--e-unit", "cm-1", scan});
  EXPECT_EQ(agreeing.status, 0);
  EXPECT_EQ(agreeing.err, "");
  // Only the distances contradict the header. The status is 1 and not 2 because the options are
  // valid by themselves and the conflict appears once the file is read.
  Run contradicting = run({"--norder", "2", "--r-unit", "bohr", "--e-unit", "cm-1", scan});
  EXPECT_EQ(contradicting.status, 1);
  EXPECT_EQ(contradicting.out, "");
  EXPECT_EQ(contradicting.err, "brevon-deck: " + scan + ":1: the header names the distances in angstrom "
                               "('Distance (Angstrom)'), --r-unit bohr says bohr: drop --r-unit or check the file\n");

  // A row of words, not of heads: read in the units it names (bohr the default, so cm-1 alone has a note).
  std::string words = file("hf.txt", "# bond length (bohr)  E (cm-1)\n1.6 2194.746313632\n1.7 0\n1.8 2194.746313632\n");
  Run worded = run({"--norder", "2", words});
  EXPECT_EQ(worded.status, 0);
  EXPECT_EQ(worded.err, "brevon-deck: " + words + ":1: note: energies read in cm-1, as the header names them "
                        "('E (cm-1)')\n");
  // 2194.746313632 cm-1 / 219474.6313632 = 0.009999999999999998 hartree (Python's division of the doubles).
  EXPECT_NE(worded.out.find("\n1.6 0.009999999999999998\n"), std::string::npos) << worded.out;
  // A unit no word reads is a note, not silence.
  std::string unread = file("pm.txt", "# R (pm)  E (cm-1)\n160 2194.746313632\n170 0\n180 2194.746313632\n");
  Run noted = run({"--norder", "2", unread});
  EXPECT_EQ(noted.status, 0);
  EXPECT_NE(noted.err.find(unread + ":1: note: the header names the distances in 'pm' ('R (pm)'), a unit "
                           "brevon-deck does not read: they are read in bohr (give --r-unit if that is wrong)\n"),
            std::string::npos)
      << noted.err;
}

// A decimal comma is named as such, not as what the commas made of the line.
TEST_F(BrevonDeck, NamesDecimalCommas) {
  // Split at its commas and spaces, the first line would give the four columns 1, 07, 8273 and 07,
  // with 07 taken for the energy. The message must quote the line as written instead.
  std::string scan = file("comma.txt", "1,07 8273,07\n1,08 8270,01\n1,09 8275,3\n");
  Run r = run({scan});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "brevon-deck: " + scan + ":1: '1,07 8273,07' has decimal commas? A comma separates columns "
                   "('1,07' is the two columns 1 and 07): write decimal points, or semicolons between the "
                   "columns ('1,07;8273,07')\n");
  // With semicolons between the columns a comma can only be a decimal sign, so "1,08;8270,01"
  // becomes the point 1.08 8270.01.
  Run semicolons = run({"--norder", "2", file("semi.txt", "1,07;8273,07\n1,08;8270,01\n1,09;8275,3\n")});
  EXPECT_EQ(semicolons.status, 0);
  EXPECT_NE(semicolons.out.find("\n1.08 8270.01\n"), std::string::npos) << semicolons.out;
}

// An ion takes the neutral atoms' masses (said so) and its charge is in the
// title; atoms the isotope table lacks give a deck without the report's
// constants and the --masses for brevon.
TEST_F(BrevonDeck, IonsAndAtomsBeyondTheIsotopeTable) {
  // N2+ at 2.1 bohr, Cs2 at 8.8: bonds of their atoms' size.
  const std::string nitrogen = "2 0.01\n2.05 0.0025\n2.1 0.0\n2.15 0.0025\n2.2 0.01\n";
  const std::string cesium2 = "8.6 0.0004\n8.7 0.0001\n8.8 0.0\n8.9 0.0001\n9 0.0004\n";
  Run ion = run({"--molecule", "N2+", "--norder", "2", "-"}, nitrogen);
  EXPECT_EQ(ion.status, 0);
  // The text before the lowest point's distance is the case count, the title and the line of four
  // numbers. The last of these is 0: the ion still asks for constants.
  EXPECT_EQ(ion.out.substr(0, ion.out.find("\n2.1\n")),
            "1\nstandard input, 2 to 2.2 bohr, 14N 14N (charge +1)\n5 2 0 0");
  // No file name or line here: the note comes from the molecule alone, before the input is read.
  EXPECT_EQ(ion.err, "brevon-deck: note: the constants of the ion take the neutral atoms' masses; the ion's mass "
                     "differs by the electron's, 1/1823 u per charge (1 here)\n");
  Run cesium = run({"--molecule", "Cs2", "--norder", "4", "-"}, cesium2);
  EXPECT_EQ(cesium.status, 0);
  // Five points are just enough for degree 4. The fourth number is 1 although a molecule is given,
  // because 133Cs is not in the isotope table.
  EXPECT_EQ(cesium.out.substr(0, cesium.out.find("\n8.8\n")), "1\nstandard input, 8.6 to 9 bohr, 133Cs 133Cs\n5 4 0 1");
  // The last nine characters are the last point with its line ends, 0.0004 being written in the
  // shorter form 4e-04.
  EXPECT_EQ(cesium.out.substr(cesium.out.size() - 9), "\n9 4e-04\n");  // no isotope numbers
  EXPECT_EQ(cesium.err, "brevon-deck: note: brevon's isotope table holds no 133Cs, so the deck asks its report "
                        "for no constants; for them in the analysis (--json, --html) run brevon --masses "
                        "132.905451961,132.905451961\n");
}

// After conversion, numbers no molecule has are warned of, with the option
// that most likely slipped; an ordinary scan gets no warning.
TEST_F(BrevonDeck, WarnsOfNumbersNoMoleculeHas) {
  // A parabola 0.5 k (r - re)^2 about re on three points 0.03 bohr apart,
  // k from the harmonic frequency: k = (omega / 219474.6313632)^2 mu, mu in
  // electron masses (1822.888486209 per u).
  auto parabola = [](double re, double omega_cm, double mass_a, double mass_b) {
    const double mu = mass_a * mass_b / (mass_a + mass_b) * 1822.888486209;
    const double k = (omega_cm / 219474.6313632) * (omega_cm / 219474.6313632) * mu;
    std::string text;
    // std::to_string keeps six decimals, so energies are rounded to 1e-6 hartree. HF at 4138 cm-1
    // has k = 0.620 hartree/bohr^2, which puts the outer points at 0.5 x 0.620 x 0.0009 =
    // 0.000279.
    for (double dr : {-0.03, 0.0, 0.03}) text += std::to_string(re + dr) + " " + std::to_string(0.5 * k * dr * dr) + "\n";
    return text;
  };
  const double h = 1.00782503223, f = 18.998403163, iodine = 126.9044719, chlorine = 34.968852682,
               nitrogen = 14.00307400443;
  // Scans with a slipped unit beside ordinary ones. Angstrom read as bohr shrinks I2's distance
  // from 5.038 to 2.666 and raises its omega_e by the same factor, from 214.5 to 405 cm-1. HF at
  // 20000 cm-1 is listed with and without its molecule: with it only the omega_e warning is
  // expected, though the stiffness is over its limit as well, and without masses the stiffness
  // warning takes its place.
  const struct {
    const char* what;
    std::string scan;
    const char* molecule;
    // Starts with the line of the lowest point, which is 2 because it is the middle one of three
    // and there is no header.
    std::string warning;  // "" for none
  } cases[] = {
      {"HF in angstrom read as bohr", parabola(0.917, 4138.0, h, f), "HF",
       "2: warning: the lowest point is at 0.9170 bohr, shorter than any chemical bond (the shortest, H2's, is "
       "1.401 bohr): were the distances in angstrom (--r-unit)?\n"},
      {"HF in eV read as hartree", parabola(1.733, 20000.0, h, f), "HF",
       "2: warning: the three lowest points give 1H 19F an omega_e of about 20000 cm-1, above any molecule's (the "
       "highest, H2's, is 4401 cm-1): were the energies in another unit (--e-unit), or the distances in angstrom "
       "(--r-unit)?\n"},
      // (1.39 + 1.39) / 0.529177210903 = 5.2534 bohr; 2.666 / 5.2534 = 0.51.
      {"I2 in angstrom read as bohr", parabola(2.666, 405.0, iodine, iodine), "I2",
       "2: warning: the lowest point is at 2.6660 bohr, 0.51 of the sum of the covalent radii of I and I (5.2534 "
       "bohr): were the distances in angstrom (--r-unit)?\n"},
      {"HF", parabola(1.733, 4138.0, h, f), "HF", ""},
      {"I2", parabola(5.038, 214.5, iodine, iodine), "I2", ""},
      // Cl2's omega_e 560 cm-1 from a scan in eV read as hartree: 560 sqrt(27.211386) = 2921 cm-1 passes the
      // omega_e rule; k = (2921.2 / 219474.63)^2 (17.4844 x 1822.888) = 5.6464 hartree/bohr^2 = 87.9 mdyn/A
      // (4.3597482e-18 J / (0.529177249e-10 m)^2 / 100) does not.
      {"Cl2 in eV read as hartree", parabola(3.757, 2921.2139, chlorine, chlorine), "Cl2",
       "2: warning: the three lowest points give a force constant of 87.9 mdyn/A at the minimum (k = mu omega_e^2 "
       "= V''(re)), above any diatomic molecule's (the stiffest, N2 and NO+, have about 25 mdyn/A): were the "
       "energies in another unit than hartree (--e-unit)?\n"},
      // N2, the stiffest: omega_e 2358.57 cm-1 gives 22.9 mdyn/A.
      {"N2", parabola(2.074, 2358.57, nitrogen, nitrogen), "N2", ""},
      // Without a molecule the stiffness needs no masses: HF's 20000 cm-1 is k = 225.5 mdyn/A.
      {"no molecule: the stiffness alone", parabola(1.733, 20000.0, h, f), nullptr,
       "2: warning: the three lowest points give a force constant of 225.5 mdyn/A at the minimum (k = mu omega_e^2 "
       "= V''(re)), above any diatomic molecule's (the stiffest, N2 and NO+, have about 25 mdyn/A): were the "
       "energies in another unit than hartree (--e-unit)?\n"},
      {"no molecule: HF as it is", parabola(1.733, 4138.0, h, f), nullptr, ""},
  };
  for (const auto& c : cases) {
    std::string scan = file("scan.txt", c.scan);
    std::vector<std::string> arguments = {"--norder", "2", scan};
    // A null molecule leaves the option out, so that the rules that need no masses are tested by
    // themselves.
    if (c.molecule) arguments.insert(arguments.begin(), {"--molecule", c.molecule});
    Run r = run(arguments);
    EXPECT_EQ(r.status, 0) << c.what;
    // The whole of the messages is compared, so a second warning for the same scan would fail too.
    EXPECT_EQ(r.err, c.warning.empty() ? "" : "brevon-deck: " + scan + ":" + c.warning) << c.what;
  }
}

// One file, two cases: the window for the constants, the whole scan for the
// levels, and the masses brevon needs for the second.
TEST_F(BrevonDeck, WholeScanAfterTheWindowCase) {
  // The lowest energy is 0, so a window of 0.03 keeps the five points from 1.2 to 1.6, at most
  // 0.02 high, and drops 1.0, 3.0 and 6.0. The whole-scan case holds all eight.
  std::string scan = file("h2.txt", "# R E\n1.0 0.1\n1.2 0.02\n1.3 0.0018\n1.4 0.0\n1.5 0.0018\n1.6 0.02\n3.0 0.15\n"
                                    "6.0 0.17\n");
  Run r = run({"--molecule", "H2", "--window", "0.03", "--norder", "4", "--whole-scan", scan});
  EXPECT_EQ(r.status, 0);
  // --norder 4 reaches the window case only: the whole scan has degree 3. It also has 1 for its
  // fourth number and no isotope numbers, although the molecule is in the table, which is why the
  // note below offers --masses for case 2.
  EXPECT_EQ(r.out,
            "2\nh2.txt, 1.2 to 1.6 bohr (window 0.03 hartree), 1H 1H\n5 4 0 0\n1.4\n1.2 0.02\n1.3 0.0018\n1.4 0\n"
            "1.5 0.0018\n1.6 0.02\n1 1\n"
            "h2.txt, 1 to 6 bohr, 1H 1H, whole scan\n8 3 1 1\n1.4\n1 0.1\n1.2 0.02\n1.3 0.0018\n1.4 0\n"
            "1.5 0.0018\n1.6 0.02\n3 0.15\n6 0.17\n");
  EXPECT_EQ(r.err, "brevon-deck: note: the whole scan (case 2) asks the report for no constants; for its levels in "
                   "the analysis (--json, --html) run brevon --masses 2:1.00782503223,1.00782503223\n");
  // Without a molecule there are no masses to suggest, so nothing is said. The given title stands
  // as it is for the window case and gets the ending for the second.
  Run titled = run({"--window", "0.03", "--whole-scan", "--title", "H2", scan});
  EXPECT_NE(titled.out.find("\nH2, whole scan\n8 3 1 1\n"), std::string::npos) << titled.out;
  EXPECT_EQ(titled.err, "");
  // A long title keeps the ending the analysis knows the case by: 68 characters of it, then ", whole scan".
  const std::string long_title(75, 'x');
  Run long_titled = run({"--window", "0.03", "--whole-scan", "--title", long_title, scan});
  EXPECT_NE(long_titled.out.find("\n" + std::string(68, 'x') + ", whole scan\n8 3 1 1\n"), std::string::npos)
      << long_titled.out;

  std::string many;
  // 230 points from 1.00 to 3.29 with the lowest at k = 40, R = 1.40. A window of 0.001 keeps only
  // the seven with |k - 40| up to 3, so the window case fits and the size of the whole scan alone
  // causes the refusal.
  for (int k = 0; k < 230; ++k) many += std::to_string(1.0 + 0.01 * k) + " " + std::to_string(0.0001 * (k - 40) * (k - 40)) + "\n";
  std::string big = file("big.txt", many);
  Run refused = run({"--window", "0.001", "--whole-scan", big});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "brevon-deck: " + big + ": --whole-scan: the scan holds 230 points (lines 1 to 230) inside "
                         "the range; a case holds at most 200: keep fewer with --r-range\n");
  // Point k = 199 lies at 2.99, so this range keeps exactly 200 points, the most a case can hold.
  Run ranged = run({"--window", "0.001", "--whole-scan", "--r-range", ":2.99", big});
  EXPECT_EQ(ranged.status, 0) << ranged.err;
  EXPECT_NE(ranged.out.find(", whole scan\n200 8 1 1\n"), std::string::npos);

  Run alone = run({"--whole-scan", scan});
  // Status 2, unlike the scan that is too long: the options are at odds whatever the file holds.
  EXPECT_EQ(alone.status, 2);
  EXPECT_EQ(alone.err, "brevon-deck: --whole-scan adds the whole scan to a --window case: without --window the case "
                       "is the whole scan; see brevon-deck --help\n");
}

TEST_F(BrevonDeck, HelpAndVersion) {
  Run help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  // 46 is the length of the first line with its line end; the rest of the help can change freely.
  EXPECT_EQ(help.out.substr(0, 46), "usage: brevon-deck [OPTION]... FILE... > DECK\n");
  Run version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  // Holds as long as BREVON_VERSION is "1.0", the value used when the build defines none.
  EXPECT_EQ(version.out, "brevon-deck 1.0\n");
}

// One command line that must be refused. There is no field for a deck, since the loop expects an
// empty output from them all; `what` labels a failed check.
struct RefusalCase {
  const char* what;
  std::vector<std::string> arguments;  // "@name" is the scratch file of that name
  int status;
  const char* err;                     // "@" stands for the scratch folder
};

// Every refusal names the file and line and writes no deck; each file's
// refusal is reported, and warnings do not stop the deck.
TEST_F(BrevonDeck, RefusesWithTheFileAndLine) {
  file("good.txt", kParabola);
  file("word.txt", "R E\n1.3 0.04\n1.4 abc\n");
  file("repeat.txt", "1.3 0.04\n1.4 0.01\n1.5 0\n1.4 0.02\n");
  file("short.txt", "1 2\n3\n");
  file("few.txt", "1.3 0.04\n1.4 0.01\n");
  file("empty.txt", "# nothing\n");
  file("edge.txt", "1.3 0.04\n1.4 0.01\n1.5 0\n");
  // Status 1 is for trouble found in a file, 2 for trouble in the command line. In the row with
  // three files the good one stands between two bad ones: both bad ones must be reported in the
  // order given, and the good one must not produce a deck.
  const RefusalCase cases[] = {
      {"not a number", {"@word.txt"}, 1,
       "brevon-deck: @/word.txt:3: the energy 'abc' (column 2) is not a number\n"},
      {"a repeated distance", {"@repeat.txt"}, 1, "brevon-deck: @/repeat.txt:4: the distance 1.4 is already on line 2\n"},
      {"too few columns", {"@short.txt"}, 1,
       "brevon-deck: @/short.txt:2: the line has 1 column; the energy is taken from column 2\n"},
      {"too few points", {"@few.txt"}, 1,
       "brevon-deck: @/few.txt: 2 points are kept (lines 1 to 2); the default degree 2 needs at least 3\n"},
      {"too few for the degree given", {"--norder", "5", "@good.txt"}, 1,
       "brevon-deck: @/good.txt: 5 points are kept (lines 2 to 6); the degree 5 needs at least 6\n"},
      {"too few in the window", {"--window", "0.005", "@good.txt"}, 1,
       "brevon-deck: @/good.txt: 1 point is kept (line 4); the default degree 2 needs at least 3\n"},
      {"no point", {"@empty.txt"}, 1, "brevon-deck: @/empty.txt: the file holds no points\n"},
      {"no point in the range", {"--r-range", "2:3", "@good.txt"}, 1,
       "brevon-deck: @/good.txt: no point lies in the --r-range\n"},
      {"no such file", {"@missing.txt", "@good.txt"}, 1,
       "brevon-deck: @/missing.txt: cannot open: No such file or directory\n"},
      {"a folder", {"@"}, 1, "brevon-deck: @: cannot read: Is a directory\n"},
      {"each file's refusal", {"@few.txt", "@good.txt", "@word.txt"}, 1,
       "brevon-deck: @/few.txt: 2 points are kept (lines 1 to 2); the default degree 2 needs at least 3\n"
       "brevon-deck: @/word.txt:3: the energy 'abc' (column 2) is not a number\n"},
      {"the command line", {"--window", "x", "@good.txt"}, 2,
       "brevon-deck: --window takes a number, not 'x'; see brevon-deck --help\n"},
      {"a molecule", {"--molecule", "Xx2", "@good.txt"}, 2,
       "brevon-deck: --molecule 'Xx2': 'Xx' is not an element symbol; see brevon-deck --help\n"},
  };
  for (const RefusalCase& c : cases) {
    std::vector<std::string> arguments;
    // "@few.txt" becomes the folder, a slash and "few.txt". The expected messages write that slash
    // themselves, as "@/few.txt", because there "@" is the folder alone.
    for (const std::string& a : c.arguments) arguments.push_back(a[0] == '@' ? folder_ + "/" + a.substr(1) : a);
    // A bare "@" has just become the folder with a slash at its end; the slash is dropped so that
    // the path matches the message for a folder.
    if (arguments.back() == folder_ + "/") arguments.back() = folder_;
    Run r = run(arguments);
    std::string err = c.err;
    // Ends because the folder's name holds no "@": a replacement never puts back the character
    // that is searched for.
    for (std::size_t at; (at = err.find('@')) != std::string::npos;) err.replace(at, 1, folder_);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(r.err, err) << c.what;
  }
  Run warned = run({folder_ + "/edge.txt"});
  EXPECT_EQ(warned.status, 0);
  EXPECT_NE(warned.out, "");
  EXPECT_EQ(warned.err, "brevon-deck: " + folder_ +
                            "/edge.txt:3: warning: the lowest point is the last of those kept: the curve has no "
                            "minimum inside them\n");
}

TEST_F(BrevonDeck, AFailedWriteIsAFailure) {
  std::string good = file("good.txt", kParabola);
  // On Linux this device opens normally and fails writes with "no space left". A deck this short
  // fits in the stream's buffer, so the failure appears at the flush, and the test would miss it
  // if only fwrite were checked.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::FILE* err = std::tmpfile();
  std::vector<std::string_view> arguments = {good};
  // stdin is passed only to fill the parameter: the one input is a named file, so nothing waits
  // for a terminal.
  EXPECT_EQ(run_brevon_deck(arguments, stdin, full, err), 1);
  std::fclose(full);
  EXPECT_EQ(contents(err), "brevon-deck: cannot write the deck: No space left on device\n");
}

}  // namespace
}  // namespace brevon::deck
