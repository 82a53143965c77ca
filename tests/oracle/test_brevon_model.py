"""Self-test of the Brevon reference model against hand-checked examples.

Run from this folder:  python3 -m unittest test_brevon_model
"""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import brevon_model as m  # noqa: E402


def records(edit_list, items):
    return [r.text for r in m.edit_list_records(edit_list, list(items))]


def field(descriptor, value):
    out = records("(" + descriptor + ")", [value])
    assert len(out) == 1, out
    return out[0]


class FieldText(unittest.TestCase):
    # (descriptor, value, field text); each value stands for its nearest double.
    TABLE = [
        ("I4", 0, "   0"), ("I4", 12, "  12"), ("I4", -3, "  -3"), ("I4", 12345, "****"),
        ("I2", 5, " 5"), ("I2", 99, "99"), ("I2", 100, "**"),
        ("F5.2", 0.5, "  .50"), ("F5.2", 12.345, "12.35"), ("F5.2", -1.5, "-1.50"),
        ("F5.2", -0.004, "  .00"), ("F5.2", 0.005, "  .01"), ("F5.2", 123.4, "*****"),
        ("F8.4", -0.5, "  -.5000"), ("F8.4", 0.03125, "   .0313"), ("F8.4", -1.23456, " -1.2346"),
        ("F8.4", 123.4, "123.4000"), ("F8.4", 1234.5, "********"),
        ("F9.1", 12345.678, "  12345.7"), ("F9.1", -0.05, "      -.1"), ("F9.1", 99999.95, "  99999.9"),
        ("F9.2", 2169.8123, "  2169.81"), ("F9.2", -0.005, "     -.01"), ("F9.2", 0.0, "      .00"),
        ("F9.5", 1.128322, "  1.12832"), ("F9.5", 0.0053, "   .00530"), ("F9.5", -0.000004, "   .00000"),
        ("F10.6", 0.0, "   .000000"), ("F10.6", 2.1, "  2.100000"), ("F10.6", -0.25, "  -.250000"),
        ("F10.6", 123.456789, "123.456789"), ("F10.6", -1234.5678, "**********"),
        ("F10.6", -1e-9, "   .000000"),
        ("F15.8", -109.12345678, "  -109.12345678"), ("F15.8", -5e-9, "     -.00000001"),
        ("F16.7", -109.1234567, "    -109.1234567"), ("F16.7", 0.4567891234, "        .4567891"),
        ("F16.8", 0.7071067811865476, "       .70710678"),
        ("F16.10", 2.1, "    2.1000000000"), ("F16.10", -0.00012345, "    -.0001234500"),
        ("F16.10", 123456.1, "****************"),
        ("0P, E15.6", 0.0001234567, "    .123457E-03"), ("0P, E15.6", -2.5, "   -.250000E+01"),
        ("0P, E15.6", 0.0, "    .000000E+00"), ("0P, E15.6", -9.9999999, "   -.100000E+02"),
        ("0P, E15.6", 1e-100, "    .100000E-99"),
        ("1P, E14.3", 1.2345e-6, "     1.235E-06"), ("1P, E14.3", -3e-5, "    -3.000E-05"),
        ("1P, E14.3", 0.0, "     0.000E+00"), ("1P, E14.3", 9.9995, "     9.999E+00"),
        ("1P, E14.3", 1e-100, "     1.000-100"),
        ("A6", " ^1H  ", " ^1H  "), ("A6", "abc", "   abc"), ("A6", "abcdefgh", "abcdef"),
        # Further cases with a hand-derived text.
        ("F8.4", -0.03125, "  -.0313"), ("F10.6", 0.5, "   .500000"),
        ("F5.2", 9.999, "10.00"), ("F5.2", 99.999, "*****"),
        ("I4", -999, "-999"), ("I4", -1000, "****"),
        ("F5.2", -0.0, "  .00"), ("0P,E15.6", -0.0, "    .000000E+00"), ("1PE14.3", -0.0, "     0.000E+00"),
    ]

    def test_table(self):
        for descriptor, value, expected in self.TABLE:
            with self.subTest(descriptor=descriptor, value=value):
                got = field(descriptor, value)
                self.assertEqual(got + ";", expected + ";", f"{descriptor} of {value!r}")

    def test_title_field_keeps_trailing_blanks(self):
        title = "CO ground state".ljust(80)
        self.assertEqual(field("A80", title), title)

    def test_digit_string_of_a_value_just_below_a_tie(self):
        # 1.2345e-6 is 1.234499999999999996547e-6; its 17-digit string is "12345".
        self.assertEqual(m.significant_digits(1.2345e-6), (False, "12345", -5))
        self.assertEqual(m.significant_digits(-0.0), (False, "0", 0))


