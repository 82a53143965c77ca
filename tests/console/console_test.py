#!/usr/bin/env python3
"""The program on an interactive console: standard input and standard output
on one pseudo-terminal. Typed lines arrive one at a time; every read closes
the open report line first; a typed line may hold 130 characters; a line
ending in Ctrl-Z ends the deck.

usage: console_test.py PROGRAM SCRATCH_DIR
"""
import os
import pty
import select
import shutil
import subprocess
import sys
import termios
import time
import unittest

PROGRAM = ""
SCRATCH = ""

CTRL_Z = b"\x1a"
BLANKS29 = b" " * 29


def banner() -> bytes:
    """The first case's banner as the report stream writes it at the start of a run."""
    text = b"\r\n" + BLANKS29 + b"Program Brevon\r\n\r\n"
    for credit in (b"Written by the Brevon developers", b"Diatomic potential energy curve analysis",
                   b"Version 1.0, 22 December 2026"):
        text += b"\r\n\r\n" + BLANKS29 + credit + b"\r\n"
    return text


def title_echo(title: bytes) -> bytes:
    return b"\r\n\r\n\r\n" + title.ljust(80) + b"\r\n"


class Console:
    """The program with a pseudo-terminal as standard input and output."""

    def __init__(self):
        self.master, slave = pty.openpty()
        attrs = termios.tcgetattr(slave)
        attrs[1] &= ~termios.OPOST  # output bytes unchanged (no LF -> CR LF)
        attrs[3] &= ~(termios.ECHO | termios.ISIG)  # no echo; Ctrl-Z is a plain byte
        termios.tcsetattr(slave, termios.TCSANOW, attrs)
        shutil.rmtree(SCRATCH, ignore_errors=True)
        os.makedirs(SCRATCH)
        self.process = subprocess.Popen([PROGRAM], stdin=slave, stdout=slave, stderr=subprocess.PIPE,
                                        cwd=SCRATCH, close_fds=True)
        os.close(slave)
        self.output = b""

    def read_until_quiet(self, quiet=0.3, limit=10.0):
        end = time.time() + limit
        while time.time() < end:
            ready, _, _ = select.select([self.master], [], [], quiet)
            if not ready:
                return
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            self.output += chunk

    def type(self, line: bytes):
        self.read_until_quiet()
        os.write(self.master, line)

    def finish(self):
        self.read_until_quiet()
        stderr = self.process.stderr.read()
        self.process.stderr.close()
        status = self.process.wait(timeout=10)
        self.read_until_quiet(quiet=0.1, limit=1)
        os.close(self.master)
        return self.output, stderr, status


class ConsoleTest(unittest.TestCase):
    def test_no_case_and_no_open_line(self):
        console = Console()
        console.type(b"0\n")
        out, err, status = console.finish()
        self.assertEqual(out, b"Stop - Program terminated.\r\n")
        self.assertEqual((err, status), (b"", 0))

    def test_every_read_closes_the_open_line_first(self):
        console = Console()
        console.type(b"1\n")
        console.type(b"Typed title\n")
        console.type(b"\x04")  # end of input at the control values
        out, err, status = console.finish()
        expected = banner() + b"\r\n" + title_echo(b"Typed title") + b"\r\n" + b"\r\n"
        self.assertEqual(out, expected)
        # Typed lines are not counted: the message names the typed line.
        self.assertEqual(err, b"\r\nrun-time error F6501: READ(CON)\r\n"
                              b"- end of file on the typed line, reading case 1's control values\r\n")
        self.assertEqual(status, 1)

    def test_typed_line_of_130_characters_is_read_131_is_refused(self):
        title = b"t" * 130
        console = Console()
        console.type(b"1\n")
        console.type(title + b"\n")
        console.type(b"1" * 131 + b"\n")
        out, err, status = console.finish()
        self.assertEqual(out, banner() + b"\r\n" + title_echo(title[:80]) + b"\r\n" + b"\r\n")
        self.assertEqual(err, b"\r\nrun-time error F6407: READ(CON)\r\n"
                              b"- typed line longer than 130 characters, reading case 1's control values\r\n")
        self.assertEqual(status, 1)

    def test_line_ending_in_ctrl_z_ends_the_deck(self):
        console = Console()
        console.type(b"1" + CTRL_Z + b"\n")
        out, err, status = console.finish()
        self.assertEqual(out, b"")
        self.assertEqual(err, b"\r\nrun-time error F6501: READ(CON)\r\n"
                              b"- end of file on the typed line, reading the case count\r\n")
        self.assertEqual(status, 1)

    def test_a_warning_names_the_typed_line(self):
        console = Console()
        for line in (b"1\n", b"Typed title\n", b"5 2 1 1\n", b"1.5\n", b"1.3 0,04\n"):
            console.type(line)
        console.type(b"\x04")
        out, err, status = console.finish()
        self.assertEqual(err, b"\r\nwarning: case 1: point 1 of 5 on the typed line has '04' left over after its two "
                              b"values: a decimal comma? ('0,5' reads as the two values 0 and 5)\r\n"
                              b"\r\nrun-time error F6501: READ(CON)\r\n"
                              b"- end of file on the typed line, reading case 1's point 2 of 5 (is Npts right?)\r\n")
        self.assertEqual(status, 1)

    def test_a_value_error_names_the_typed_line_and_the_item(self):
        console = Console()
        console.type(b"1\n")
        console.type(b"Typed title\n")
        console.type(b"5 2 0 0\n")
        console.type(b"1.4.2\n")
        out, err, status = console.finish()
        self.assertEqual(err, b"\r\nrun-time error F6103: READ(CON)\r\n"
                              b"- invalid real '1.4.2' on the typed line (case 1, initial expansion point)\r\n")
        self.assertEqual(status, 1)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv[1])
    SCRATCH = sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
