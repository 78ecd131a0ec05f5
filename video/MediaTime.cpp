#include "MediaTime.h"

#include <cstdio>

namespace lumaroll {

std::string FormatMediaTime(std::int64_t t) {
    const long long hours = t / 1000000 / 60 / 60;
    const long long minutes = (t / 1000000 / 60) % 60;
    const long long seconds = (t / 1000000) % 60;
    const long long millis = (t % 1000000) * 1000 / 1000000;
    char text[64];
    std::snprintf(text, sizeof text, "%.2lld:%.2lld:%.2lld.%.3lld", hours, minutes, seconds,
                  millis);
    return text;
}

} // namespace lumaroll