class EditListWalk(unittest.TestCase):
    CASES = [
        ("(20X,I4,4X,F16.7)", [0, -109.1234567], [" " * 20 + "   0" + " " * 4 + "    -109.1234567"]),
        ("(/,/,1X,'Npts........... ',I4,/)", [10], ["", "", " Npts...........   10", ""]),
        ("(1X,F16.10)", [1.0, -0.5], ["     1.0000000000", "     -.5000000000"]),
        ("(/,7X,'Delta R',10X,'Observed',/,1X,77('-'))", [],
         ["", "       Delta R          Observed", " " + "-" * 77]),
        ("(3X,'x = ',F5.2,/,/)", [12.345], ["   x = 12.35", "", ""]),
        ("(1X,I2,5X)", [7], ["  7"]),
        ("(1X,F16.10)", [1.0, 2.0, 3.0, 4.0], [" " + f"{v}.0000000000".rjust(16) for v in (1, 2, 3, 4)]),
        ("('it''s')", [], ["it's"]),
        ("(1X,2(I2,'|'))", [1, 2, 3], ["  1| 2|", " 3|"]),   # reversion to the last group
    ]

    def test_records(self):
        for edit_list, items, expected in self.CASES:
            with self.subTest(edit_list=edit_list, items=items):
                self.assertEqual(records(edit_list, items), expected)

    def test_reused_row_layout_resets_scale_factor_by_its_own_0P(self):
        row = [1, -0.1533, 0.0175, 0.0175, -1.0e-8]
        got = records(m.TABLE_ROW, row + [2] + row[1:])
        self.assertEqual(len(got), 2)
        self.assertEqual(got[0][3:], got[1][3:])
        self.assertEqual(got[0], "  1     -.1533          .01750000          .01750000       -1.000E-08")

    def test_scale_factor_survives_reversion(self):
        self.assertEqual(records("(1X,F5.1,1P,E10.2)", [1.0, 2.0, 3.0, 4.0]),
                         ["   1.0  2.00E+00", "  30.0  4.00E+00"])

    def test_full_width_field_in_column_one_is_marked(self):
        rec = m.edit_list_records("(/,F9.1)", [1234567.1])
        self.assertEqual([(r.text, r.field_first) for r in rec], [("", False), ("1234567.1", True)])
        rec = m.edit_list_records("(1X,F9.1)", [1234567.1])
        self.assertEqual([(r.text, r.field_first) for r in rec], [(" 1234567.1", False)])


class FreeFormWriter(unittest.TestCase):
    DOUBLES = [
        (0.0, "  0.000000000000000E+000"), (-0.0, "  0.000000000000000E+000"),
        (1.0, "       1.000000000000000"), (-1.5, "      -1.500000000000000"),
        (1.2345678901234e-5, "  1.234567890123400E-005"), (6.0e23, "  6.000000000000000E+023"),
        (0.5, "  5.000000000000000E-001"), (2 / 3, "  6.666666666666666E-001"),
        (12.345678901234567, "      12.345678901234570"), (1234567.891, " 1234567.891000000000000"),
        (1.0e7, "  1.000000000000000E+007"), (-0.001, " -1.000000000000000E-003"),
        (1.0e-300, "  1.000000000000000E-300"),
    ]

    def test_double_fields(self):
        for value, expected in self.DOUBLES:
            with self.subTest(value=value):
                self.assertEqual(m.free_form_double(value).rjust(24), expected)
                # A record of one double: the leading blank, then the 24-column field.
                self.assertEqual([r.text for r in m.free_form_records([value])], [" " + expected])

    def test_record_texts(self):
        cases = [
            (["R1(Angs),", "R2(Angs),", "Step number"], " R1(Angs),R2(Angs),Step number"),
            (["J0"], " J0"),
            (["E0(cm-1),", "THRESHOLD"], " E0(cm-1),THRESHOLD"),
            (["Reduced Mass"], " Reduced Mass"),
            ([0.0], "   0.000000000000000E+000"),
            (["Reduced Mass=", 6.8562086], " Reduced Mass=       6.856208600000000"),
        ]
        for items, expected in cases:
            with self.subTest(items=items):
                self.assertEqual([r.text for r in m.free_form_records(items)], [expected])
        self.assertEqual(len(m.free_form_records(["Reduced Mass=", 6.8562086])[0].text), 38)

    def test_four_doubles_make_two_records(self):
        got = [r.text for r in m.free_form_records([1.0, 2.0, 3.0, 4.0])]
        self.assertEqual(len(got), 2)
        self.assertEqual(len(got[0]), 75)
        self.assertEqual(got[1], "        4.000000000000000")

    def test_label_split_at_the_room_limit(self):
        got = [r.text for r in m.free_form_records(["x" * 100])]
        self.assertEqual(got, [" " + "x" * 79, " " + "x" * 21])


