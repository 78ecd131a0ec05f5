#!/usr/bin/env python3
"""How far an estimate that only looks at the start of a clip would be off.

A size estimate whose windows are spread over the clip has to decode up to
its last window; on a clip with one or two key pictures that is nearly the
whole clip (estimate_bench's "decode floor" column). The only way around it
is to measure the first part of the clip alone. This converts each video
whole (defaults, 64 and 256 colors), reads each frame's bytes from the GIF,
and prints the error of an estimate that takes the mean bytes of the frames
in the first 10, 25 and 50 % of the clip for all of them (the header and the
first frame counted exactly), next to the video's key pictures.

Usage: bench/prefix_estimate.py [video ...]   (after scripts/setup has built build/)
"""
import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from convert_bench import CLI, MEDIA  # noqa: E402

SHARES = (0.10, 0.25, 0.50)
SKIPPED = {".md", ".jpg", ".png", ".mp3", ".m4a", ".ogg"}


def frame_sizes(path):
    """The bytes before the first frame, and each frame's bytes (its
    extensions, descriptor, local palette and image data)."""
    data = open(path, "rb").read()
    pos = 13
    if data[10] & 0x80:
        pos += 3 * (2 << (data[10] & 7))
    header, sizes, start = pos, [], pos
    while pos < len(data) and data[pos] != 0x3B:
        image = data[pos] == 0x2C
        if image:
            local = data[pos + 9]
            pos += 10 + (3 * (2 << (local & 7)) if local & 0x80 else 0) + 1
        else:
            pos += 2
        while data[pos]:  # the sub-blocks
            pos += data[pos] + 1
        pos += 1
        if image:
            sizes.append(pos - start)
            start = pos
    return header, sizes


def key_pictures(video):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                          "packet=flags", "-of", "csv=p=0", video],
                         capture_output=True, text=True).stdout.split()
    return sum("K" in line for line in out), len(out)


def main():
    videos = sys.argv[1:] or sorted(
        os.path.join(MEDIA, name) for name in os.listdir(MEDIA)
        if os.path.splitext(name)[1] not in SKIPPED)
    print("| clip | colours | frames | key pictures | " +
          " | ".join(f"first {int(s * 100)} %" for s in SHARES) + " |")
    print("|---|---|---|---|" + "---|" * len(SHARES))
    with tempfile.TemporaryDirectory() as tmp:
        for video in videos:
            keys, pictures = key_pictures(video)
            for colors in (64, 256):
                gif = os.path.join(tmp, "out.gif")
                subprocess.run([CLI, "convert", video, "-o", gif, "--colors", str(colors)],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
                header, sizes = frame_sizes(gif)
                if len(sizes) <= 24:
                    continue  # converted whole by the estimate
                real = header + sum(sizes) + 1
                errors = []
                for share in SHARES:
                    n = max(3, math.ceil(share * len(sizes)))
                    mean = sum(sizes[1:n + 1]) / n
                    errors.append((header + sizes[0] + mean * (len(sizes) - 1)) / real - 1)
                print(f"| {os.path.basename(video)} | {colors} | {len(sizes)} | {keys} of "
                      f"{pictures} | " + " | ".join(f"{e * 100:+.1f} %" for e in errors) + " |")


if __name__ == "__main__":
    main()
