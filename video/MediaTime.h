#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lumaroll {

// A media time in microseconds as "hh:mm:ss.mmm" (hours not limited to two digits).
std::string FormatMediaTime(std::int64_t t);
// A typed time in microseconds: seconds ("12.5"), MM:SS(.fff) or
// HH:MM:SS(.fff), minutes and seconds after a colon below 60; none for
// anything else.
std::optional<std::int64_t> ParseMediaTime(const std::string& text);

} // namespace lumaroll