class ReportStreamPrefixes(unittest.TestCase):
    # (first character, prefix with line open, prefix as the run's first record)
    TABLE = [
        (" ", "\r\n", ""), ("x", "\r\n", ""),
        ("0", "\r\n\r\n", "\r\n"),
        ("1", "\r\n\f\r \r", "\r\n\f\r \r"),
        ("+", "\r", "\r"),
    ]

    def test_prefixes(self):
        for c, open_prefix, first_prefix in self.TABLE:
            with self.subTest(c=c):
                s = m.ReportStream()
                s.emit(m.Record(c + "AB"))
                s.emit(m.Record(c + "CD"))
                self.assertEqual(bytes(s.out), (first_prefix + "AB" + open_prefix + "CD").encode())

    def test_empty_record_and_banner_start(self):
        s = m.ReportStream()
        for r in m.edit_list_records(m.BANNER_FIRST, []):
            s.emit(r)
        self.assertEqual(bytes(s.out), b"\r\n" + b" " * 29 + b"Program Brevon\r\n\r\n")

    def test_later_banner_ejects_a_page(self):
        s = m.ReportStream()
        s.emit(m.Record(" x"))
        for r in m.edit_list_records(m.BANNER_LATER, []):
            s.emit(r)
        self.assertEqual(bytes(s.out), b"x\r\n\x0c\r \r\r\n" + b" " * 29 + b"Program Brevon\r\n\r\n")

    def test_full_width_field_keeps_its_first_character(self):
        s = m.ReportStream()
        s.emit(m.Record(" x"))
        for value, text in ((1234567.1, b"1234567.1"), (-123456.1, b"-123456.1"), (12345678.0, b"*********")):
            for r in m.edit_list_records("(F9.1)", [value]):
                s.emit(r)
            self.assertTrue(bytes(s.out).endswith(b"\r\n" + text))


def reader(*lines, end="\r\n"):
    return m.DeckReader("".join(line + end for line in lines).encode("latin-1"))


def error_number(callable_):
    try:
        callable_()
    except m.RunTimeErrorReport as report:
        return report.number
    return None


I, D = m.INTEGER, m.DOUBLE


