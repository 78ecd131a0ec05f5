#pragma once

#include "convert/prepare/RgbImage.h"
#include "convert/prepare/SizeRule.h"
#include "convert/run/GifJob.h"
#include "video/BgraImage.h"

#include <cstdint>
#include <vector>

namespace lumaroll {

// A one-frame GIF of a decoded picture with the job's options, encoded as
// Save encodes it (the live preview's picture); empty for an empty picture.
std::vector<std::uint8_t> PreviewFrameGif(const BgraImage& picture, const TGifJob& job);

// A decoded picture scaled, stretched or cut as the size options say, in
// full colour and without a watermark (what a watermark is placed on).
RgbImage SizedFrame(const BgraImage& picture, const TSizeOptions& size);

} // namespace lumaroll
