#pragma once

#include "convert/prepare/RgbImage.h"
#include "video/BgraImage.h"

#include <QImage>

namespace lumaroll {

// Scales the picture smoothly, keeping its shape, to the largest size that
// fits a view of viewWidth x viewHeight (as the player shows it). Safe to
// call on any thread.
void FitPictureInto(BgraImage& picture, int viewWidth, int viewHeight);

// Between the engine's pictures and Qt's. The QImages are deep copies.
QImage ToQImage(const BgraImage& picture);
QImage ToQImage(const RgbImage& picture);
QImage ToQImage(const RgbaImage& picture);
// Any QImage, with its alpha (opaque when it has none).
RgbaImage ToRgbaImage(const QImage& image);

} // namespace lumaroll
