#pragma once

#include "convert/prepare/RgbImage.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lumaroll {

class WorkerPool;

// Turns composed pictures (each at the output's size with its watermark
// drawn) into an output file, frame by frame. The pipeline hands frames in
// their order and keeps the encoder's work moving; an encoder may run its
// stages on the pipeline's workers, as long as its bytes do not depend on
// their number.
class TFrameEncoder {
public:
    virtual ~TFrameEncoder() = default;

    // The next frame, shown for delay hundredths of a second; last: the
    // the output's last frame (no Add after it).
    virtual void Add(RgbImage picture, std::uint16_t delay, bool last) = 0;
    // Moves finished work on to its next stage without waiting; true when
    // something moved.
    virtual bool Pump() = 0;
    // Frames handed in whose bytes are not written yet (after the last
    // frame, at least 1 until everything is written).
    virtual std::size_t InFlight() const = 0;
    // No more frames come, where none was added as the last (a stretch
    // cut from a clip).
    virtual void NoMoreFrames() = 0;
    // Once the last frame was added and nothing is in flight: completes
    // the file.
    virtual void Close() = 0;

    // The bytes of each frame written, in order, the first with everything
    // before it (the file's header); a frame the encoder merged into the
    // one before it has none. The file's end comes after them.
    virtual const std::vector<std::int64_t>& FrameBytes() const = 0;
};

// Makes the encoder a pipeline feeds; it may use the pipeline's workers.
using EncoderFactory = std::function<std::unique_ptr<TFrameEncoder>(WorkerPool& workers)>;

} // namespace lumaroll
