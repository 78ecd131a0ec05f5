#pragma once

#include "convert/prepare/RgbImage.h"

#include <QImage>
#include <optional>
#include <string>

class QIODevice;

namespace lumaroll {

// A watermark picture larger than this is refused from its header, before
// any pixel is decoded: it would only be squeezed to 500 x 500 at most, and
// decoding it could take gigabytes.
constexpr int kPictureSideMax = 16384;
constexpr long long kPicturePixelsMax = 64LL * 1024 * 1024;

// Reads a picture (any format Qt reads) with its alpha channel, as RGBA
// 8888; a null image when it is no picture, cannot be read whole or is
// larger than the limits above. The window and the command line both read
// watermarks through these.
QImage ReadWatermarkPicture(const QString& fileName);
QImage ReadWatermarkPicture(QIODevice& device);

// The same, as the engine's picture.
std::optional<RgbaImage> ReadWatermarkRgba(const std::string& fileName);

} // namespace lumaroll
