#!/usr/bin/env python3
"""Builds the Debian package, unpacks it into a scratch root and runs it from there.

usage: package_test.py --cpack CPACK --config CPackConfig.cmake --brevon PROGRAM --scratch DIR [--python PYTHON]

Checks the package's name, version, architecture and dependencies (the C
library only: the C++ runtime is linked into the programs), that it holds
both programs, both manual pages and the example decks, and that the
unpacked `brevon --version`, `brevon-deck --version`, the H2 example deck
(whose report must be byte for byte that of PROGRAM, the build tree's
program) and a deck made by the unpacked brevon-deck run. With --python, the package also holds the Python module
brevon where Debian's python3 imports it from, recommends that Python and
numpy, and the unpacked module, imported by PYTHON, makes a deck and runs it
as the unpacked programs do. The scratch
directory is emptied first. Python 3 standard library only.
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, timeout=120, **kwargs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--config", required=True)
    parser.add_argument("--brevon-scan", required=True)
    parser.add_argument("--brevon", required=True)
    parser.add_argument("--scratch", required=True)
    parser.add_argument("--python", help="the interpreter the package's Python module is for")
    args = parser.parse_args()

    shutil.rmtree(args.scratch, ignore_errors=True)
    out = os.path.join(args.scratch, "out")
    os.makedirs(out)
    built = run([args.cpack, "-G", "DEB", "--config", args.config, "-B", out])
    if built.returncode != 0:
        sys.exit("cpack failed:\n" + built.stdout.decode() + built.stderr.decode())
    debs = glob.glob(os.path.join(out, "*.deb"))
    check([os.path.basename(d) for d in debs] == ["brevon_1.0_amd64.deb"],
          f"cpack made {debs}, expected brevon_1.0_amd64.deb")
    if not debs:
        return 1
    deb = debs[0]

    fields = {}
    for name in ("Package", "Version", "Architecture", "Depends", "Recommends"):
        fields[name] = run(["dpkg-deb", "-f", deb, name]).stdout.decode().strip()
    check(fields["Package"] == "brevon" and fields["Version"] == "1.0" and fields["Architecture"] == "amd64",
          f"package fields {fields}")
    depends = [d.strip().split(" ")[0] for d in fields["Depends"].split(",") if d.strip()]
    check(depends == ["libc6"], f"Depends is {fields['Depends']!r}, expected the C library alone")

    listing = run(["dpkg-deb", "-c", deb]).stdout.decode()
    for path in ("./usr/bin/brevon", "./usr/bin/brevon-deck", "./usr/bin/brevon-scan", "./usr/share/man/man1/brevon.1",
                 "./usr/share/man/man1/brevon-deck.1", "./usr/share/man/man1/brevon-scan.1",
                 "./usr/share/doc/brevon/examples/h2-scan.txt", "./usr/share/doc/brevon/examples/h2.deck",
                 "./usr/share/doc/brevon/examples/co.deck", "./usr/share/doc/brevon/examples/hf.deck"):
        check(any(line.endswith(" " + path) for line in listing.splitlines()), f"the package lacks {path}")

    root = os.path.join(args.scratch, "root")
    unpacked = run(["dpkg", "-x", deb, root])
    check(unpacked.returncode == 0, "dpkg -x failed: " + unpacked.stderr.decode())
    brevon = os.path.join(root, "usr", "bin", "brevon")
    brevon_deck = os.path.join(root, "usr", "bin", "brevon-deck")

    version = run([brevon, "--version"])
    check((version.returncode, version.stdout) == (0, b"brevon 1.0\n"), f"brevon --version: {version}")
    version = run([brevon_deck, "--version"])
    check((version.returncode, version.stdout) == (0, b"brevon-deck 1.0\n"), f"brevon-deck --version: {version}")
    # The unpacked brevon-scan on the bundled scan: every level of H2's curve trusted, and the summary the
    # build's.
    brevon_scan = os.path.join(root, "usr", "bin", "brevon-scan")
    h2_scan = os.path.join(root, "usr", "share", "doc", "brevon", "examples", "h2-scan.txt")
    summaries = [run([program, "--jobs", "2", h2_scan]) for program in (brevon_scan, args.brevon_scan)]
    check(summaries[0].returncode == 0 and b"15 of 15 levels trusted" in summaries[0].stdout
          and summaries[0].stdout == summaries[1].stdout, f"the unpacked brevon-scan on h2-scan.txt: {summaries[0]}")

    reports = {}
    for name, program in (("unpacked", brevon), ("build", args.brevon)):
        work = os.path.join(args.scratch, "run-" + name)
        os.makedirs(work)
        with open(os.path.join(root, "usr", "share", "doc", "brevon", "examples", "h2.deck"), "rb") as deck:
            reports[name] = run([program], stdin=deck, cwd=work)
    unpacked_run = reports["unpacked"]
    check(unpacked_run.returncode == 0 and not unpacked_run.stderr, f"the unpacked brevon on h2.deck: {unpacked_run}")
    check(unpacked_run.stdout.endswith(b"Stop - Program terminated.\r\n\r\n"), "the H2 report does not end with the stop")
    check(unpacked_run.stdout == reports["build"].stdout, "the unpacked brevon's H2 report differs from the build's")

    # An HF-like well (omega_e about 4100 cm-1): brevon-deck warns of none.
    scan = "R/angstrom E/cm-1\n" + "".join(f"{0.9 + 0.02 * i:.2f} {95.0 * (i - 5) ** 2 + 0.6 * (i - 5) ** 3}\n"
                                           for i in range(11))
    made = run([brevon_deck, "--r-unit", "angstrom", "--e-unit", "cm-1", "--molecule", "HF", "-"],
               input=scan.encode())
    check(made.returncode == 0 and not made.stderr, f"the unpacked brevon-deck: {made}")
    work = os.path.join(args.scratch, "run-made")
    os.makedirs(work)
    report = run([brevon], input=made.stdout, cwd=work)
    check(report.returncode == 0 and b"Harmonic frequency" in report.stdout,
          f"the unpacked brevon on the deck brevon-deck made: status {report.returncode}, {report.stderr!r}")

    if args.python:
        check_python_module(args.python, listing, root, brevon_deck, scan, args.scratch, fields["Recommends"])

    print(f"{len(failures)} failed" if failures else f"{deb}: Depends: {fields['Depends']}; runs unpacked")
    return 1 if failures else 0


def check_python_module(python, listing, root, brevon_deck, scan, scratch, recommends):
    """The module in Debian's directory for every python3: the unpacked one reads a scan as brevon-deck."""
    where = "./usr/lib/python3/dist-packages/brevon/"
    files = [line.split(" ")[-1] for line in listing.splitlines() if where in line]
    check(where + "__init__.py" in files and any(f.startswith(where + "_brevon.") and f.endswith(".so")
                                                  for f in files), f"the package lacks the module in {where}: {files}")
    check(recommends.startswith("python3 (>= 3.") and recommends.endswith("python3-numpy"),
          f"Recommends is {recommends!r}")
    path = os.path.join(scratch, "scan.txt")
    with open(path, "w") as file:
        file.write(scan)
    made = run([brevon_deck, "--r-unit", "angstrom", "--e-unit", "cm-1", "--molecule", "HF", path])
    script = ("import brevon, sys; sys.stdout.write(brevon.read_scan(sys.argv[1], r_unit='angstrom', "
              "e_unit='cm-1', molecule='HF').deck)")
    environment = dict(os.environ, PYTHONPATH=os.path.join(root, "usr", "lib", "python3", "dist-packages"),
                       PYTHONDONTWRITEBYTECODE="1")
    module = run([python, "-c", script, path], env=environment)
    check(made.returncode == 0 and module.returncode == 0 and module.stdout == made.stdout,
          f"the unpacked module's deck differs from the unpacked brevon-deck's: {module}")
    script = "import brevon, sys; sys.stdout.buffer.write(brevon.run(sys.stdin.buffer.read()).report)"
    module = run([python, "-c", script], input=made.stdout, env=environment)
    report = run([os.path.join(root, "usr", "bin", "brevon")], input=made.stdout, cwd=scratch)
    check(module.returncode == 0 and module.stdout == report.stdout,
          f"the unpacked module's run differs from the unpacked brevon's: {module}")


if __name__ == "__main__":
    sys.exit(main())
