#!/usr/bin/env python3
"""The smaller-file mode against the default conversion and gifski, measured
in the same run: the issue's two clips at 640x360, every frame, 256 and 64
colours. For each: file size and mean SSIM against the source frames scaled
to the same size (the same measure for all), and wall time (medians of
alternating rounds). gifski has no colour count: it is measured once per clip
and compared at both colour counts.

Usage: bench/lossy_bench.py [--rounds N] [--levels 10,25,50] [CLIP ...]
(after scripts/setup has built build/; gifski comes from the npm registry
into ~/.cache/lumaroll-bench the first time).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from convert_bench import CLI, HEIGHT, MEDIA, WIDTH, gifski_binary, run, ssim  # noqa: E402

CLIPS = ["h264_720p_20fps_bframes_noaudio.mp4", "h264_720p_25fps_aac.mp4"]


def measure(steps, output, rounds, clip):
    walls = []
    for _ in range(rounds):
        walls.append(sum(run(step)[0] for step in steps))
    return {"wall": statistics.median(walls), "size": os.path.getsize(output),
            "ssim": ssim(output, clip)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--levels", default="10,25,50")
    parser.add_argument("clips", nargs="*")
    args = parser.parse_args()
    clips = args.clips or [os.path.join(MEDIA, c) for c in CLIPS]
    levels = [int(x) for x in args.levels.split(",")]
    gifski = gifski_binary()
    work = tempfile.mkdtemp(prefix="lumaroll-lossy-bench-")
    try:
        for clip in clips:
            if not os.path.exists(clip):
                print(f"{clip}: not here")
                continue
            rate = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                   "stream=r_frame_rate", "-of", "csv=p=0", clip],
                                  capture_output=True, text=True, check=True).stdout.strip()
            num, den = (int(x) for x in rate.split("/"))
            pngs = os.path.join(work, "png")
            shutil.rmtree(pngs, ignore_errors=True)
            os.makedirs(pngs)
            subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", clip, "-vf",
                            f"scale={WIDTH}:{HEIGHT}:flags=bilinear", os.path.join(pngs, "f%05d.png")],
                           check=True)
            frames = sorted(os.path.join(pngs, f) for f in os.listdir(pngs))
            peer = os.path.join(work, "gifski.gif")
            g = measure([[gifski, "--fps", f"{num / den:g}", "-W", str(WIDTH), "-o", peer] + frames],
                        peer, 1, clip)
            print(f"\n{os.path.basename(clip)} — gifski: {g['size'] / 1e6:.2f} MB, SSIM {g['ssim']:.4f}")
            for colors in (256, 64):
                def ours(level):
                    out = os.path.join(work, f"l{colors}-{level}.gif")
                    return [[CLI, "convert", clip, "-o", out, "--sample", "1", "--scale", "50", "--colors",
                             str(colors), "--lossy", str(level), "-q"]], out
                # Alternating rounds: the default and each level, one after the other.
                rows = {level: {"wall": []} for level in [0] + levels}
                for _ in range(args.rounds):
                    for level in rows:
                        steps, _ = ours(level)
                        rows[level]["wall"].append(run(steps[0])[0])
                base = None
                print(f"  {colors} colours: {'level':>5} {'MB':>7} {'SSIM':>7} {'x default':>9} "
                      f"{'x gifski':>8} {'dSSIM':>7} {'time x':>7}")
                for level, r in rows.items():
                    _, out = ours(level)
                    size, quality = os.path.getsize(out), ssim(out, clip)
                    wall = statistics.median(r["wall"])
                    if base is None:
                        base = (size, quality, wall)
                    print(f"  {'':11} {level:>5} {size / 1e6:7.2f} {quality:7.4f} {size / base[0]:9.2f} "
                          f"{size / g['size']:8.2f} {quality - base[1]:+7.4f} {wall / base[2]:7.2f}")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
