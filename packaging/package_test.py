#!/usr/bin/env python3
"""Builds the Debian package, unpacks it into a scratch root and runs it from there.

usage: package_test.py --cpack CPACK --config CPackConfig.cmake --brevon PROGRAM --scratch DIR

Checks the package's name, version, architecture and dependencies (the C
library only: the C++ runtime is linked into the programs), that it holds
both programs, both manual pages and the example decks, and that the
unpacked `brevon --version`, `brevon-deck --version`, the H2 example deck
(whose report must be byte for byte that of PROGRAM, the build tree's
program) and a deck made by the unpacked brevon-deck run. The scratch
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
    parser.add_argument("--brevon", required=True)
    parser.add_argument("--scratch", required=True)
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
    for name in ("Package", "Version", "Architecture", "Depends"):
        fields[name] = run(["dpkg-deb", "-f", deb, name]).stdout.decode().strip()
    check(fields["Package"] == "brevon" and fields["Version"] == "1.0" and fields["Architecture"] == "amd64",
          f"package fields {fields}")
    depends = [d.strip().split(" ")[0] for d in fields["Depends"].split(",") if d.strip()]
    check(depends == ["libc6"], f"Depends is {fields['Depends']!r}, expected the C library alone")

    listing = run(["dpkg-deb", "-c", deb]).stdout.decode()
    for path in ("./usr/bin/brevon", "./usr/bin/brevon-deck", "./usr/share/man/man1/brevon.1",
                 "./usr/share/man/man1/brevon-deck.1", "./usr/share/doc/brevon/examples/h2.deck",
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

    scan = "R/angstrom E/cm-1\n" + "".join(f"{0.9 + 0.02 * i:.2f} {500.0 * (i - 5) ** 2 + 3.0 * (i - 5) ** 3}\n"
                                           for i in range(11))
    made = run([brevon_deck, "--r-unit", "angstrom", "--e-unit", "cm-1", "--molecule", "HF", "-"],
               input=scan.encode())
    check(made.returncode == 0 and not made.stderr, f"the unpacked brevon-deck: {made}")
    work = os.path.join(args.scratch, "run-made")
    os.makedirs(work)
    report = run([brevon], input=made.stdout, cwd=work)
    check(report.returncode == 0 and b"Harmonic frequency" in report.stdout,
          f"the unpacked brevon on the deck brevon-deck made: status {report.returncode}, {report.stderr!r}")

    print(f"{len(failures)} failed" if failures else f"{deb}: Depends: {fields['Depends']}; runs unpacked")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