class FreeFormReader(unittest.TestCase):
    # (deck records, target kinds, initial values, expected values)
    READS = [
        (["3"], [I], [0], [3]),
        (["  3 , 7 extra"], [I], [0], [3]),
        (["10 6 0 0"], [I] * 4, [9] * 4, [10, 6, 0, 0]),
        (["10, 6", "0 0"], [I] * 4, [9] * 4, [10, 6, 0, 0]),
        (["10 6 0 0 99"], [I] * 4, [9] * 4, [10, 6, 0, 0]),
        (["10,,0,1"], [I] * 4, [9] * 4, [10, 9, 0, 1]),
        (["10 6 /"], [I] * 4, [9] * 4, [10, 6, 9, 9]),
        ([",6 0 0"], [I] * 4, [9] * 4, [9, 6, 0, 0]),
        (["10 6 2*0"], [I] * 4, [9] * 4, [10, 6, 0, 0]),
        (["2* 5"], [I] * 3, [9] * 3, [9, 9, 5]),
        (["3*7/"], [I] * 5, [9] * 5, [7, 7, 7, 9, 9]),
        (["10 6", "", "    ", "0 0"], [I] * 4, [9] * 4, [10, 6, 0, 0]),
        (["2*5"], [I, D], [0, 0.0], [5, 5.0]),
        (["1.8d0 -100.5e0"], [D, D], [0.0, 0.0], [1.8, -100.5]),
        (["1.8 -1.005+2"], [D, D], [0.0, 0.0], [1.8, -100.5]),
        ([".5 5."], [D, D], [0.0, 0.0], [0.5, 5.0]),
        (["2 -100"], [D, D], [0.0, 0.0], [2.0, -100.0]),
        (["1,5"], [D, D], [0.0, 0.0], [1.0, 5.0]),
        (["1e3 1+3"], [D, D], [0.0, 0.0], [1000.0, 1000.0]),
        (["1.5-3"], [D], [0.0], [0.0015]),
        (["16#1F #1F"], [I, I], [0, 0], [31, 31]),
        (["16#FFFFFFFF 2#101"], [I, I], [0, 0], [-1, 5]),
        (["-2147483648 -"], [I, I], [9, 9], [-2147483648, 0]),
        (["-16#80000000 -16#FFFFFFFF"], [I, I], [0, 0], [-2147483648, 1]),
        (["5\x1a"], [I], [0], [5]),
        (["1e-400"], [D], [1.0], [0.0]),
    ]

    def test_reads(self):
        for lines, kinds, initial, expected in self.READS:
            with self.subTest(lines=lines):
                self.assertEqual(reader(*lines).read_free(kinds, initial), expected)

    # (deck records, target kinds, error number)
    ERRORS = [
        (["3.0"], [I], "F6101"), (["1E3"], [I], "F6101"),
        (["1.5E"], [D], "F6103"), (["1.5.2"], [D], "F6103"), (["-"], [D], "F6103"),
        (["1.5E+"], [D], "F6103"), (["."], [D], "F6103"),
        (["-02147483648"], [I], "F6100"), (["2147483648"], [I], "F6100"),
        (["16#100000000"], [I], "F6100"), (["10#2147483648"], [I], "F6100"),
        (["16#1#2"], [I], "F6302"), (["1#5"], [I], "F6303"), (["37#5"], [I], "F6303"),
        (["8#9"], [I], "F6101"),
        (["1e400"], [D], "F6102"), (["-1d999"], [D], "F6102"),
        (["0*5"], [I], "F6502"), (["*5"], [I], "F6502"), (["-2*5"], [I], "F6502"),
        (["2*3*4"], [I], "F6503"), (["1*3*4"], [I], "F6503"), (["2*0*5"], [I], "F6503"),
        (["'5'"], [I], "F6504"), (['"5"'], [D], "F6504"), (["(1,2)"], [D], "F6504"),
        (["2*'a'"], [I], "F6504"),
        (["1 2"], [I] * 3, "F6501"), ([], [I], "F6501"),
        (["1" * 520], [I], "F6101"), (["1" * 520], [D], "F6103"),
    ]

    def test_errors(self):
        for lines, kinds, number in self.ERRORS:
            with self.subTest(lines=lines, kinds=kinds):
                r = reader(*lines)
                self.assertEqual(error_number(lambda: r.read_free(kinds, [0] * len(kinds))), number)

    def test_value_of_519_characters_is_accepted(self):
        self.assertEqual(reader("0" * 518 + "7").read_free([I], [0]), [7])

    def test_rest_of_the_last_record_is_discarded(self):
        r = reader("  3 , 7 extra", "4")
        self.assertEqual(r.read_free([I], [0]), [3])
        self.assertEqual(r.read_free([I], [0]), [4])

    def test_value_ended_by_the_record_end_keeps_the_next_record(self):
        r = reader("10 6", "0 0")
        self.assertEqual(r.read_free([I, I], [0, 0]), [10, 6])
        self.assertEqual(r.read_free([I, I], [0, 0]), [0, 0])

    def test_repeat_prefix_ended_by_the_record_end_keeps_the_next_record(self):
        r = reader("5 2*", "8")
        self.assertEqual(r.read_free([I] * 3, [9] * 3), [5, 9, 9])
        self.assertEqual(r.read_free([I], [0]), [8])

    def test_line_ends(self):
        for deck in (b"1.8 2\r\n3\r\n", b"1.8 2\n3\n", b"1.8 2\n3"):
            with self.subTest(deck=deck):
                r = m.DeckReader(deck)
                self.assertEqual(r.read_free([D, D], [0.0, 0.0]), [1.8, 2.0])
                self.assertEqual(r.read_free([I], [0]), [3])
                self.assertEqual(error_number(lambda: r.read_free([I], [0])), "F6501")

    def test_carriage_return_ends_the_data_of_a_record(self):
        r = m.DeckReader(b"1 2\r 3\n4\n")
        self.assertEqual(r.read_free([I] * 3, [0] * 3), [1, 2, 4])

    def test_titles(self):
        r = m.DeckReader(b"CO ground state\r\n" + b"x" * 100 + b"\r\n\r\na\tb\r\nnext\r\n")
        self.assertEqual(r.read_title(), "CO ground state" + " " * 65)
        self.assertEqual(r.read_title(), "x" * 80)
        self.assertEqual(r.read_title(), " " * 80)
        self.assertEqual(r.read_title(), "a\tb".ljust(80))
        self.assertEqual(r.read_title(), "next".ljust(80))
        self.assertEqual(error_number(r.read_title), "F6501")


