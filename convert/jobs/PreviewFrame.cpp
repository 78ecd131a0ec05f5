/*
 * Makes previews from one decoded picture. One is a single-frame GIF encoded in memory through the
 * frame pipeline with the job's encoder and frame options. The other is the picture scaled or cut
 * to the size options, in full colour.
 */
#include "convert/jobs/PreviewFrame.h"

#include "convert/prepare/FrameScaler.h"
#include "convert/run/FramePipeline.h"
#include "gif/codec/MemoryStream.h"

namespace lumaroll {

std::vector<std::uint8_t> PreviewFrameGif(const BgraImage& picture, const TGifJob& job) {
    if (picture.width <= 0 || picture.height <= 0) {
        return {};
    }
    MemoryStream out;
    {
        // One picture on one worker.
        TFramePipeline pipeline(GifEncoderInto(out, job.EncoderSetup()), job.FrameOptions(),
                                {.threads = 1, .order = {}, .keepAlive = {}, .sentBack = {}});
        pipeline.Add(BgraImage(picture), 10, true);
        pipeline.Finish();
    }
    // The pipeline's block has ended here, so it has finished and been destroyed before the bytes
    // are taken.
    return out.takeBytes();
}

RgbImage SizedFrame(const BgraImage& picture, const TSizeOptions& size) {
    RgbImage sized;
    ScaleAndCropFrame(picture, sized, size.stretch, size.scale, size.width, size.height, size.x,
                      size.y);
    return sized;
}

} // namespace lumaroll
