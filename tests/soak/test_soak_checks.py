#!/usr/bin/env python3
"""The soak's judgement of a run: well-formed outcomes pass, each kind of
broken one is caught."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import soak  # noqa: E402

LABELS = b" R1(Angs),R2(Angs),Step number\r\n J0\r\n E0(cm-1),THRESHOLD\r\n Reduced Mass\r\n"
SHIFT = b"     1.4000000000\r\n"
FITTED = b"    -1.1744757142\r\n"
ZERO = b"   0.000000000000000E+000\r\n"
COMPLETE = LABELS + SHIFT + FITTED * 3 + ZERO * 12
REPORT_WITH_FILE = (b"\r\nThe final shift is (bohr) :\r\n\r\n" + b" " * 19 + b"  1.400000\r\n"
                    + b"-" * 77 + b"\r\n" + b" 1\r\nStop - Program terminated.\r\n\r\n")


class NumerovStructure(unittest.TestCase):
    def test_complete_files(self):
        for name, data in [
            ("three fitted, twelve zero", COMPLETE),
            ("fifteen fitted", LABELS + SHIFT + FITTED * 15),
            ("seventeen fitted", LABELS + SHIFT + FITTED * 17),
            ("overflowed coefficient", LABELS + SHIFT + b" " + b"*" * 16 + b"\r\n" + FITTED + ZERO * 13),
        ]:
            with self.subTest(name):
                self.assertEqual(soak.numerov_structure(data), [])

    def test_broken_files(self):
        for name, data in [
            ("empty", b""),
            ("no final line end", COMPLETE[:-2]),
            ("lone LF", COMPLETE.replace(b" J0\r\n", b" J0\n")),
            ("three labels", LABELS[:-15] + SHIFT + FITTED * 3 + ZERO * 12),
            ("no shift", LABELS),
            ("fourteen coefficients", LABELS + SHIFT + FITTED * 3 + ZERO * 11),
            ("sixteen coefficients with zeros", LABELS + SHIFT + FITTED * 3 + ZERO * 13),
            ("zero before fitted", LABELS + SHIFT + ZERO + FITTED * 2 + ZERO * 12),
            ("no fitted coefficient", LABELS + SHIFT + ZERO * 15),
            ("cut in a record", COMPLETE[:-10]),
        ]:
            with self.subTest(name):
                self.assertNotEqual(soak.numerov_structure(data), [])

    def test_file_against_report(self):
        self.assertEqual(soak.check_numerov(None, COMPLETE, REPORT_WITH_FILE, "stop"), [])
        self.assertEqual(soak.check_numerov(soak.STAND_IN, soak.STAND_IN, b"Stop - Program terminated.\r\n",
                                            "stop"), [])
        moved = COMPLETE.replace(SHIFT, b"     1.5000000000\r\n")
        self.assertNotEqual(soak.check_numerov(None, moved, REPORT_WITH_FILE, "stop"), [])
        self.assertNotEqual(soak.check_numerov(None, None, REPORT_WITH_FILE, "stop"), [])
        self.assertNotEqual(soak.check_numerov(soak.STAND_IN, None, b"", "F6501: READ(CON)"), [])
        self.assertNotEqual(soak.check_numerov(None, b"", b"", "F6421: WRITE(numerov.inp)"), [])


class Reports(unittest.TestCase):
    def test_accepted(self):
        warning = b"\r\nwarning: case 2: no stationary point found\r\n"
        stop_out = b"\r\nlast line\r\nStop - Program terminated.\r\n\r\n"
        for name, status, out, err, outcome in [
            ("plain stop", 0, stop_out, b"", "stop"),
            ("stop of an empty deck", 0, b"Stop - Program terminated.\r\n", b"", "stop"),
            ("stop after warnings", 0, stop_out, warning * 2, "stop"),
            ("end of deck", 1, b"\r\nx\r\n",
             b"\r\nrun-time error F6501: READ(CON)\r\n- end of file at deck line 7, reading case 1's title\r\n",
             "F6501: READ(CON)"),
            ("invalid value", 1, b"\r\nx\r\n",
             b"\r\nrun-time error F6103: READ(CON)\r\n- invalid real '1,2' at deck line 4 (case 1, initial "
             b"expansion point)\r\n", "F6103: READ(CON)"),
            ("arithmetic after a warning", 1, b"\r\nx\r\n",
             warning + b"\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n",
             "M6103: MATH"),
            ("arithmetic with its note", 1, b"\r\nx\r\n",
             b"\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n"
             b"note: case 1: the expansion point is 0 bohr\r\n", "M6103: MATH"),
            ("input error", 1, b"\r\nx\r\n", b"\r\ninput error: case 1: Npts is 201.\r\n", "input error"),
            ("singular", 1, b"\r\nx\r\nSingular matrix in POLYFIT\r\n\r\n",
             warning + b"note: case 2: the normal equations are singular (1 coefficient from 0 points)\r\n",
             "singular"),
            ("file error", 1, b"\r\nx\r\n",
             b"\r\nrun-time error F6414: OPEN(numerov.inp)\r\n- access denied: Permission denied\r\n",
             "F6414: OPEN(numerov.inp)"),
        ]:
            with self.subTest(name):
                found, problems = soak.check_stderr(status, out, err)
                problems += soak.check_stdout(found, out)
                self.assertEqual((found, problems), (outcome, []))

    def test_refused(self):
        good = b"\r\nrun-time error F6501: READ(CON)\r\n- end of file at deck line 3, reading the case count\r\n"
        for name, status, out, err in [
            ("status 2", 2, b"", b""),
            ("two reports", 1, b"\r\nx\r\n", good * 2),
            ("report without its first line end", 1, b"\r\nx\r\n", good[2:]),
            ("LF only", 1, b"\r\nx\r\n", good.replace(b"\r\n", b"\n")),
            ("wrong message", 1, b"\r\nx\r\n", good.replace(b"end of file", b"end of deck")),
            ("reading error without its deck line", 1, b"\r\nx\r\n", good.replace(b" at deck line 3", b"")),
            ("singular stop without its note", 1, b"\r\nx\r\nSingular matrix in POLYFIT\r\n\r\n", b""),
            ("note after a reading error", 1, b"\r\nx\r\n", good + b"note: case 1: the expansion point is 0 bohr\r\n"),
            ("two notes", 1, b"\r\nx\r\n",
             b"\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n"
             b"note: case 1: a\r\nnote: case 1: b\r\n"),
            ("read error with a write context", 1, b"\r\nx\r\n", good.replace(b"READ(CON)", b"WRITE(CON)")),
            ("math error with a read context", 1, b"\r\nx\r\n",
             b"\r\nrun-time error M6103: READ(CON)\r\n- floating-point error: divide by zero\r\n"),
            ("sanitizer text", 1, b"\r\nx\r\n", b"==1==ERROR: AddressSanitizer: heap-buffer-overflow\n"),
            ("warning after the report", 1, b"\r\nx\r\n", good + b"\r\nwarning: case 1: x\r\n"),
            ("status 0 with a report", 0, b"\r\nx\r\nStop - Program terminated.\r\n\r\n", good),
            ("status 1 with nothing", 1, b"\r\nx\r\n", b""),
            ("stop without its final line end", 0, b"\r\nx\r\nStop - Program terminated.\r\n", b""),
            ("stop after an error", 1, b"\r\nx\r\nStop - Program terminated.\r\n\r\n", good),
            ("report line without its end", 1, b"\r\nx", good),
            ("lone LF in the report", 0, b"\r\nx\nStop - Program terminated.\r\n\r\n", b""),
        ]:
            with self.subTest(name):
                found, problems = soak.check_stderr(status, out, err)
                problems += soak.check_stdout(found, out)
                self.assertNotEqual(problems, [])


class Decks(unittest.TestCase):
    def test_same_seed_same_deck(self):
        sources = [("a", b"1\r\nTitle\r\n2 1 1 1\r\n1.0\r\n1.0 2.0\r\n2.0 3.0\r\n")]
        for index in range(50):
            self.assertEqual(soak.make_deck(sources, 7, index), soak.make_deck(sources, 7, index))

    def test_structure_of_a_deck(self):
        records = soak.records_of(b"1\r\nTitle\r\n2 1 1 0\r\n1.0\r\n1.0 2.0\r\n2.0 3.0\r\n1 1\r\n")
        self.assertEqual([role for _, role in soak.structure(records)],
                         ["count", "title", "control", "shift", "point", "point", "isotopes"])
        self.assertIsNone(soak.structure(soak.records_of(b"2147483647\r\nTitle\r\n2147483647 1 1 1\r\n")))


if __name__ == "__main__":
    unittest.main()
