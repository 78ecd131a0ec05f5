#pragma once

#include "gif/color/DitherEngine.h"
#include "gif/color/ErrorRows.h"

namespace lumaroll {

// Common work of the mappers that keep one error row per kernel row: the
// correction from row 0 at the current column, the spreading through
// SpreadError, and the row rotation.
class TKernelDitherer : public TDitherEngine {
public:
    TKernelDitherer(int width, TColorLookup& lookup, int rows, int margin, int divisor)
        : TDitherEngine(width, lookup), errors_(width, rows, margin), divisor_(divisor) {}

    std::uint8_t MapPixel(int red, int green, int blue) override;
    void NextRow() override;

protected:
    // Adds error times the kernel weights around the current column; rows
    // points at each kernel row's entry of that column, d is the direction.
    virtual void spreadKernel(std::int32_t* const* rows, std::int32_t error, int d) = 0;

private:
    ErrorRows errors_;
    int divisor_;
};

} // namespace lumaroll
