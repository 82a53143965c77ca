#!/usr/bin/env python3
"""Charts at the extremes, checked as markup and in a real browser.

usage: samples_test.py CHART_SAMPLES SCRATCH_DIR

Runs chart_samples, checks every chart and the page with check_markup.py,
then opens the page in Chromium headless: the screenshot is not blank, and
the DOM holds the one section with every chart and the escaped title. The
screenshot decoder is first checked on a page of known pixels.
"""
import glob
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import check_markup  # noqa: E402


def check_decoder(chromium, scratch):
    """A 100 x 50 black box on white must count 5000 pixels."""
    page = os.path.join(scratch, "calibration.html")
    with open(page, "w") as f:
        f.write('<!DOCTYPE html><html><body style="margin:0;background:#fff">'
                '<div style="margin:20px;width:100px;height:50px;background:#000"></div></body></html>')
    png = browser.screenshot(chromium, page, os.path.join(scratch, "calibration.png"), 300, 200)
    counted = round(browser.non_white_fraction(png) * 300 * 200)
    if counted != 5000:
        return [f"the PNG decoder counted {counted} dark pixels where there are 5000"]
    return []


def main():
    program, scratch = sys.argv[1], sys.argv[2]
    os.makedirs(scratch, exist_ok=True)
    for old in glob.glob(os.path.join(scratch, "*")):
        os.remove(old)
    subprocess.run([program, scratch], check=True)
    files = sorted(glob.glob(os.path.join(scratch, "*.svg"))) + [os.path.join(scratch, "samples.html")]
    errors = [error for path in files for error in check_markup.check_file(path)]

    chromium = browser.find_chromium()
    if chromium is None:
        print("samples_test: no chromium on this machine (tools/install-prerequisites.sh installs it)")
        return 1
    errors += check_decoder(chromium, scratch)
    page = os.path.join(scratch, "samples.html")
    share = browser.non_white_fraction(browser.screenshot(chromium, page, os.path.join(scratch, "samples.png")))
    if share < 0.01:
        errors.append(f"the screenshot of the samples is blank ({share:.2%} non-white)")
    dom = browser.dump_dom(chromium, page)
    charts = len(glob.glob(os.path.join(scratch, "*.svg")))
    if dom.count('<section class="case"') != 1:
        errors.append("the DOM does not hold exactly one case section")
    if dom.count("<svg") != charts or dom.count("</svg>") != charts:
        errors.append(f"the DOM holds {dom.count('<svg')} charts, not {charts}")
    if "\u2014 &lt;&amp;&gt; \ufffd title bytes" not in dom:
        errors.append("the heading's markup characters or its stray byte did not come through as text")
    for error in errors:
        print(error)
    print(f"samples_test: {len(files)} files, {len(errors)} problems")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
