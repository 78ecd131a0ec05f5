#pragma once

#include <cstdint>
#include <string>

namespace lumaroll {

// The texts of the size warning; the window passes its language pack's.
struct TSaveMessages {
    std::string InfoFrame = "More than 1% frames, too many frames can make Gif files too large.";
    std::string InfoWH = "A large width or height will make the Gif file too large and will "
                         "affect the processing speed.";
    std::string Continue = "Do you really want to continue?";
};

// The expected number of GIF frames: whole seconds of the clip, in source
// frames, divided by the sampling step, rounded (halves to even), plus 1.
std::int64_t EstimateGifFrames(std::int64_t clipStart, std::int64_t clipEnd, double frameDurationMs,
                               int samplingStep);

// The question to ask before a large conversion, or "" when none is due:
// the frame-count line when estimate > maxFrames (every "1%" replaced by the
// estimate), the size line once when width or height > maxWH, then the
// closing question. Lines end with "\r\n".
std::string SizeWarning(std::int64_t estimate, int width, int height, int maxFrames, int maxWH,
                        const TSaveMessages& messages = {});

} // namespace lumaroll
