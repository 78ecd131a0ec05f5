#pragma once

#include "convert/run/GifJob.h"
#include "gif/document/GIFOptimizer.h"
#include "video/ProgressSink.h"

#include <cstdint>
#include <string>

namespace lumaroll {

class Stream;
class TFrameSource;

// How a conversion ended.
enum class TConversionOutcome {
    Written,         // the file was written
    Cancelled,       // the user stopped it; no file was written
    StartNotReached, // the clip start could not be reached (already reported to the sink)
};

// How far before the clip's end a video may stop before a conversion says
// that the GIF holds only part of the clip: a second, or three frames.
std::int64_t ClipCutTolerance(double frameDurationMs);
// How much of a clip ending at clipEnd a GIF that reaches `reached` holds, in
// percent (as the clip-cut warning says it).
double ClipCutShare(std::int64_t reached, std::int64_t clipEnd);

// The optimizer passes of a conversion.
inline constexpr std::uint8_t kConversionOptimizeOptions =
    OptimizeCrop | OptimizeMerge | OptimizeCleanup | OptimizeColorTables;

// Converts the clip into an optimized animated GIF: seeks accurately to the
// clip start, walks the clip taking every N-th frame (and the last),
// prepares each taken frame, adds it with its delay and looping block,
// optimizes the document and writes it. Progress goes to the sink, whose
// answer to every report (once per pass of the frame loop, and through the
// optimizing and writing) says whether to go on. Unless the file
// was written, no file is left and an existing file is untouched. Errors
// (such as a file that cannot be written) raise; a target that is the
// video itself or not a regular file, a folder that cannot take the file
// and a GIF side over 65535 pixels raise before any work is done.
//
// Delays come from the media: a taken frame shows from its picture's time
// to the next taken picture's (the last one for its own duration), scaled
// by the speed and rounded on the running total, so the GIF's total display
// time follows the clip. A frame that would show for less than 2 hundredths
// is left out and its time goes to the next one (see TFrameTimeline); the
// nominal frame duration only stands in where a stream has no usable times.
TConversionOutcome ConvertClipToGif(TFrameSource& source, const TGifJob& job,
                                    const std::string& fileName, ProgressSink& sink);

// The same conversion into a stream (memory, say): the bytes are those
// ConvertClipToGif writes. No file is checked or created; the stream holds
// a partial GIF unless the outcome is Written.
TConversionOutcome ConvertClipToStream(TFrameSource& source, const TGifJob& job, ProgressSink& sink,
                                       Stream& out);

} // namespace lumaroll
