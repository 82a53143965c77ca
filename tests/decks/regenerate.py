#!/usr/bin/env python3
"""Writes the expected files of end-to-end decks from the independent model
in tests/oracle (never from the program under test).

usage: regenerate.py DECK_DIR [DECK_DIR ...]
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "oracle"))
import brevon_model  # noqa: E402


def regenerate(deck_dir: str) -> None:
    with open(os.path.join(deck_dir, "deck"), "rb") as f:
        deck = f.read()
    before_path = os.path.join(deck_dir, "numerov.before")
    before = open(before_path, "rb").read() if os.path.exists(before_path) else None
    result = brevon_model.run(deck, before)
    outputs = {"expected.out": result.stdout, "expected.err": result.stderr,
               "expected.status": b"%d\n" % result.status}
    if result.numerov is not None and result.numerov != before:
        outputs["expected.numerov.inp"] = result.numerov
    for name in ("expected.out", "expected.err", "expected.status", "expected.numerov.inp"):
        path = os.path.join(deck_dir, name)
        if name in outputs:
            with open(path, "wb") as f:
                f.write(outputs[name])
        elif os.path.exists(path):
            os.remove(path)


if __name__ == "__main__":
    for directory in sys.argv[1:]:
        regenerate(directory)
