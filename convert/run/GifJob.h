#pragma once

#include "convert/encode/GifFrameEncoder.h"
#include "convert/options/Defaults.h"
#include "convert/plan/FramePlan.h"
#include "convert/prepare/FramePreparer.h"
#include "convert/prepare/RgbImage.h"
#include "convert/prepare/SizeRule.h"
#include "convert/run/ClipWalk.h"
#include "convert/run/FramePipeline.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumaroll {

// One GIF to make: the clip of a video and every option of the GIF. The
// window holds one and binds its controls to it; the settings file and the
// command line read and write it through its option table (GifOptions.h);
// the preview, the estimate, Play GIF and Save each take a copy. The views
// the conversion's parts need (frame options, walk, pipeline) are derived
// from it here, nowhere else.
struct TGifJob {
    // The clip.
    std::string videoFile; // never overwritten by a save
    int videoWidth = 0;    // the upright video, for the size rule; 0: not known
    int videoHeight = 0;
    std::int64_t FClipStart = 0;  // microseconds, the first picture's time
    std::int64_t FClipEnd = 0;    // the last picture's time
    double FFrameDuration = 40.0; // milliseconds per source frame, where streams give no times

    // The GIF's options.
    TSizeOptions size{.scale = kDefaultScale};
    int speed = kDefaultSpeed;               // percent
    int samplingStep = kDefaultSamplingStep; // every N-th picture
    int colors = kDefaultColors;             // 4 ... 256, a power of two
    bool loop = kDefaultLoop;
    std::shared_ptr<const RgbaImage> watermark; // shared and never changed; see HasWatermark
    int FWMPosX = 0;
    int FWMPosY = 0;
    int lossy = kLossyOff;           // the smaller-file mode's level; 0: off
    std::int64_t maxBytes = 0;       // the size limit of a saved GIF; 0: none
    bool pingPong = false;           // forward, then backward
    bool reverse = false;            // the clip plays backwards (with ping-pong, then forwards)
    int endPause = kDefaultEndPause; // hundredths the last frame is held longer

    // How it runs; the GIF's bytes are the same whatever it says.
    int threads = 0; // worker threads; 0: one per core

    double SpeedFactor() const { return 100.0 / speed; }
    // Whether the watermark is drawn at all (see WatermarkPresent).
    bool HasWatermark() const;
    // Keeps every option in its range (see GifOptions.h) and the size
    // options consistent with the video, where its size is known.
    void Normalize();
    // The frame is made factor (0 ... 1] times as large (a size limit's
    // fit): the watermark's place and size follow it, so that it stays
    // where it was on the picture.
    void ShrinkWatermarkWithFrame(double factor);
    // Whether two jobs make the same GIF: how they run and the size limit
    // of a save aside, and watermarks compared by their pixels.
    bool SameGif(const TGifJob& other) const;

    TFrameOptions FrameOptions() const;
    TClipWalkSetup WalkSetup() const;
    // The order the clip's frames are shown in, and the pause at the end.
    TPlanOrder PlanOrder() const;
    // The job's threads and order; keepAlive and sentBack are left for the caller.
    TPipelineSetup PipelineSetup() const;
    TGifEncoderSetup EncoderSetup() const;
    // The GIF's frames, for a clip whose pictures lie at `times` (as its
    // source reads them).
    TFramePlan Plan(const std::vector<std::int64_t>& times) const;
    // The same from the clip's length and frame rate, where the times are
    // not read.
    TFramePlan NominalPlan() const;
};

} // namespace lumaroll
