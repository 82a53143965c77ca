#!/usr/bin/env python3
"""The README examples' reader on small Markdown texts: which blocks are
examples, which output belongs to which, and fences that are not what they
seem."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from examples_test import examples  # noqa: E402


class ReadingExamples(unittest.TestCase):
    def test_an_example_takes_the_output_block_after_it(self):
        text = "Run\n\n```sh example\necho hi\n```\n\nwhich prints\n\n```text output\nhi\n```\n"
        self.assertEqual(examples(text), [(3, "echo hi\n", "hi\n")])

    def test_unmarked_blocks_and_indented_code_are_left_alone(self):
        text = "    brevon < deck\n\n```sh\nnot run\n```\n```text\nnot compared\n```\n"
        self.assertEqual(examples(text), [])

    def test_an_example_with_no_output_block_is_only_run(self):
        text = "```sh example\ntrue\n```\n```sh example\necho a\n```\n```text output\na\n```\n"
        self.assertEqual(examples(text), [(1, "true\n", None), (4, "echo a\n", "a\n")])

    def test_a_longer_fence_holds_a_shorter_one_and_tildes_close_only_tildes(self):
        text = ("````sh example\ncat <<'MD'\n```text output\nMD\n````\n"
                "~~~text output\n```\nx\n~~~\n")
        self.assertEqual(examples(text), [(1, "cat <<'MD'\n```text output\nMD\n", "```\nx\n")])

    def test_the_opening_fences_indentation_is_taken_off_its_lines(self):
        text = "  ```sh example\n  echo  a\n    b\n  ```\n"
        self.assertEqual(examples(text), [(1, "echo  a\n  b\n", None)])

    def test_an_output_block_after_no_example_is_an_error(self):
        for text in ("```text output\nx\n```\n", "```sh example\ntrue\n```\n```sh\n```\n```text output\nx\n```\n"):
            with self.subTest(text=text), self.assertRaises(ValueError):
                examples(text)


if __name__ == "__main__":
    unittest.main()
