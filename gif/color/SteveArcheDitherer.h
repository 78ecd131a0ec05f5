/*
 * Stevenson-Arce kernel over four error rows. Its weights add up to 200, the divisor passed on, so
 * each pixel's whole error is passed on; margin 3 takes the writes up to three columns past either
 * edge.
 */
#pragma once

#include "gif/color/KernelDitherer.h"

namespace lumaroll {

// Stevenson-Arce, weights over 200: row 0 +2: 32; row 1 -3: 12, -1: 26,
// +1: 30, +3: 16; row 2 -2: 12, 0: 26, +2: 12; row 3 ±3: 5, ±1: 12. Four
// error rows per channel, margin 3.
class TSteveArcheDitherer final : public TKernelDitherer {
public:
    TSteveArcheDitherer(int width, TColorLookup& lookup)
        : TKernelDitherer(width, lookup, 4, 3, 200) {}

protected:
    // A negative d mirrors the kernel for right-to-left rows; rows 2 and 3 are never null here,
    // since four rows are asked for.
    void spreadKernel(std::int32_t* const* rows, std::int32_t e, int d) override {
        std::int32_t* r0 = rows[0];
        std::int32_t* r1 = rows[1];
        std::int32_t* r2 = rows[2];
        std::int32_t* r3 = rows[3];
        r0[2 * d] += 32 * e;
        r1[-3 * d] += 12 * e, r1[-d] += 26 * e, r1[d] += 30 * e, r1[3 * d] += 16 * e;
        r2[-2 * d] += 12 * e, r2[0] += 26 * e, r2[2 * d] += 12 * e;
        r3[-3 * d] += 5 * e, r3[-d] += 12 * e, r3[d] += 12 * e, r3[3 * d] += 5 * e;
    }
};

} // namespace lumaroll