class EquilibriumSearch(unittest.TestCase):
    def test_findmin(self):
        self.assertEqual(m.FINDMIN([0.0, -0.1, 0.25]), 0.2)
        self.assertEqual(m.FINDMIN([1.0, 0.0, 0.5]), 0.0)
        self.assertEqual(m.FINDMIN([0.0, 1.0, -1.0]), 0.5)

    def test_findmin_gives_up_on_a_newton_cycle(self):
        # P'(y) = y**3 - 2y + 2: Newton from 0 goes 0, 1, 0, 1, ... for ever.
        self.assertIsNone(m.FINDMIN([0.0, 2.0, -1.0, 0.0, 0.25]))

    def test_findmin_of_a_constant_or_a_line_traps(self):
        self.assertEqual(error_number(lambda: m.FINDMIN([1.0])), "M6101")
        self.assertEqual(error_number(lambda: m.FINDMIN([1.0, 2.0])), "M6103")

    def test_reexpand(self):
        c = [1.0, 2.0, 3.0]
        m.REEXPAND(c, 1.0)
        self.assertEqual(c, [6.0, 8.0, 3.0])
        c = [0.3, -1.7, 2.5, 1e-3]
        m.REEXPAND(c, 0.0)
        self.assertEqual(c, [0.3, -1.7, 2.5, 1e-3])

    def test_bincoef(self):
        for n, k, expected in [(5, 2, 10.0), (7, 0, 1.0), (7, 7, 1.0), (0, 0, 1.0), (2, 3, 0.0)]:
            with self.subTest(n=n, k=k):
                self.assertEqual(m.BINCOEF(n, k), expected)

    def test_solvlin_order_one_is_the_mean(self):
        b = 0.3 + 0.6 + 0.9
        status, x = m.SOLVLIN(1, [[3.0]], [b])
        self.assertEqual(status, 1)
        self.assertEqual(x, [(b * (1 / 3)) / (3.0 * (1 / 3))])
        self.assertEqual(m.SOLVLIN(2, [[1.0, 2.0], [0.0, 0.0]], [1.0, 0.0]), (2, None))


def deck(*lines):
    return "".join(line + "\r\n" for line in lines).encode("latin-1")


QUADRATIC = ["0.0 0.04", "0.1 0.01", "0.2 0.0", "0.3 0.01", "0.4 0.04"]   # E = (R - 0.2)**2


