#pragma once

#include "gif/codec/GIFTypes.h"

#include <cstdint>

namespace lumaroll {

class TGIFImage;
class TGIFSubImage;

// The passes of OptimizeAnimation, as a set in one byte.
enum OptimizeOptions : std::uint8_t {
    OptimizeCrop = 1,           // crop transparent frames, drop frames that crop to nothing
    OptimizeMerge = 2,          // make pixels that repeat the previous frame transparent
    OptimizeCleanup = 4,        // drop unused transparency, idle blocks and frames
    OptimizeColorTables = 8,    // sort and compact every colour table
    OptimizeColorReduction = 16 // only validates the reduction method
};

// Shrinks an animation without changing what it shows: the passes run in a
// fixed order (colour tables, cleanup part 1, merge, crop, cleanup part 2,
// colour reduction check), each when its option is set.
class TGIFOptimizer {
public:
    TGIFOptimizer(TGIFImage& document, std::uint8_t options, ColorReductionMethod reduction);

    void Run();

private:
    void colorTablesPass();
    void cleanupFirstPass();
    void mergePass();
    void cropPass();
    void cleanupSecondPass();
    bool canDropEmptied(int index) const;
    void count(int n = 1) { counter_ += n; }
    void report();

    TGIFImage& document_;
    std::uint8_t options_;
    ColorReductionMethod reduction_;
    int maximum_ = 0;
    int counter_ = 0;
};

} // namespace lumaroll
