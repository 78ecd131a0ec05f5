/*
 * Scales a BGRA picture to the rectangle FitRectInto gives for the view, smoothly, through a
 * QImage that reads the picture's own pixels. The scaled rows are then copied one by one into a
 * new picture that replaces the old one. When the fit is empty, or already matches the picture's
 * size, the picture is left untouched.
 */
#include "PictureFit.h"
#include "video/PlayerMath.h"

#include <QImage>
#include <cstring>

namespace lumaroll {

void FitPictureInto(BgraImage& picture, int viewWidth, int viewHeight) {
    const TRect r =
        FitRectInto({0, 0, picture.width, picture.height}, {0, 0, viewWidth, viewHeight});
    if (r.width() <= 0 || r.height() <= 0 ||
        (r.width() == picture.width && r.height() == picture.height)) {
        return;
    }
    // This QImage constructor wraps the existing buffer, four bytes a pixel with rows of width*4
    // bytes. The buffer must stay alive until scaled() has produced its own copy.
    const QImage source(picture.pixels.data(), picture.width, picture.height, picture.width * 4,
                        QImage::Format_RGB32);
    const QImage fitted =
        source.scaled(r.width(), r.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    BgraImage result;
    result.resize(fitted.width(), fitted.height());
    const auto rowBytes = static_cast<std::size_t>(fitted.width()) * 4;
    for (int y = 0; y < fitted.height(); ++y) {
        std::memcpy(result.pixels.data() + static_cast<std::size_t>(y) * rowBytes,
                    fitted.constScanLine(y), rowBytes);
    }
    picture = std::move(result);
}

} // namespace lumaroll
