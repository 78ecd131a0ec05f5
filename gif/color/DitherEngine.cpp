/*
 * Implements the plain mapper and the factory: MapPixel takes the matcher's index and steps the
 * column, NextRow reverses direction, and CreateDitherEngine maps a dither constant to its engine.
 */
#include "gif/color/DitherEngine.h"

#include "gif/color/BurkesDitherer.h"
#include "gif/color/FiveByThreeDitherer.h"
#include "gif/color/FloydSteinbergDitherer.h"
#include "gif/color/SteveArcheDitherer.h"

namespace lumaroll {

std::uint8_t TDitherEngine::MapPixel(int red, int green, int blue) {
    return matchAndAdvance(red, green, blue);
}

void TDitherEngine::NextRow() {
    direction_ = -direction_;
    // A finished row leaves the column one past its edge; flipping first puts the start at the
    // other edge, so width 4 runs 0 to 3, then 3 to 0.
    column_ = direction_ > 0 ? 0 : width_ - 1;
}

std::unique_ptr<TDitherEngine> CreateDitherEngine(int method, int width, TColorLookup& lookup) {
    switch (method) {
    case DitherNearest:
        return std::make_unique<TDitherEngine>(width, lookup);
    case DitherFloydSteinberg:
        return std::make_unique<TFloydSteinbergDitherer>(width, lookup);
    case DitherStucki:
        return std::make_unique<TStuckiDitherer>(width, lookup);
    case DitherSierra:
        return std::make_unique<TSierraDitherer>(width, lookup);
    case DitherJaJuNi:
        return std::make_unique<TJaJuNiDitherer>(width, lookup);
    case DitherSteveArche:
        return std::make_unique<TSteveArcheDitherer>(width, lookup);
    case DitherBurkes:
        return std::make_unique<TBurkesDitherer>(width, lookup);
    default:
        return nullptr;
    }
}

} // namespace lumaroll
