#!/usr/bin/env python3
"""Remakes the README's picture of the --html page: runs the program on an
example deck with --html in a scratch folder and has Chromium headless take a
screenshot of the top of the page.

usage: tools/screenshot.py [--brevon build/brevon] [--deck examples/co.deck]
                           [--out docs/co-page.png] [--width 980] [--height 1500]
"""
import argparse
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "html"))
import browser  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--brevon", default=os.path.join(ROOT, "build", "brevon"))
    parser.add_argument("--deck", default=os.path.join(ROOT, "examples", "co.deck"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "co-page.png"))
    parser.add_argument("--width", type=int, default=980)
    parser.add_argument("--height", type=int, default=1500)
    args = parser.parse_args()
    chromium = browser.find_chromium()
    if chromium is None:
        sys.exit("screenshot: no chromium (tools/install-prerequisites.sh installs it)")
    with tempfile.TemporaryDirectory(prefix="brevon-screenshot-") as work:
        page = os.path.join(work, "page.html")
        with open(args.deck, "rb") as deck:
            subprocess.run([os.path.abspath(args.brevon), "--html", page], stdin=deck, stdout=subprocess.DEVNULL,
                           cwd=work, check=True)
        png = browser.screenshot(chromium, page, os.path.join(work, "page.png"), args.width, args.height)
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    with open(args.out, "wb") as f:
        f.write(png)
    print(f"screenshot: {args.out}, {len(png)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
