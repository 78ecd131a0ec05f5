#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumaroll::test {

// A picture of the first video stream as ffprobe reports it: its time in
// microseconds from the stream's start time, and whether it is a key frame.
struct ProbedFrame {
    std::int64_t time = 0;
    bool key = false;
};

// The pictures of the first video stream in decoding order, with their
// best-effort time stamps made relative to the stream's start time exactly
// as the decoder does it (a picture without one follows the picture before
// it by one frame of the stream's rate). Empty when ffprobe fails.
std::vector<ProbedFrame> probeFrames(const std::string& path);

// The distinct times of those pictures, in order (presentation order).
std::vector<std::int64_t> pictureTimes(const std::string& path);

} // namespace lumaroll::test
