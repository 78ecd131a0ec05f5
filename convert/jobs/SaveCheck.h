#pragma once

#include "convert/run/GifJob.h"

#include <cstdint>
#include <string>
#include <vector>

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
    std::string InfoWatermarkOutside =
        "The watermark lies outside the GIF's picture: it will not be seen.";
};

// The memory a conversion of the job takes at its peak, in bytes, as
// measured on the streaming conversion (frames go to the file as they are
// made, and ping-pong keeps its way forward in a temporary file, so their
// number does not count): about 45 MiB for the program, 37 bytes a pixel of
// the video for the decoder's pictures, and for the GIF's pictures in flight
// 14 bytes a pixel plus 13 for each worker.
std::int64_t EstimateConversionMemory(const TGifJob& job);

// The computer's physical memory in bytes (0 when it cannot be told).
std::int64_t MachineMemory();

// The limits above which a save is asked about.
struct TSaveLimits {
    int maxFrames = 0; // frames of the GIF
    int maxSide = 0;   // pixels of its width or height
};

// What the checks before a save found; each front end words it.
struct TSaveFindings {
    std::int64_t frames = 0;      // the GIF's frames, as its plan counts them
    bool manyFrames = false;      // more frames than the limit
    bool largeSides = false;      // a side over the limit
    std::int64_t memoryBytes = 0; // what the conversion takes at its peak
    bool muchMemory = false;      // more than half of the machine's memory
    bool tooMuchMemory = false;   // more than the machine has
    // A watermark placed wholly outside the GIF's picture (a cut-out that
    // leaves it out): it would be dropped without a word.
    bool watermarkOutside = false;

    bool Any() const { return manyFrames || largeSides || muchMemory || watermarkOutside; }
};

// The checks before a save of the job, on a machine of machineMemory bytes
// (0: not known, nothing is said about memory).
TSaveFindings CheckBeforeSave(const TGifJob& job, const TSaveLimits& limits,
                              std::int64_t machineMemory);

// The findings in the messages' words, one line each (every "1%" replaced
// by the frames, or the megabytes of memory).
std::vector<std::string> SaveFindingLines(const TSaveFindings& findings,
                                          const TSaveMessages& messages = {});
// The question to ask before the save: the lines, then the closing
// question, each ending in "\r\n" but the last; "" when nothing was found.
std::string SizeWarning(const TSaveFindings& findings, const TSaveMessages& messages = {});

} // namespace lumaroll
