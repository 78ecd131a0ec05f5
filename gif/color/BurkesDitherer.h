#pragma once

#include "gif/color/KernelDitherer.h"

namespace lumaroll {

// Burkes, weights over 32: row 0 +1: 8, +2: 4; row 1 ±2: 2, ±1: 4, 0: 8.
// Two error rows per channel, margin 2.
class TBurkesDitherer final : public TKernelDitherer {
public:
    TBurkesDitherer(int width, TColorLookup& lookup) : TKernelDitherer(width, lookup, 2, 2, 32) {}

protected:
    void spreadKernel(std::int32_t* const* rows, std::int32_t e, int d) override {
        std::int32_t* r0 = rows[0];
        std::int32_t* r1 = rows[1];
        r0[d] += 8 * e, r0[2 * d] += 4 * e;
        r1[-2 * d] += 2 * e, r1[-d] += 4 * e, r1[0] += 8 * e, r1[d] += 4 * e, r1[2 * d] += 2 * e;
    }
};

} // namespace lumaroll
