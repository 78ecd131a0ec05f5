#include "GifTarget.h"

#include <sys/stat.h>

namespace lumaroll {

const char* TargetProblemText(TargetProblem problem) {
    switch (problem) {
    case TargetProblem::SameAsVideo:
        return "The GIF can not be saved over the video it is made from.";
    case TargetProblem::NotRegularFile:
        return "The GIF can only be saved as a regular file.";
    default:
        return "";
    }
}

TargetProblem CheckGifTarget(const std::string& video, const std::string& target) {
    struct stat out {};
    if (stat(target.c_str(), &out) != 0) {
        // Nothing there yet (or a dangling link): the write creates it, and
        // a folder that does not exist fails there with its own message.
        return TargetProblem::None;
    }
    if (!S_ISREG(out.st_mode)) {
        return TargetProblem::NotRegularFile;
    }
    struct stat in {};
    if (!video.empty() && stat(video.c_str(), &in) == 0 && in.st_dev == out.st_dev &&
        in.st_ino == out.st_ino) {
        return TargetProblem::SameAsVideo;
    }
    return TargetProblem::None;
}

void RequireGifTarget(const std::string& video, const std::string& target) {
    if (const TargetProblem problem = CheckGifTarget(video, target);
        problem != TargetProblem::None) {
        throw GifTargetError(problem);
    }
}

} // namespace lumaroll
