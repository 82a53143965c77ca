"""Opening a page in Chromium headless: a screenshot and the DOM as the
browser built it, and a PNG decoder small enough to count the non-white
pixels of the screenshot (zlib from the standard library, the row filters by
hand)."""
import os
import shutil
import struct
import subprocess
import tempfile
import zlib


def find_chromium():
    for name in (os.environ.get("CHROMIUM", ""), "chromium", "chromium-browser", "google-chrome"):
        if name and shutil.which(name):
            return shutil.which(name)
    return None


def _run(chromium, page, extra, timeout=90):
    with tempfile.TemporaryDirectory(prefix="brevon-chromium-") as profile:
        command = [chromium, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", "--hide-scrollbars",
                   f"--user-data-dir={profile}"]
        # The sandbox cannot start as root (CI runs so); everywhere else it stays.
        if os.geteuid() == 0:
            command.append("--no-sandbox")
        command += extra + ["file://" + os.path.abspath(page)]
        return subprocess.run(command, capture_output=True, timeout=timeout, cwd=profile)


def screenshot(chromium, page, out_png, width=1000, height=1400):
    result = _run(chromium, page, [f"--screenshot={os.path.abspath(out_png)}", f"--window-size={width},{height}"])
    if not os.path.exists(out_png):
        raise RuntimeError(f"chromium wrote no screenshot of {page}: {result.stderr.decode(errors='replace')[-800:]}")
    with open(out_png, "rb") as f:
        return f.read()


def dump_dom(chromium, page):
    result = _run(chromium, page, ["--dump-dom"])
    if result.returncode != 0 or not result.stdout:
        raise RuntimeError(f"chromium gave no DOM of {page}: {result.stderr.decode(errors='replace')[-800:]}")
    return result.stdout.decode("utf-8")


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode_png(data):
    """(width, height, channels, rows of bytes) of an 8-bit RGB or RGBA PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"unexpected PNG format: depth {depth}, colour type {colour}, interlace {interlace}")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 0xFF
        elif kind == 2:
            line = bytearray((a + b) & 0xFF for a, b in zip(line, previous))
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                up_left = previous[i - channels] if i >= channels else 0
                line[i] = (line[i] + _paeth(left, previous[i], up_left)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def non_white_fraction(png):
    """The share of pixels that are not (nearly) white."""
    width, height, channels, rows = decode_png(png)
    count = 0
    for row in rows:
        if not row.strip(b"\xff"):
            continue
        for x in range(0, width * channels, channels):
            if min(row[x:x + 3]) < 235:
                count += 1
    return count / float(width * height)
