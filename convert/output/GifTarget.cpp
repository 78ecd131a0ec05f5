#include "convert/output/GifTarget.h"

#include <sys/stat.h>

namespace lumaroll {

const char* TargetProblemText(TargetProblem problem) {
    switch (problem) {
    case TargetProblem::SameAsVideo:
        return "The GIF can not be saved over the video it is made from.";
    case TargetProblem::SameAsPicture:
        return "The GIF can not be saved over the watermark picture.";
    case TargetProblem::NotRegularFile:
        return "The GIF can only be saved as a regular file.";
    default:
        return "";
    }
}

namespace {

// True when name is an existing file that is the same file as out.
bool sameFile(const std::string& name, const struct stat& out) {
    struct stat in {};
    return !name.empty() && stat(name.c_str(), &in) == 0 && in.st_dev == out.st_dev &&
           in.st_ino == out.st_ino;
}

} // namespace

TargetProblem CheckGifTarget(const std::string& video, const std::string& target,
                             const std::string& picture) {
    struct stat out {};
    if (stat(target.c_str(), &out) != 0) {
        // Nothing there yet (or a dangling link): the write creates it, and
        // a folder that does not exist fails there with its own message.
        return TargetProblem::None;
    }
    if (!S_ISREG(out.st_mode)) {
        return TargetProblem::NotRegularFile;
    }
    if (sameFile(video, out)) {
        return TargetProblem::SameAsVideo;
    }
    if (sameFile(picture, out)) {
        return TargetProblem::SameAsPicture;
    }
    return TargetProblem::None;
}

void RequireGifTarget(const std::string& video, const std::string& target,
                      const std::string& picture) {
    if (const TargetProblem problem = CheckGifTarget(video, target, picture);
        problem != TargetProblem::None) {
        throw GifTargetError(problem);
    }
}

} // namespace lumaroll
