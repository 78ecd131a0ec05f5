#include "WatermarkPicture.h"

#include <QFile>
#include <QFileInfo>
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

QImage ReadWatermarkPicture(const QString& fileName, FileProblem* problem) {
    // Opened without waiting and checked to be a regular file first: a pipe
    // or a device would hold (or flood) the reader.
    UniqueFd fd;
    FileProblem found = OpenRegularFile(fileName.toStdString(), kPictureBytesMax, fd);
    QImage image;
    if (found == FileProblem::None) {
        QFile file;
        if (file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            fd.release();
            // The name's ending is a hint only; the contents decide.
            QImageReader reader(&file, QFileInfo(fileName).suffix().toLower().toLatin1());
            image = readWithin(reader);
        } else {
            found = FileProblem::Unreadable;
        }
    }
    if (problem != nullptr) {
        *problem = found;
    }
    return image;
}

QImage ReadWatermarkPicture(QIODevice& device) {
    QImageReader reader(&device);
    return readWithin(reader);
}

std::optional<RgbaImage> ReadWatermarkRgba(const std::string& fileName, FileProblem* problem) {
    const QImage image = ReadWatermarkPicture(QString::fromStdString(fileName), problem);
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
