#pragma once

#include "gif/color/KernelDitherer.h"

namespace lumaroll {

// Base of the mappers with a kernel of five columns and three rows: Stucki,
// Sierra and Jarvis-Judice-Ninke. Three error rows per channel, margin 2.
class T5by3Ditherer : public TKernelDitherer {
public:
    T5by3Ditherer(int width, TColorLookup& lookup, int divisor)
        : TKernelDitherer(width, lookup, 3, 2, divisor) {}

protected:
    // row0, row1 and row2 point at the current column; d is the direction
    // (+1 or -1) and 2 * d the doubled direction.
    virtual void SpreadError(std::int32_t* row0, std::int32_t* row1, std::int32_t error,
                             std::int32_t* row2, int d) = 0;

private:
    void spreadKernel(std::int32_t* const* rows, std::int32_t error, int d) override {
        SpreadError(rows[0], rows[1], error, rows[2], d);
    }
};

// Weights over 42: row 0 +1: 8, +2: 4; row 1 ±2: 2, ±1: 4, 0: 8; row 2 ±2: 1, ±1: 2, 0: 4.
class TStuckiDitherer final : public T5by3Ditherer {
public:
    TStuckiDitherer(int width, TColorLookup& lookup) : T5by3Ditherer(width, lookup, 42) {}

protected:
    void SpreadError(std::int32_t* r0, std::int32_t* r1, std::int32_t e, std::int32_t* r2,
                     int d) override {
        r0[d] += 8 * e, r0[2 * d] += 4 * e;
        r1[-2 * d] += 2 * e, r1[-d] += 4 * e, r1[0] += 8 * e, r1[d] += 4 * e, r1[2 * d] += 2 * e;
        r2[-2 * d] += e, r2[-d] += 2 * e, r2[0] += 4 * e, r2[d] += 2 * e, r2[2 * d] += e;
    }
};

// Weights over 32: row 0 +1: 5, +2: 3; row 1 ±2: 2, ±1: 4, 0: 5; row 2 ±1: 2, 0: 3.
class TSierraDitherer final : public T5by3Ditherer {
public:
    TSierraDitherer(int width, TColorLookup& lookup) : T5by3Ditherer(width, lookup, 32) {}

protected:
    void SpreadError(std::int32_t* r0, std::int32_t* r1, std::int32_t e, std::int32_t* r2,
                     int d) override {
        r0[d] += 5 * e, r0[2 * d] += 3 * e;
        r1[-2 * d] += 2 * e, r1[-d] += 4 * e, r1[0] += 5 * e, r1[d] += 4 * e, r1[2 * d] += 2 * e;
        r2[-d] += 2 * e, r2[0] += 3 * e, r2[d] += 2 * e;
    }
};

// Jarvis-Judice-Ninke, weights over 48: row 0 +1: 7, +2: 5; row 1 ±2: 3,
// ±1: 5, 0: 7; row 2 ±2: 1, ±1: 3, 0: 5.
class TJaJuNiDitherer final : public T5by3Ditherer {
public:
    TJaJuNiDitherer(int width, TColorLookup& lookup) : T5by3Ditherer(width, lookup, 48) {}

protected:
    void SpreadError(std::int32_t* r0, std::int32_t* r1, std::int32_t e, std::int32_t* r2,
                     int d) override {
        r0[d] += 7 * e, r0[2 * d] += 5 * e;
        r1[-2 * d] += 3 * e, r1[-d] += 5 * e, r1[0] += 7 * e, r1[d] += 5 * e, r1[2 * d] += 3 * e;
        r2[-2 * d] += e, r2[-d] += 3 * e, r2[0] += 5 * e, r2[d] += 3 * e, r2[2 * d] += e;
    }
};

} // namespace lumaroll
