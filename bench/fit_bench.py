#!/usr/bin/env python3
"""The size limit's fit against an earlier build of lumaroll-cli (the fixed
ladder, say), measured in the same run: for each case the settings each
chooses, the file's size as a share of the limit, its SSIM against the clip
at the size asked for (ffmpeg's ssim filter, "All", the GIF scaled up to that
size and held frames compared with the pictures they stand for) and the wall
time (medians of alternating rounds).

Usage: bench/fit_bench.py --old PATH/lumaroll-cli [--rounds N]
(after scripts/setup has built build/).
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from convert_bench import CLI, MEDIA, run  # noqa: E402

# clip, options, limit
CASES = [
    ("h264_720p_20fps_bframes_noaudio.mp4", [], "800K"),
    ("vp8_720p_24fps_vorbis_30s.webm", [], "700K"),
    ("h264_640x360_fps179over6_40s.mp4", [], "150K"),
    ("h264_720p_20fps_bframes_noaudio.mp4",
     ["--start", "2", "--end", "8", "--scale", "50", "--sample", "1", "--colors", "128"], "1M"),
    ("vp9_720p_opus_no_duration.webm", ["--scale", "40", "--colors", "256"], "400K"),
    ("h264_1080i_2997fps_ac3_camcorder.mts", ["--scale", "30", "--sample", "2"], "1M"),
]


def limit_bytes(text):
    units = {"K": 1000, "M": 1000 ** 2}
    return int(float(text[:-1]) * units[text[-1]])


def option(options, name, default):
    return options[options.index(name) + 1] if name in options else default


def upright_size(clip):
    out = subprocess.run([CLI, "info", clip], capture_output=True, text=True, check=True).stdout
    width = int(re.search(r"^width: (\d+)", out, re.M).group(1))
    height = int(re.search(r"^height: (\d+)", out, re.M).group(1))
    return width, height


def ssim(gif, clip, options, width, height):
    scale = int(option(options, "--scale", "20"))
    w, h = max(2, width * scale // 100 // 2 * 2), max(2, height * scale // 100 // 2 * 2)
    cut = []
    if "--start" in options:
        cut += ["-ss", option(options, "--start", "0")]
    if "--end" in options:
        cut += ["-to", option(options, "--end", "0")]
    # The clip first: a picture for each of its pictures, so that a GIF
    # frame held for dropped ones is compared with each of them.
    graph = (f"[0:v]scale={w}:{h}:flags=bilinear,format=yuv444p[r];"
             f"[1:v]scale={w}:{h}:flags=bicubic,format=yuv444p[g];[r][g]ssim")
    out = subprocess.run(["ffmpeg", "-nostdin"] + cut + ["-i", clip, "-i", gif, "-lavfi", graph,
                          "-f", "null", "-"], capture_output=True, text=True).stderr
    found = re.findall(r"All:([0-9.]+)", out)
    return float(found[-1]) if found else float("nan")


def chosen(cli, clip, options, limit, gif):
    proc = subprocess.run([cli, "convert", clip, "-o", gif, "--max-size", limit, "-q"] + options,
                          capture_output=True, text=True)
    line = next((l for l in proc.stderr.splitlines() if l.startswith("Chosen to fit")), proc.stderr)
    return re.sub(r"^Chosen to fit [^:]*: ", "", line).rstrip(".")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--old", required=True, help="an earlier lumaroll-cli to compare with")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="lumaroll-fit-bench-")
    print("| clip | options, limit | build | chosen | fill | SSIM | wall s |")
    print("|---|---|---|---|---|---|---|")
    for name, options, limit in CASES:
        clip = os.path.join(MEDIA, name)
        if not os.path.exists(clip):
            print(f"| {name} | not here |")
            continue
        width, height = upright_size(clip)
        tools = [("old", args.old), ("new", CLI)]
        walls = {t: [] for t, _ in tools}
        for _ in range(args.rounds):
            for tool, cli in tools:
                gif = os.path.join(work, f"{tool}.gif")
                walls[tool].append(run([cli, "convert", clip, "-o", gif, "--max-size", limit, "-q"]
                                       + options)[0])
        for tool, cli in tools:
            gif = os.path.join(work, f"{tool}.gif")
            what = chosen(cli, clip, options, limit, gif)
            fill = os.path.getsize(gif) / limit_bytes(limit) if os.path.exists(gif) else 0
            print(f"| {name} | {' '.join(options) or 'defaults'}, {limit} | {tool} | {what} | "
                  f"{fill:.0%} | {ssim(gif, clip, options, width, height):.4f} | "
                  f"{statistics.median(walls[tool]):.1f} |", flush=True)


if __name__ == "__main__":
    main()
