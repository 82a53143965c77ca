#!/usr/bin/env python3
"""The build refuses an include against the layering.

usage: layering_test.py CXX ROOMS_DIR ROOM=FLAGS_FILE...

Each room's library compiles its sources through the room's include root
(ROOMS_DIR/<room>/<room>/, links to the room's files) with the include roots
of the libraries it links and its definitions (FLAGS_FILE: one include folder
a line, "--", one definition a line). This compiles a probe source in that
folder with those flags, as the build compiles the room's own sources, and
checks that what the room's floors allow compiles and that an include of a
room above or beside it, or a relative include across rooms, does not.
"""
import os
import subprocess
import sys
import tempfile

# (room, source, whether it compiles)
CASES = [
    ("textio", '#include "textio/units.h"', True),
    ("textio", '#include "fit/polyfit.h"', False),
    ("textio", '#include "../fit/polyfit.h"', False),
    ("fit", '#include "textio/units.h"\n#include "fit/case_data.h"', True),
    ("fit", '#include "spectro/isotab.h"', False),
    ("fit", '#include "driver/driver.h"', False),
    ("spectro", '#include "spectro/specpt.h"\n#include "fit/polyfit.h"', True),
    ("spectro", '#include "driver/run_state.h"', False),
    ("driver", '#include "driver/run_state.h"', True),
    ("driver", '#include "analysis/case_input.h"', False),
    ("driver", '#include "outputs/session/output_session.h"', False),
    ("driver", '#include <nlohmann/json.hpp>\nnlohmann::json value;', False),
    ("analysis", '#include "analysis/case_analysis.h"\n#include "spectro/case_record.h"', True),
    ("analysis", '#include "driver/case_observer.h"', False),
    ("analysis", '#include "../driver/case_observer.h"', False),
    ("analysis", '#include "outputs/json/case_json.h"', False),
    ("analysis", '#include "deckmaker/deck_case.h"', False),
    ("analysis", '#include <nlohmann/json.hpp>\nnlohmann::json value;', False),
    ("outputs/sink", '#include "outputs/sink/output_sink.h"\n#include "outputs/sink/output_file.h"', True),
    ("outputs/sink", '#include "outputs/json/case_json.h"', False),
    ("outputs/sink", '#include "outputs/session/output_session.h"', False),
    ("outputs/chart", '#include "outputs/chart/chart_drawing.h"', True),
    ("outputs/chart", '#include "analysis/case_analysis.h"', False),
    ("outputs/chart", '#include "outputs/page/html_page.h"', False),
    ("outputs/json", '#include "outputs/json/case_json.h"\n#include <nlohmann/json.hpp>\nnlohmann::json value;', True),
    ("outputs/json", '#include "outputs/page/html_report.h"', False),
    ("outputs/json", '#include "outputs/session/output_session.h"', False),
    ("outputs/json", '#include "driver/arguments.h"', False),
    ("outputs/page", '#include "outputs/page/html_report.h"\n#include "outputs/chart/chart.h"', True),
    ("outputs/page", '#include "outputs/session/output_session.h"', False),
    ("outputs/page", '#include "../session/output_session.h"', False),
    ("outputs/page", '#include "outputs/json/case_json.h"', False),
    ("outputs/page", '#include <nlohmann/json.hpp>\nnlohmann::json value;', False),
    ("outputs/session", '#include "outputs/session/requested_outputs.h"\n#include "outputs/page/html_page_sink.h"', True),
    ("outputs/session", '#include "deckmaker/deck_case.h"', False),
    ("deckmaker", '#include "deckmaker/deck_case.h"\n#include "spectro/isotab.h"', True),
    ("deckmaker", '#include "analysis/case_input.h"', False),
    ("deckmaker", '#include "driver/run_state.h"', False),
    ("deckmaker", '#include "../driver/run_state.h"', False),
    ("scan", '#include "scan/scan_options.h"\n#include "deckmaker/deck_case.h"', True),
    ("scan", '#include "python/run_bindings.h"', False),
    ("scan", '#include "../python/run_bindings.h"', False),
    ("app", '#include "outputs/session/output_session.h"\n#include "driver/driver.h"', True),
    ("app", '#include "deckmaker/deck_case.h"', False),
    ("app", '#include "python/run_bindings.h"', False),
    ("python", '#include "python/run_bindings.h"\n#include "deckmaker/deck_case.h"', True),
    ("python", '#include "../driver/run_state.h"', False),
]


def read_flags(path: str) -> list[str]:
    with open(path, encoding="utf-8") as f:
        includes, _, definitions = f.read().partition("--\n")
    return [f"-I{d}" for d in includes.split("\n") if d] + [f"-D{d}" for d in definitions.split("\n") if d]


def compiles(cxx: str, folder: str, flags: list[str], source: str) -> tuple[bool, str]:
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", dir=folder, prefix="layering-probe-") as probe:
        probe.write(source + "\n")
        probe.flush()
        run = subprocess.run([cxx, "-std=c++20", "-fsyntax-only", *flags, probe.name],
                             capture_output=True, timeout=120)
    return run.returncode == 0, run.stderr.decode(errors="replace")


def main() -> int:
    cxx, rooms = sys.argv[1:3]
    flags = {}
    for argument in sys.argv[3:]:
        room, _, path = argument.partition("=")
        flags[room] = read_flags(path)
    failures = 0
    checked = 0
    for room, source, allowed in CASES:
        if room not in flags:
            print(f"skip {room}: not built here")
            continue
        checked += 1
        folder = os.path.join(rooms, room.replace("/", "-"), room)
        ok, errors = compiles(cxx, folder, flags[room], source)
        verdict = "compiles" if ok else "is refused"
        if ok != allowed:
            failures += 1
            print(f"FAIL {room}: {source!r} {verdict}")
            print("\n".join(errors.splitlines()[:5]))
        else:
            print(f"ok   {room}: {source!r} {verdict}")
    # Every room the build has must be among the cases, and every room with a
    # case must be built (but the Python module, which some builds leave out).
    missing = sorted(set(flags) - {room for room, _, _ in CASES})
    for room in missing:
        failures += 1
        print(f"FAIL {room}: a room with no case here")
    for room in sorted({room for room, _, _ in CASES} - set(flags) - {"python"}):
        failures += 1
        print(f"FAIL {room}: a room the build no longer has")
    print(f"{checked - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
