/*
 * Sorts a file into usable or refused before it is played as a video, and gathers the facts the
 * window keeps about it. OpenVideoFile checks the path with stat and access first, so only
 * readable regular files reach the decoder. It then checks the container's format, its streams,
 * its duration and its rate in turn, and returns the first reason to refuse. When the stream gives
 * no plausible rate, measureFrameDuration decodes the first pictures to measure one, which
 * StreamInfo and ReadVideoFacts then report.
 */
#include "VideoOpen.h"

#include "VideoDecoder.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lumaroll {

namespace {

// FFmpeg reads single pictures with "image2" or one of its image-pipe
// readers ("png_pipe", "jpeg_pipe", ...): all of them are the still-image reader.
bool isStillImageReader(const std::string& name) {
    const std::string pipe = "_pipe";
    // The name must be longer than "_pipe" and end with it, so "png_pipe" matches but "_pipe"
    // alone does not.
    return name == "image2" || (name.size() > pipe.size() &&
                                name.compare(name.size() - pipe.size(), pipe.size(), pipe) == 0);
}

// A stream that gives no plausible rate (variable-rate containers report a
// clock, 120 or 1000 per second): the typical time between its first
// pictures (the median), or with one picture the container's duration.
// The reader is put back at the start.
void measureFrameDuration(TVideoDecoder& decoder) {
    std::vector<std::int64_t> times;
    while (times.size() < 16 && decoder.DecodeNextFrame()) {
        times.push_back(decoder.FrameTime());
    }
    // Sorted so each gap between neighbours is a forward step; equal times give no gap and are
    // left out.
    std::sort(times.begin(), times.end());
    std::vector<std::int64_t> gaps;
    for (std::size_t i = 1; i < times.size(); ++i) {
        if (times[i] > times[i - 1]) {
            gaps.push_back(times[i] - times[i - 1]);
        }
    }
    std::int64_t duration = 0;
    if (!gaps.empty()) {
        // nth_element moves the middle gap into place without a full sort; for an even count it
        // takes the upper middle, e.g. gaps 40000, 40000, 40040 give gaps[1] = 40000.
        std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2),
                         gaps.end());
        duration = gaps[gaps.size() / 2];
    } else if (!times.empty()) {
        duration = decoder.ContainerDuration().value_or(0);
    }
    // A duration under 1 ms is not stored, so the decoder keeps its base rate; this includes 0,
    // where nothing was measured.
    if (duration >= 1000) {
        decoder.SetMeasuredFrameDuration(duration);
    }
    // Decoding moved the reader up to 16 pictures forward, and callers expect to start at the
    // beginning.
    decoder.Rewind(); // keeps the measured duration
}

} // namespace

const char* OpenResultText(OpenResult result) {
    switch (result) {
    case OpenUsable:
        return "";
    case OpenStillImage:
        return "Cannot open the file! It is a still picture, not a video.";
    case OpenAudio:
        return "Cannot open the file! It holds sound but no video.";
    case OpenNoDuration:
        return "Cannot open the file! It does not say how long it is.";
    case OpenNotAFile:
        return "Cannot open the file! It is not a regular file.";
    case OpenMissing:
        return "Cannot open the file! It does not exist.";
    case OpenNoPermission:
        return "Cannot open the file! You may not read it.";
    case OpenDamaged:
        return "Cannot open the file! It is damaged or cut short.";
    case OpenFailed:
        return "Cannot open the file! It is not a video the FFmpeg libraries can read.";
    default:
        return "Cannot open the file!";
    }
}

OpenResult OpenVideoFile(TVideoDecoder& decoder, const std::string& path) {
    decoder.CloseFile();
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        // stat fails with EACCES when a folder on the path may not be searched; any other failure
        // counts as missing.
        return errno == EACCES ? OpenNoPermission : OpenMissing;
    }
    if (!S_ISREG(info.st_mode)) {
        return OpenNotAFile;
    }
    // stat succeeds without read permission on the file itself, so reading is checked separately.
    if (access(path.c_str(), R_OK) != 0) {
        return OpenNoPermission;
    }
    if (!decoder.OpenFile(path)) {
        decoder.CloseFile();
        // LooksLikeMedia tells apart a known container that will not open from a file FFmpeg does
        // not know.
        return TVideoDecoder::LooksLikeMedia(path) ? OpenDamaged : OpenFailed;
    }
    const std::string format = decoder.FormatName();
    if (isStillImageReader(format)) {
        return OpenStillImage;
    }
    if (format == "mp3") {
        return OpenAudio;
    }
    if (decoder.VideoStreamCount() <= 0) {
        return decoder.AudioStreamCount() > 0 ? OpenAudio : OpenFailed;
    }
    // ScanDuration, which reads every video packet, runs only when the container gives no
    // duration.
    if (!decoder.ContainerDuration() && !decoder.ScanDuration()) {
        return OpenNoDuration;
    }
    if (!decoder.HasAverageRate()) {
        measureFrameDuration(decoder);
    }
    return OpenUsable;
}

TVideoFacts ReadVideoFacts(const TVideoDecoder& decoder) {
    TVideoFacts facts;
    const TStreamInfo info = decoder.StreamInfo();
    facts.FVideoWidth = info.width;
    facts.FVideoHeight = info.height;
    facts.rateNum = info.rateNum;
    facts.rateDen = info.rateDen;
    if (info.rateNum != 0) {
        // For example, 30000/1001 gives 1001 / 30000 * 1000 = 33.367 ms. A zero numerator leaves
        // -1.
        facts.FFrameDuration = static_cast<double>(info.rateDen) / info.rateNum * 1000.0;
    }
    facts.FDuration = decoder.ContainerDuration().value_or(0);
    return facts;
}

} // namespace lumaroll
