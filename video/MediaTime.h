#pragma once

#include <cstdint>
#include <string>

namespace lumaroll {

// A media time in microseconds as "hh:mm:ss.mmm" (hours not limited to two digits).
std::string FormatMediaTime(std::int64_t t);

} // namespace lumaroll
