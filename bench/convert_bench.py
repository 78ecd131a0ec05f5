#!/usr/bin/env python3
"""End-to-end conversion benchmark: lumaroll-cli beside ffmpeg's global-palette
two-pass pipeline, ffmpeg's per-frame palette mode and gifski, on one real
720p clip at 640 px wide, all frames, 256 and 64 colours. Prints wall time
(median of 3), peak memory, file size and mean SSIM against the source frames
scaled to the same size.

Usage: bench/convert_bench.py [CLIP]   (after scripts/setup has built build/)
gifski comes from the npm registry into ~/.cache/lumaroll-bench the first time.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLI = os.path.join(ROOT, "build", "bin", "lumaroll-cli")
MEDIA = os.environ.get("LUMAROLL_MEDIA", os.path.join(ROOT, "..", "shared", "media"))
CACHE = os.path.expanduser("~/.cache/lumaroll-bench")
WIDTH, HEIGHT = 640, 360


def run(cmd, **kw):
    """Runs a command; returns (wall seconds, peak resident memory in MiB)."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **kw)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{cmd[0]} failed: {err}")
    return wall, usage.ru_maxrss / 1024.0


def gifski_binary():
    binary = os.path.join(CACHE, "node_modules", "gifski", "bin", "debian", "gifski")
    if not os.path.exists(binary):
        os.makedirs(CACHE, exist_ok=True)
        subprocess.run(["npm", "install", "--prefix", CACHE, "--no-audit", "--no-fund", "gifski@1.7.1"],
                       check=True, stdout=subprocess.DEVNULL)
    return binary


def ssim(gif, clip):
    graph = (f"[0:v]scale={WIDTH}:{HEIGHT},format=yuv444p[g];"
             f"[1:v]scale={WIDTH}:{HEIGHT}:flags=bilinear,format=yuv444p[r];[g][r]ssim")
    out = subprocess.run(["ffmpeg", "-nostdin", "-i", gif, "-i", clip, "-lavfi", graph, "-f", "null", "-"],
                         capture_output=True, text=True).stderr
    found = re.findall(r"All:([0-9.]+)", out)
    return float(found[-1]) if found else float("nan")


def measure(name, steps, output, clip):
    walls, peaks = [], []
    for _ in range(3):
        total, peak = 0.0, 0.0
        for step in steps:
            wall, mem = run(step)
            total += wall
            peak = max(peak, mem)
        walls.append(total)
        peaks.append(peak)
    return {"name": name, "wall": statistics.median(walls), "peak": max(peaks),
            "size": os.path.getsize(output), "ssim": ssim(output, clip)}


def main():
    # A 1280x720 clip: 50 % gives the 640x360 of the peers.
    clip = sys.argv[1] if len(sys.argv) > 1 else os.path.join(MEDIA, "h264_720p_20fps_bframes_noaudio.mp4")
    probe = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                            "stream=r_frame_rate,nb_read_frames", "-of", "csv=p=0", clip],
                           capture_output=True, text=True, check=True).stdout.strip().split(",")
    rate, frames = probe[0], int(probe[1])
    num, den = (int(x) for x in rate.split("/"))
    work = tempfile.mkdtemp(prefix="lumaroll-convert-bench-")
    try:
        pngs = os.path.join(work, "png")
        os.makedirs(pngs)
        subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", clip, "-vf", f"scale={WIDTH}:{HEIGHT}:flags=bilinear",
                        os.path.join(pngs, "f%05d.png")], check=True)
        gifski = gifski_binary()
        scale = f"scale={WIDTH}:{HEIGHT}:flags=bilinear"
        print(f"clip {os.path.basename(clip)}: {frames} frames at {rate} fps, GIFs of {WIDTH}x{HEIGHT}, all frames")
        limit_mib = 2 * frames * WIDTH * HEIGHT / 2**20 + 100
        for colors in (256, 64):
            out = lambda tool: os.path.join(work, f"{tool}-{colors}.gif")
            palette = os.path.join(work, "palette.png")
            rows = [
                measure("lumaroll-cli", [[CLI, "convert", clip, "-o", out("lumaroll"), "--sample", "1",
                                          "--scale", "50", "--colors", str(colors), "-q"]], out("lumaroll"), clip),
                measure("ffmpeg global palette", [
                    ["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", clip, "-vf",
                     f"{scale},palettegen=max_colors={colors}", palette],
                    ["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", clip, "-i", palette, "-lavfi",
                     f"{scale}[v];[v][1:v]paletteuse", out("global")]], out("global"), clip),
                measure("ffmpeg per-frame palette", [
                    ["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", clip, "-vf",
                     f"{scale},split[a][b];[a]palettegen=max_colors={colors}:stats_mode=single[p];"
                     f"[b][p]paletteuse=new=1", out("single")]], out("single"), clip),
            ]
            if colors == 256:
                rows.append(measure("gifski (PNG frames given)", [
                    [gifski, "--fps", f"{num / den:g}", "-W", str(WIDTH), "-o", out("gifski")] +
                    sorted(os.path.join(pngs, f) for f in os.listdir(pngs))], out("gifski"), clip))
            print(f"\n{colors} colours")
            print(f"  {'tool':28} {'wall s':>8} {'peak MiB':>9} {'bytes':>10} {'SSIM':>7}")
            for r in rows:
                print(f"  {r['name']:28} {r['wall']:8.2f} {r['peak']:9.1f} {r['size']:10d} {r['ssim']:7.4f}")
            ours, glob, single = rows[0], rows[1], rows[2]
            print(f"  goals: wall <= 0.5 x per-frame ({ours['wall'] / single['wall']:.2f}x) and <= global "
                  f"({ours['wall'] / glob['wall']:.2f}x); size <= per-frame ({ours['size'] / single['size']:.2f}x); "
                  f"SSIM >= global ({ours['ssim'] - glob['ssim']:+.4f}); peak <= {limit_mib:.0f} MiB ({ours['peak']:.0f})")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
