#pragma once

#include <cstdint>
#include <vector>

namespace lumaroll {

// One raw data sub-block: its size byte is the length of Data (at most 255).
struct TGIFBlock {
    std::vector<std::uint8_t> Data;
};

} // namespace lumaroll
