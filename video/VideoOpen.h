#pragma once

#include <cstdint>
#include <string>

namespace lumaroll {

class TVideoDecoder;

// How a file was classified when it was opened. Only OpenUsable is accepted.
enum OpenResult : int {
    OpenUsable = 1,        // a video the program can use
    OpenStillImage = 0,    // read by FFmpeg's still-image reader
    OpenAudio = 2,         // an MP3 file, or audio streams without video
    OpenFailed = -1,       // cannot be opened, or neither video nor audio
    OpenNoDuration = -2,   // the container gives no duration
    OpenNotAFile = -3,     // a pipe, a device, a folder: not opened at all
    OpenMissing = -4,      // there is no such file
    OpenNoPermission = -5, // the file may not be read
    OpenDamaged = -6       // a media file FFmpeg knows, but damaged or cut short
};

// Why a file was refused, for the command line: "Cannot open the file!"
// and what kind of file it is.
const char* OpenResultText(OpenResult result);

// Opens the file in the decoder (closing what was open) and classifies it.
// The decoder is closed again when it cannot be opened at all. Only regular
// files are opened: reading a pipe or a device could wait for ever.
OpenResult OpenVideoFile(TVideoDecoder& decoder, const std::string& path);

// Facts about an open video that the window keeps.
struct TVideoFacts {
    int FVideoWidth = -1;
    int FVideoHeight = -1;
    double FFrameDuration = -1.0; // milliseconds per frame
    std::int64_t FDuration = 0;   // microseconds
    int rateNum = 0;
    int rateDen = 0;
};

TVideoFacts ReadVideoFacts(const TVideoDecoder& decoder);

} // namespace lumaroll
