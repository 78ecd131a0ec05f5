#pragma once

#include "convert/run/GifJob.h"

#include <cstdint>
#include <string>

namespace lumaroll {

// The texts of the size warning; the window passes its language pack's.
struct TSaveMessages {
    std::string InfoFrame = "More than 1% frames, too many frames can make Gif files too large.";
    std::string InfoWH = "A large width or height will make the Gif file too large and will "
                         "affect the processing speed.";
    std::string Continue = "Do you really want to continue?";
    std::string InfoMemory =
        "This GIF will take about 1% MB of memory while it is made, more than half of this "
        "computer's memory.";
};

// The expected number of GIF frames: whole seconds of the clip, in source
// frames, divided by the sampling step, rounded (halves to even), plus 1.
std::int64_t EstimateGifFrames(std::int64_t clipStart, std::int64_t clipEnd, double frameDurationMs,
                               int samplingStep);

// The memory a conversion of the job takes at its peak, in bytes, as
// measured on the streaming conversion (frames go to the file as they are
// made, and ping-pong keeps its way forward in a temporary file, so their
// number does not count): about 45 MiB for the program, 37 bytes a pixel of
// the video for the decoder's pictures, and for the GIF's pictures in flight
// 14 bytes a pixel plus 13 for each worker.
std::int64_t EstimateConversionMemory(const TGifJob& job);

// The computer's physical memory in bytes (0 when it cannot be told).
std::int64_t MachineMemory();

// What a save needs to know about memory: the estimate and the machine's.
struct TMemoryCheck {
    std::int64_t needed = 0;
    std::int64_t machine = 0;
};

// The question to ask before a large conversion, or "" when none is due:
// the frame-count line when estimate > maxFrames (every "1%" replaced by the
// estimate), the size line once when width or height > maxWH, the memory
// line when the job needs more than half the machine's memory (every "1%"
// replaced by the megabytes), then the closing question. Lines end with "\r\n".
std::string SizeWarning(std::int64_t estimate, int width, int height, int maxFrames, int maxWH,
                        const TSaveMessages& messages = {}, const TMemoryCheck& memory = {});

} // namespace lumaroll
