#include "WatermarkPicture.h"

#include <QFile>
#include <QImageReader>
#include <cstring>

namespace lumaroll {

namespace {

QImage readWithin(QImageReader& reader) {
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid() || size.width() > kPictureSideMax ||
        size.height() > kPictureSideMax ||
        static_cast<long long>(size.width()) * size.height() > kPicturePixelsMax) {
        return {};
    }
    // The header can lie (or a format can hold pictures of other sizes):
    // what is decoded is bounded, then checked, too.
    reader.setAllocationLimit(static_cast<int>(kPicturePixelsMax * 4 / (1024 * 1024)));
    QImage image;
    if (!reader.read(&image) || image.isNull() || image.width() > kPictureSideMax ||
        image.height() > kPictureSideMax ||
        static_cast<long long>(image.width()) * image.height() > kPicturePixelsMax) {
        return {};
    }
    return image.convertToFormat(QImage::Format_RGBA8888);
}

} // namespace

QImage ReadWatermarkPicture(const QString& fileName) {
    QImageReader reader(fileName);
    return readWithin(reader);
}

QImage ReadWatermarkPicture(QIODevice& device) {
    QImageReader reader(&device);
    return readWithin(reader);
}

std::optional<RgbaImage> ReadWatermarkRgba(const std::string& fileName) {
    const QImage image = ReadWatermarkPicture(QString::fromStdString(fileName));
    if (image.isNull()) {
        return std::nullopt;
    }
    RgbaImage picture;
    picture.resize(image.width(), image.height());
    const auto rowBytes = static_cast<std::size_t>(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(picture.pixels.data() + static_cast<std::size_t>(y) * rowBytes,
                    image.constScanLine(y), rowBytes);
    }
    return picture;
}

} // namespace lumaroll
