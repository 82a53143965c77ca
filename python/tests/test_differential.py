"""Random and mutated decks through brevon.run and through the command: the same bytes and JSON lines.

The decks are those of the differential suite (tests/oracle) and the soak
(tests/soak): real decks of every shape, with reading errors, traps and
limits among them; each deck is run in this process, then by the command.
"""
import os
import random
import sys

import pytest

import brevon
from conftest import SOURCE, same_run

sys.path.insert(0, os.path.join(SOURCE, "tests", "oracle"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "soak"))
sys.path.insert(0, os.path.join(SOURCE, "tests"))
import differential  # noqa: E402
import soak  # noqa: E402

COUNT = 150


@pytest.mark.parametrize("seed", [11, 12])
def test_random_decks_run_as_the_command(command, seed):
    rng = random.Random(seed)
    for index in range(COUNT):
        deck = differential.make_deck(rng)
        assert same_run(brevon.run(deck), command(deck)), f"seed {seed}, deck {index}: {deck[:200]!r}"


def test_mutated_decks_run_as_the_command(command):
    sources = soak.source_decks([])
    for index in range(COUNT):
        deck = soak.make_deck(sources, 21, index)[0]
        assert same_run(brevon.run(deck), command(deck)), f"mutated deck {index}: {deck[:200]!r}"
