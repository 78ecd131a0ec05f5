/*
 * Estimates the GIF frame count of a clip and builds the warning text to ask before a large save,
 * using language-pack texts that default to English.
 */
#include "SaveCheck.h"

#include <cmath>

namespace lumaroll {

std::int64_t EstimateGifFrames(std::int64_t clipStart, std::int64_t clipEnd, double frameDurationMs,
                               int samplingStep) {
    // Whole seconds only, because integer division drops the rest: a clip of 2 500 000 gives 2.
    const std::int64_t seconds = (clipEnd - clipStart) / 1000000;
    // For example, 2 s at 40 ms per frame with step 2 gives 2 / 40 / 2 × 1000 = 25, so 26 is
    // returned.
    const double frames = static_cast<double>(seconds) / frameDurationMs / samplingStep * 1000.0;
    return static_cast<std::int64_t>(std::nearbyint(frames)) + 1;
}

std::string SizeWarning(std::int64_t estimate, int width, int height, int maxFrames, int maxWH,
                        const TSaveMessages& messages) {
    std::string text;
    if (estimate > maxFrames) {
        std::string line = messages.InfoFrame;
        const std::string count = std::to_string(estimate);
        // The search resumes after the inserted digits, so text already replaced is not scanned
        // again.
        for (std::size_t at = line.find("1%"); at != std::string::npos;
             at = line.find("1%", at + count.size())) {
            line.replace(at, 2, count);
        }
        text += line + "\r\n";
    }
    if (width > maxWH || height > maxWH) {
        text += messages.InfoWH + "\r\n";
    }
    if (!text.empty()) {
        text += messages.Continue;
    }
    return text;
}

} // namespace lumaroll
