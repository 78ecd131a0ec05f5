#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumaroll::test {

// Decodes every picture of a file with the ffmpeg command into 0x00BBGGRR
// pixels of width x height (no frames dropped or repeated). Empty when
// ffmpeg fails; error receives what it said.
// maxFrames > 0 stops after that many pictures.
std::vector<std::vector<std::uint32_t>> ffmpegFrames(const std::string& path, int width, int height,
                                                     std::string* error = nullptr,
                                                     int maxFrames = 0);

// Makes an H.264 test clip (ffmpeg's testsrc2 pattern) of size "WxH" at
// rate pictures a second lasting seconds; extra: more ffmpeg output options.
void makeTestClip(const std::string& path, const std::string& size, int rate, int seconds,
                  const std::string& extra = "");

// The folder of shared real-world clips, or "" when it is not there.
std::string mediaDir();

// Makes the same 3-second clip (testsrc2, 160 x 120, 25 fps, every picture
// different) in each container and codec people meet: MP4, MKV, WebM,
// MPEG-1 and MPEG-2 program streams, VOB, MPEG-TS, AVI, FLV, Ogg and a raw
// MPEG-1 video stream. Returns the paths made.
std::vector<std::string> makeContainerClips(const std::string& folder);

// Every video of the shared clips folder (not the still pictures and the
// sound-only files); empty without the folder.
std::vector<std::string> realVideos();

// The made clips of makeContainerClips in folder, then the real videos.
std::vector<std::string> madeAndRealVideos(const std::string& folder);

} // namespace lumaroll::test
