#!/usr/bin/env python3
"""End-to-end conversion benchmark: lumaroll-cli beside ffmpeg's global-palette
two-pass pipeline, ffmpeg's per-frame palette mode, gifski and gifski --fast,
on one real 720p clip at 640 px wide, all frames, 256 and 64 colours. Prints
wall time and user+sys CPU time (medians of 3 rounds in which the tools
alternate), peak memory, file size and mean SSIM against the source frames
scaled to the same size; then the peak memory of a made 60 s 1080p clip at
100 % against its 10 s cut.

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
    """Runs a command; returns (wall seconds, user+sys CPU seconds, peak resident MiB)."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **kw)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{cmd[0]} failed: {err}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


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


def measure_all(tools, clip, rounds=3):
    """Runs every tool once per round, the tools alternating, so that the
    machine's load falls on all alike; medians of wall and CPU time."""
    runs = {t["name"]: {"wall": [], "cpu": [], "peak": 0.0} for t in tools}
    for _ in range(rounds):
        for t in tools:
            wall = cpu = 0.0
            for step in t["steps"]:
                w, c, mem = run(step)
                wall += w
                cpu += c
                runs[t["name"]]["peak"] = max(runs[t["name"]]["peak"], mem)
            runs[t["name"]]["wall"].append(wall)
            runs[t["name"]]["cpu"].append(cpu)
    rows = []
    for t in tools:
        r = runs[t["name"]]
        rows.append({"name": t["name"], "wall": statistics.median(r["wall"]),
                     "cpu": statistics.median(r["cpu"]), "peak": r["peak"],
                     "size": os.path.getsize(t["output"]), "ssim": ssim(t["output"], clip)})
    return rows


def memory_of_long_clip(work):
    """Peak memory of lumaroll-cli on a made 60 s 1080p clip at 100 % against
    its first 10 s: a streaming conversion stays flat."""
    long_clip = os.path.join(work, "long1080.mp4")
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                    "testsrc2=size=1920x1080:rate=30", "-t", "60", "-c:v", "libx264", "-preset", "ultrafast",
                    "-pix_fmt", "yuv420p", long_clip], check=True)
    peaks = {}
    for end in ("10", "60"):
        _, _, peak = run([CLI, "convert", long_clip, "-o", os.path.join(work, f"long{end}.gif"), "--scale", "100",
                          "--sample", "1", "--colors", "64", "--end", end, "-q"])
        peaks[end] = peak
    print(f"\n60 s 1080p at 100 %: peak {peaks['60']:.0f} MiB; its 10 s cut {peaks['10']:.0f} MiB "
          f"(ratio {peaks['60'] / peaks['10']:.2f}; goals <= 1.5 and < 400 MiB)")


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
        frames_png = sorted(os.path.join(pngs, f) for f in os.listdir(pngs))
        gifski = gifski_binary()
        scale = f"scale={WIDTH}:{HEIGHT}:flags=bilinear"
        print(f"clip {os.path.basename(clip)}: {frames} frames at {rate} fps, GIFs of {WIDTH}x{HEIGHT}, all frames; "
              f"medians of 3 alternating rounds; gifski is given the frames as PNG files (their making not counted)")
        for colors in (256, 64):
            out = lambda tool: os.path.join(work, f"{tool}-{colors}.gif")
            palette = os.path.join(work, "palette.png")
            tools = [
                {"name": "lumaroll-cli", "output": out("lumaroll"),
                 "steps": [[CLI, "convert", clip, "-o", out("lumaroll"), "--sample", "1", "--scale", "50",
                            "--colors", str(colors), "-q"]]},
                {"name": "ffmpeg global palette", "output": out("global"), "steps": [
                    ["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", clip, "-vf",
                     f"{scale},palettegen=max_colors={colors}", palette],
                    ["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", clip, "-i", palette, "-lavfi",
                     f"{scale}[v];[v][1:v]paletteuse", out("global")]]},
                {"name": "ffmpeg per-frame palette", "output": out("single"), "steps": [
                    ["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", clip, "-vf",
                     f"{scale},split[a][b];[a]palettegen=max_colors={colors}:stats_mode=single[p];"
                     f"[b][p]paletteuse=new=1", out("single")]]},
            ]
            if colors == 256:
                tools.append({"name": "gifski", "output": out("gifski"), "steps": [
                    [gifski, "--fps", f"{num / den:g}", "-W", str(WIDTH), "-o", out("gifski")] + frames_png]})
                tools.append({"name": "gifski --fast", "output": out("gifskifast"), "steps": [
                    [gifski, "--fast", "--fps", f"{num / den:g}", "-W", str(WIDTH), "-o", out("gifskifast")] +
                    frames_png]})
            rows = measure_all(tools, clip)
            print(f"\n{colors} colours")
            print(f"  {'tool':26} {'wall s':>7} {'CPU s':>7} {'peak MiB':>9} {'bytes':>10} {'SSIM':>7}")
            for r in rows:
                print(f"  {r['name']:26} {r['wall']:7.2f} {r['cpu']:7.2f} {r['peak']:9.1f} {r['size']:10d} "
                      f"{r['ssim']:7.4f}")
            by = {r["name"]: r for r in rows}
            ours = by["lumaroll-cli"]
            line = (f"  lumaroll: {1000 * ours['cpu'] / frames:.1f} ms CPU a frame; wall "
                    f"{ours['wall'] / by['ffmpeg per-frame palette']['wall']:.2f}x ffmpeg per-frame")
            if "gifski --fast" in by:
                line += f", {ours['wall'] / by['gifski --fast']['wall']:.2f}x gifski --fast"
            print(line)
        memory_of_long_clip(work)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