class WholeRuns(unittest.TestCase):
    def test_no_case(self):
        for count in ("0", "-3"):
            res = m.run(deck(count, "rest is never read"), None)
            self.assertEqual((res.stdout, res.stderr, res.status, res.numerov),
                             (b"Stop - Program terminated.\r\n", b"", 0, None))

    def test_empty_deck(self):
        res = m.run(b"", b"old")
        self.assertEqual(res.stdout, b"")
        self.assertEqual(res.stderr, b"\r\nrun-time error F6501: READ(CON)\r\n"
                                     b"- end of file at deck line 1, reading the case count\r\n")
        self.assertEqual((res.status, res.numerov), (1, b"old"))

    def test_deck_that_ends_early(self):
        res = m.run(deck("1", "t", "3 2 1 1", "2.0", "2.1 0.5"), None)
        self.assertEqual(res.status, 1)
        self.assertTrue(res.stdout.endswith(b"\r\n" + b" " * 19 + b"  2.000000\r\n"))
        # Three points for the three coefficients of Norder 2, then the
        # deck ends after its fifth line, in the second point.
        self.assertEqual(res.stderr, b"\r\nwarning: case 1: as many points as coefficients (3): no residual degrees "
                                     b"of freedom are left, so the standard deviation means nothing\r\n"
                                     b"\r\nrun-time error F6501: READ(CON)\r\n"
                                     b"- end of file at deck line 6, reading case 1's point 2 of 3 (is Npts right?)\r\n")

    def test_quadratic_fit_and_file(self):
        res = m.run(deck("1", "parabola", "5 2 0 1", "0.0", *QUADRATIC), b"an older, longer content" * 20)
        self.assertEqual(res.status, 0)
        # A minimum at 0.2 bohr is no bond's.
        self.assertEqual(res.stderr, b"\r\nwarning: case 1: the minimum of the fitted curve is at 0.200000 bohr, "
                                     b"shorter than any chemical bond (the shortest, H2's, is 1.401 bohr): a scan "
                                     b"in angstrom read as bohr gives this\r\n")
        self.assertIn(b"The final shift is (bohr) :\r\n\r\n" + b" " * 19 + b"   .200000\r\n", res.stdout)
        self.assertTrue(res.stdout.endswith(b"\r\nStop - Program terminated.\r\n\r\n"))
        file_lines = res.numerov.split(b"\r\n")
        self.assertEqual(file_lines[:4], [b" R1(Angs),R2(Angs),Step number", b" J0",
                                          b" E0(cm-1),THRESHOLD", b" Reduced Mass"])
        self.assertEqual(file_lines[4], b"      .2000000000")
        self.assertEqual(len(file_lines), 4 + 1 + 3 + 12 + 1)
        self.assertEqual(file_lines[-2], b"   0.000000000000000E+000")
        self.assertEqual(file_lines[-1], b"")

    def test_singular_case_keeps_the_file(self):
        res = m.run(deck("1", "t", "0 2 1 1", "2.0"), b"old\r\n")
        self.assertEqual(res.status, 1)
        self.assertTrue(res.stdout.endswith(b"  2.000000\r\nSingular matrix in POLYFIT\r\n\r\n"))
        self.assertEqual(res.stderr, b"\r\nwarning: case 1: fewer points (0) than coefficients (3): the fit is "
                                     b"underdetermined, so its constants mean nothing\r\n"
                                     b"note: case 1: the normal equations are singular (3 coefficients from 0 points)\r\n")
        self.assertEqual(res.numerov, b"old\r\n")

    def test_division_by_zero(self):
        res = m.run(deck("1", "line", "3 1 0 1", "0.0", "0 0", "1 1", "2 2"), None)
        self.assertEqual(res.stderr, b"\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n")
        self.assertEqual(res.status, 1)

    def test_two_cases(self):
        case = ["parabola", "5 2 1 1", "0.0"] + QUADRATIC
        res = m.run(deck("2", *case, *case), None)
        self.assertEqual(res.status, 0)
        self.assertEqual(res.stdout.count(b"Written by the Brevon developers"), 1)
        self.assertEqual(res.stdout.count(b"\r\n\x0c\r \r\r\n" + b" " * 29 + b"Program Brevon"), 1)

    def test_failed_search_warns_and_keeps_the_expansion_point(self):
        # Points of y**4/4 - y**2 + 2y, whose Newton search from 0 cycles.
        points = ["-2 -4", "-1 -2.75", "0 0", "1 1.25", "2 4", "3 17.25"]
        res = m.run(deck("1", "cycle", "6 4 0 1", "0.0", *points), None)
        self.assertEqual(res.stderr, b"\r\nwarning: case 1: no stationary point found in 1500 Newton steps; "
                                     b"the expansion point is kept\r\n")
        self.assertEqual(res.status, 0)
        self.assertIn(b"The final shift is (bohr) :\r\n\r\n" + b" " * 19 + b"   .000000\r\n", res.stdout)

    LIMITS = [
        ("201 2 1 1", "Npts is 201; at most 200 points are allowed."),
        ("100 25 1 1", "Norder 25 with Npts 100 needs 928 work values; at most 923 are available."),
        ("10 -1 1 1", "Norder is -1; it must be at least 0."),
        ("10 14 1 0", "Norder is 14; at most 13 is allowed when Npert is 0."),
    ]

    def test_limits(self):
        for controls, sentence in self.LIMITS:
            with self.subTest(controls=controls):
                res = m.run(deck("1", "t", controls, "2.0"), None)
                self.assertEqual(res.stderr, ("\r\ninput error: case 1: " + sentence + "\r\n").encode())
                self.assertEqual(res.status, 1)
                self.assertTrue(res.stdout.endswith(b"Npert..........    " + controls.split()[3][-1:].encode()
                                                    + b"\r\n\r\n"))
                self.assertNotIn(b"initial shift", res.stdout)

    def test_isotope_numbers(self):
        points = ["1.9 0.03", "2.0 0.01", "2.1 0.0", "2.2 0.01", "2.3 0.03"]
        base = ["1", "t", "5 2 0 0", "2.1"] + points
        for isotopes, label_a, label_b in [("40 41", "^40Ar ", "^40Ca "), ("210 211", "^210Po", "^210At"),
                                           ("89 127", "^89Y  ", "^127I "), ("1 1", " ^1H  ", " ^1H  ")]:
            with self.subTest(isotopes=isotopes):
                res = m.run(deck(*base, isotopes), None)
                self.assertEqual(res.status, 0)
                self.assertIn(f" for isotopes ({label_a},{label_b})".encode(), res.stdout)
        for isotopes, value in [("0 1", 0), ("1 301", 301), (", 5", 0)]:
            with self.subTest(isotopes=isotopes):
                res = m.run(deck(*base, isotopes), None)
                self.assertEqual(res.stderr, f"\r\ninput error: case 1: isotope number {value} "
                                             f"is outside the range 1 to 300.\r\n".encode())
        res = m.run(deck(*base, "5 16"), None)
        self.assertEqual(res.stderr[:27], b"\r\nrun-time error M6103: MAT")
        self.assertNotIn(b"Spectroscopic", res.stdout)


