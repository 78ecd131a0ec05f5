#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumaroll::test {

// Decodes every picture of a file with the ffmpeg command into 0x00BBGGRR
// pixels of width x height (no frames dropped or repeated). Empty when
// ffmpeg fails; error receives what it said.
std::vector<std::vector<std::uint32_t>> ffmpegFrames(const std::string& path, int width, int height,
                                                     std::string* error = nullptr);

// The folder of shared real-world clips, or "" when it is not there.
std::string mediaDir();

} // namespace lumaroll::test
