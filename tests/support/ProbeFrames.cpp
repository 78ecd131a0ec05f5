/*
 * Gets picture times from ffprobe in two passes. The first reads the stream's time base, start pts
 * and frame rates; the second reads each frame's key flag and best-effort time stamp. Times become
 * microseconds from the start pts, and pictures without a time are placed one frame after the
 * picture before them. pictureTimes reduces probeFrames' list to sorted distinct times.
 */
#include "ProbeFrames.h"

#include "Process.h"

#include <algorithm>
#include <sstream>

namespace lumaroll::test {

namespace {

// a * b / c rounded to nearest, halves away from zero.
std::int64_t rescale(std::int64_t a, std::int64_t b, std::int64_t c) {
    // The 128-bit product keeps a * b from overflowing. For example, rescale(1000000, 1, 30) =
    // (1000000 + 15) / 30 = 33333, and rescale(-3, 1, 2) = -((3 + 1) / 2) = -2.
    const __int128 p = static_cast<__int128>(a) * b;
    const __int128 half = c / 2;
    return static_cast<std::int64_t>(p >= 0 ? (p + half) / c : -((-p + half) / c));
}

} // namespace

std::vector<ProbedFrame> probeFrames(const std::string& path) {
    std::string streamText;
    if (runCommand("ffprobe -v error -select_streams v:0 -show_entries "
                   "stream=time_base,start_pts,avg_frame_rate,r_frame_rate "
                   "-of default=nw=1 '" +
                       path + "'",
                   &streamText) != 0) {
        return {};
    }
    // These defaults stand when a field is missing. start_pts=N/A leaves start at 0.
    std::int64_t num = 1, den = 1, start = 0;
    long rateNum = 0, rateDen = 0, realNum = 0, realDen = 0;
    std::istringstream streamLines(streamText);
    for (std::string line; std::getline(streamLines, line);) {
        if (line.rfind("time_base=", 0) == 0) {
            std::sscanf(line.c_str(), "time_base=%ld/%ld", &num, &den);
        } else if (line.rfind("start_pts=", 0) == 0 && line != "start_pts=N/A") {
            start = std::stoll(line.substr(10));
        } else if (line.rfind("avg_frame_rate=", 0) == 0) {
            std::sscanf(line.c_str(), "avg_frame_rate=%ld/%ld", &rateNum, &rateDen);
        } else if (line.rfind("r_frame_rate=", 0) == 0) {
            std::sscanf(line.c_str(), "r_frame_rate=%ld/%ld", &realNum, &realDen);
        }
    }
    // A picture without a time follows the one before it by one frame of the
    // stream's rate, as the decoder times it.
    if (rateNum <= 0 || rateDen <= 0) {
        // avg_frame_rate can be 0/0; then r_frame_rate is used instead.
        rateNum = realNum;
        rateDen = realDen;
    }
    // For 25/1 this gives 40000. For 30000/1001 it gives rescale(1000000, 1001, 30000) = 33367.
    // With no usable rate, 40000 is used.
    const std::int64_t frameUs =
        rateNum > 0 && rateDen > 0 ? rescale(1000000, rateDen, rateNum) : 40000;
    std::string frameText;
    if (runCommand("ffprobe -v error -select_streams v:0 -show_entries "
                   "frame=best_effort_timestamp,key_frame -of csv=p=0 '" +
                       path + "'",
                   &frameText) != 0) {
        return {};
    }
    std::vector<ProbedFrame> frames;
    std::istringstream lines(frameText);
    std::int64_t previous = -1;
    for (std::string line; std::getline(lines, line);) {
        // The code expects the key flag first, so the comma must sit at index 1.
        const auto comma = line.find(',');
        // Only "key,time" lines: side data of a frame comes on lines of its own.
        if (comma != 1 || (line[0] != '0' && line[0] != '1')) {
            continue;
        }
        ProbedFrame f;
        f.key = line[0] == '1';
        std::string ts = line.substr(comma + 1);
        // Any field after the time stamp is cut off.
        ts = ts.substr(0, ts.find(','));
        const bool timeless = ts.empty() || ts == "N/A";
        // Example: a time base of 1/90000, start 3600 and stamp 7200 give rescale(3600, 1000000,
        // 90000) = 40000 µs. A timeless first picture gets 0. Since previous takes every derived
        // time, a run of timeless pictures advances by frameUs each.
        f.time = !timeless      ? rescale(std::stoll(ts) - start, num * 1000000, den)
                 : previous < 0 ? 0
                                : previous + frameUs;
        previous = f.time;
        frames.push_back(f);
    }
    return frames;
}

std::vector<std::int64_t> pictureTimes(const std::string& path) {
    std::vector<std::int64_t> times;
    for (const ProbedFrame& frame : probeFrames(path)) {
        times.push_back(frame.time);
    }
    // Decoding order can differ from presentation order, so the times are sorted, and repeated
    // times are dropped.
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

} // namespace lumaroll::test
