#include "VideoOpen.h"

#include "VideoDecoder.h"

#include <sys/stat.h>

namespace lumaroll {

namespace {

// FFmpeg reads single pictures with "image2" or one of its image-pipe
// readers ("png_pipe", "jpeg_pipe", ...): all of them are the still-image reader.
bool isStillImageReader(const std::string& name) {
    const std::string pipe = "_pipe";
    return name == "image2" || (name.size() > pipe.size() &&
                                name.compare(name.size() - pipe.size(), pipe.size(), pipe) == 0);
}

} // namespace

const char* OpenResultText(OpenResult result) {
    switch (result) {
    case OpenUsable:
        return "";
    case OpenStillImage:
        return "Can not open the file! It is a still picture, not a video.";
    case OpenAudio:
        return "Can not open the file! It holds sound but no video.";
    case OpenNoDuration:
        return "Can not open the file! It does not say how long it is.";
    case OpenNotAFile:
        return "Can not open the file! It is not a regular file.";
    default:
        return "Can not open the file!";
    }
}

OpenResult OpenVideoFile(TVideoDecoder& decoder, const std::string& path) {
    decoder.CloseFile();
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return OpenNotAFile;
    }
    if (!decoder.OpenFile(path)) {
        decoder.CloseFile();
        return OpenFailed;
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
    if (!decoder.ContainerDuration()) {
        return OpenNoDuration;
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
        facts.FFrameDuration = static_cast<double>(info.rateDen) / info.rateNum * 1000.0;
    }
    facts.FDuration = decoder.ContainerDuration().value_or(0);
    return facts;
}

} // namespace lumaroll
