// libFuzzer target: the watermark picture reader that the window and the
// command line share takes any bytes (a picture anyone may hand it) without
// crashing or reading out of bounds, and never decodes past its limits.
#include "picture/WatermarkPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QImage image = lumaroll::ReadWatermarkPicture(buffer);
    if (!image.isNull() &&
        (image.width() > lumaroll::kPictureSideMax || image.height() > lumaroll::kPictureSideMax ||
         static_cast<long long>(image.width()) * image.height() > lumaroll::kPicturePixelsMax)) {
        std::abort();
    }
    return 0;
}
