#pragma once

#include <stdexcept>
#include <string>

namespace lumaroll {

// Why a GIF cannot be written to a chosen name.
enum class TargetProblem {
    None,
    SameAsVideo,    // the name is the video being converted (also through links)
    SameAsPicture,  // the name is the watermark picture (also through links)
    NotRegularFile, // the name is a device, a pipe, a folder, ...
};

// The English text of a problem; the window shows its language pack's.
const char* TargetProblemText(TargetProblem problem);

// Raised before any work when the target cannot take the GIF.
class GifTargetError : public std::runtime_error {
public:
    explicit GifTargetError(TargetProblem problem)
        : std::runtime_error(TargetProblemText(problem)), problem_(problem) {}
    TargetProblem problem() const { return problem_; }

private:
    TargetProblem problem_;
};

// Checks a target name against the video it is made from: a name that does
// not exist yet is fine, an existing one must be a regular file (links are
// followed) other than the video itself (same device and inode, so hard and
// symbolic links to the video are caught too), and other than the watermark
// picture, when one is named. An empty name skips its check.
TargetProblem CheckGifTarget(const std::string& video, const std::string& target,
                             const std::string& picture = {});

// CheckGifTarget, raising GifTargetError for a problem.
void RequireGifTarget(const std::string& video, const std::string& target,
                      const std::string& picture = {});

} // namespace lumaroll
