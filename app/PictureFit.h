#pragma once

#include "video/BgraImage.h"

namespace lumaroll {

// Scales the picture smoothly, keeping its shape, to the largest size that
// fits a view of viewWidth x viewHeight (as the player shows it). Safe to
// call on any thread.
void FitPictureInto(BgraImage& picture, int viewWidth, int viewHeight);

} // namespace lumaroll
