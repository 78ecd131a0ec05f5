/*
 * Converts between the engine's pictures and QImage, and scales a BGRA picture to fit a view. wrap
 * lays a QImage over a picture's own pixels without copying, so every caller copies or scales that
 * view before returning. Results come back through copyRows.
 */
#include "app/dialogs/Pictures.h"

#include "video/PlayerMath.h"

#include <cstring>

namespace lumaroll {

namespace {

template <class Image>
QImage wrap(const Image& picture, QImage::Format format) {
    // The stride is width times kChannels, so the picture's rows are taken as packed with no
    // padding.
    return QImage(picture.pixels.data(), picture.width, picture.height,
                  picture.width * Image::kChannels, format);
}

template <class Image>
Image copyRows(const QImage& image) {
    Image result;
    result.resize(image.width(), image.height());
    // Only each row's pixel bytes are copied, so any padding at the end of QImage's scan lines
    // never reaches the result.
    const auto rowBytes = static_cast<std::size_t>(image.width()) * Image::kChannels;
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(result.row(y), image.constScanLine(y), rowBytes);
    }
    return result;
}

} // namespace

void FitPictureInto(BgraImage& picture, int viewWidth, int viewHeight) {
    const TRect r =
        FitRectInto({0, 0, picture.width, picture.height}, {0, 0, viewWidth, viewHeight});
    // A view too small for any pixels, or a fit equal to the picture's own size, leaves the
    // picture untouched.
    if (r.width() <= 0 || r.height() <= 0 ||
        (r.width() == picture.width && r.height() == picture.height)) {
        return;
    }
    // The scaled image is complete before the picture is assigned, so the view over the picture's
    // buffer is read before that buffer is replaced.
    const QImage fitted =
        wrap(picture, QImage::Format_RGB32)
            .scaled(r.width(), r.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    picture = copyRows<BgraImage>(fitted);
}

QImage ToQImage(const BgraImage& picture) {
    return wrap(picture, QImage::Format_RGB32).copy();
}

QImage ToQImage(const RgbImage& picture) {
    return wrap(picture, QImage::Format_RGB888).copy();
}

QImage ToQImage(const RgbaImage& picture) {
    return wrap(picture, QImage::Format_RGBA8888).copy();
}

RgbaImage ToRgbaImage(const QImage& image) {
    // Converting first makes every row 4 bytes a pixel, as RgbaImage expects.
    return copyRows<RgbaImage>(image.convertToFormat(QImage::Format_RGBA8888));
}

} // namespace lumaroll
