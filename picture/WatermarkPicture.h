#pragma once

#include "convert/input/RegularFile.h"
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
// A picture file is at most this long (every pixel of the largest picture
// stored plainly, and room for its headers).
constexpr long long kPictureBytesMax = kPicturePixelsMax * 4 + 16LL * 1024 * 1024;

// Reads a picture (any format Qt reads) with its alpha channel, as RGBA
// 8888; a null image when it is no picture, cannot be read whole or is
// larger than the limits above. The window and the command line both read
// watermarks through these. Only a regular file is opened; problem, where
// given, says why a file was not read (None for a file that is no picture).
QImage ReadWatermarkPicture(const QString& fileName, FileProblem* problem = nullptr);
QImage ReadWatermarkPicture(QIODevice& device);

// The same, as the engine's picture.
std::optional<RgbaImage> ReadWatermarkRgba(const std::string& fileName,
                                           FileProblem* problem = nullptr);

} // namespace lumaroll
