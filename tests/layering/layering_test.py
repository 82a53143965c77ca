#!/usr/bin/env python3
"""The build refuses an include against the layering.

usage: layering_test.py CXX LAYERS_DIR EIGEN_INCLUDE_DIR

Each library's sources are compiled with the include root of their layer
(LAYERS_DIR/<layer>, links to the rooms that layer may see) and, but for the
outputs, with nlohmann-json's include guards taken as done. This compiles a
one-line source in each layer's setting, as the build does, and checks that
what the layering allows compiles and what it forbids does not.
"""
import subprocess
import sys

WITHOUT_JSON = ["-DINCLUDE_NLOHMANN_JSON_HPP_", "-DINCLUDE_NLOHMANN_JSON_FWD_HPP_"]

# (layer, source, whether it compiles)
CASES = [
    ("textio", '#include "textio/units.h"', True),
    ("textio", '#include "fit/polyfit.h"', False),
    ("fit", '#include "textio/units.h"\n#include "fit/case_data.h"', True),
    ("fit", '#include "spectro/isotab.h"', False),
    ("fit", '#include "driver/driver.h"', False),
    ("spectro", '#include "spectro/specpt.h"', True),
    ("spectro", '#include "driver/run_state.h"', False),
    ("driver", '#include "driver/run_state.h"', True),
    ("driver", '#include "analysis/case_input.h"', False),
    ("driver", '#include "outputs/session/output_session.h"', False),
    ("driver", '#include <nlohmann/json.hpp>\nnlohmann::json value;', False),
    ("analysis", '#include "analysis/case_analysis.h"\n#include "spectro/case_record.h"', True),
    ("analysis", '#include "driver/case_observer.h"', False),
    ("analysis", '#include "outputs/json/case_json.h"', False),
    ("analysis", '#include <nlohmann/json.hpp>\nnlohmann::json value;', False),
]


def compiles(cxx: str, layers: str, eigen: str, layer: str, source: str) -> tuple[bool, str]:
    command = [cxx, "-std=c++20", "-fsyntax-only", "-x", "c++", f"-I{layers}/{layer}", *WITHOUT_JSON, "-"]
    if layer == "analysis":
        command.insert(-1, f"-I{eigen}")
    run = subprocess.run(command, input=source.encode(), capture_output=True, timeout=120)
    return run.returncode == 0, run.stderr.decode(errors="replace")


def main() -> int:
    cxx, layers, eigen = sys.argv[1:4]
    failures = 0
    for layer, source, allowed in CASES:
        ok, errors = compiles(cxx, layers, eigen, layer, source)
        verdict = "compiles" if ok else "is refused"
        if ok != allowed:
            failures += 1
            print(f"FAIL {layer}: {source!r} {verdict}")
            print("\n".join(errors.splitlines()[:5]))
        else:
            print(f"ok   {layer}: {source!r} {verdict}")
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