def stderr_lines(res):
    return [line for line in res.stderr.decode("latin-1").split("\r\n") if line]


PARABOLA_POINTS = ["1.3 0.04", "1.4 0.01", "1.5 0.0", "1.6 0.01", "1.7 0.04"]   # E = (R - 1.5)**2


class Diagnostics(unittest.TestCase):
    """The texts of reading errors, notes and warnings, against the examples
    and rules they were written from."""

    def test_the_examples_of_reading_errors(self):
        # Point 30 of 60 on deck line 34: four lines before the points.
        points = ["%.2f %.6f" % (1.0 + 0.02 * k, (0.02 * k - 0.5) ** 2) for k in range(60)]
        points[29] = "1.2.3 0.1"
        res = m.run(deck("1", "t", "60 4 1 1", "1.5", *points), None)
        self.assertEqual(stderr_lines(res)[-1],
                         "- invalid real '1.2.3' at deck line 34 (case 1, point 30 of 60, distance)")
        # A deck of 61 lines whose isotope line is missing.
        points = ["%.2f %.6f" % (1.0 + 0.02 * k, (0.02 * k - 0.5) ** 2) for k in range(57)]
        res = m.run(deck("1", "t", "57 4 0 0", "1.5", *points), None)
        self.assertEqual(stderr_lines(res)[-1],
                         "- end of file at deck line 62, reading case 1's isotope numbers (is Npts right?)")

    def test_quoted_text(self):
        for raw, shown in [(b"1.2.3", "'1.2.3'"), (b"1\f5\\", "'1\\x0c5\\\\'"), (b"\xe9", "'\\xe9'"),
                           (b"a" * 40, "'" + "a" * 40 + "'"), (b"a" * 41, "'" + "a" * 40 + "...'"),
                           (b"a" * 39 + "é".encode(), "'" + "a" * 39 + "...'"),
                           ("é€".encode(), "'" + "é€".encode().decode("latin-1") + "'")]:
            with self.subTest(raw=raw):
                self.assertEqual(m.quoted(raw), shown)

    def test_notes_name_the_known_cause(self):
        base = ["1", "t", "5 2 0 0", "1.5"]
        for points, isotopes, number, note in [
                (PARABOLA_POINTS, "56 1", "M6103", "isotope number 56 names an empty slot of the isotope table"),
                (PARABOLA_POINTS, "5 8", "M6101", "isotope numbers 5 and 8 name empty slots of the isotope table"),
                ([p.replace(" 0.", " -0.") for p in PARABOLA_POINTS], "1 1", "M6201",
                 "the second derivative at the expansion point (1.500000 bohr) is negative: it is a maximum of "
                 "the fitted curve; start the search nearer the minimum")]:
            with self.subTest(note=note):
                lines = stderr_lines(m.run(deck(*base, *points, isotopes), None))
                self.assertEqual(lines[0], f"run-time error {number}: MATH")
                self.assertEqual(lines[2], "note: case 1: " + note)
        lines = stderr_lines(m.run(deck("1", "t", "5 1 1 0", "1.5", *PARABOLA_POINTS, "1 1"), None))
        self.assertEqual(lines[2], "note: case 1: Norder is below 2, so there is no harmonic frequency")
        lines = stderr_lines(m.run(deck("1", "t", "5 2 1 0", "0", *PARABOLA_POINTS, "1 1"), None))
        self.assertEqual(lines[-1], "note: case 1: the expansion point is 0 bohr")
        # An overflow is no known cause.
        lines = stderr_lines(m.run(deck("1", "t", "2 1 1 0", "1.5", "1.4 1e308", "1.6 -1e308", "1 1"), None))
        self.assertFalse(any(line.startswith("note:") for line in lines))

    def test_warnings_in_the_order_met_once_a_case(self):
        res = m.run(deck("1", "t", "6 2 0 1", "1.5", "1.3 0.04", "1.4 0,01", "1.3 0.04", "1.5 0,5",
                         "1.6 0.01", "1.7 0.04"), None)
        self.assertEqual(res.status, 0)
        self.assertEqual(stderr_lines(res), [
            "warning: case 1: point 2 of 6 at deck line 6 has '01' left over after its two values: a decimal "
            "comma? ('0,5' reads as the two values 0 and 5)",
            "warning: case 1: points 1 and 3 are at the same distance (1.300000 bohr)"])
        res = m.run(deck("1", "t", "3 2 1 1", "2.5", "1.4 0.01", "1.5 0", "1.6 0.01"), None)
        self.assertEqual(stderr_lines(res), [
            "warning: case 1: as many points as coefficients (3): no residual degrees of freedom are left, so "
            "the standard deviation means nothing",
            "warning: case 1: the final expansion point (2.500000 bohr) is outside the points' range (1.400000 "
            "to 1.600000 bohr): the constants are extrapolated"])
        # Without these conditions, nothing.
        self.assertEqual(m.run(deck("1", "t", "5 2 0 1", "1.5", *PARABOLA_POINTS), None).stderr, b"")


class CommandLine(unittest.TestCase):
    def test_command_line_writes_streams_file_and_status(self):
        model = os.path.join(os.path.dirname(os.path.abspath(__file__)), "brevon_model.py")
        data = deck("1", "parabola", "5 2 1 1", "0.0", *QUADRATIC)
        expected = m.run(data, None)
        with tempfile.TemporaryDirectory() as tmp:
            done = subprocess.run([sys.executable, model], input=data, capture_output=True, cwd=tmp)
            with open(os.path.join(tmp, "numerov.inp"), "rb") as f:
                self.assertEqual(f.read(), expected.numerov)
        self.assertEqual((done.stdout, done.stderr, done.returncode),
                         (expected.stdout, expected.stderr, expected.status))


if __name__ == "__main__":
    unittest.main()
