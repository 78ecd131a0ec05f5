#include "MediaTime.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace lumaroll {

namespace {

// A whole number of at most `maxDigits` digits, nothing else.
std::optional<std::int64_t> digits(const std::string& text, std::size_t maxDigits) {
    if (text.empty() || text.size() > maxDigits) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// "S" or "S.fff": whole seconds and a fraction, in microseconds (digits
// past the sixth of the fraction are dropped).
std::optional<std::int64_t> secondsPart(const std::string& text, std::size_t maxDigits) {
    const std::size_t dot = text.find('.');
    const auto whole = digits(text.substr(0, dot), maxDigits);
    if (!whole) {
        return std::nullopt;
    }
    std::int64_t micro = 0;
    if (dot != std::string::npos) {
        const std::string fraction = text.substr(dot + 1);
        if (fraction.empty() || fraction.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        const std::string six = (fraction + "000000").substr(0, 6);
        micro = *digits(six, 6);
    }
    return *whole * 1000000 + micro;
}

} // namespace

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

std::optional<std::int64_t> ParseMediaTime(const std::string& text) {
    // Seconds ("12.5"), or MM:SS(.fff), or HH:MM:SS(.fff); minutes and
    // seconds after a colon below 60. At most 9 digits of seconds or 6 of
    // hours, so no value comes near an overflow.
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(':', from)) != std::string::npos; from = at + 1) {
        parts.push_back(text.substr(from, at - from));
    }
    parts.push_back(text.substr(from));
    if (parts.size() > 3) {
        return std::nullopt;
    }
    if (parts.size() == 1) {
        return secondsPart(parts[0], 9);
    }
    const auto seconds = secondsPart(parts.back(), 2);
    if (!seconds || *seconds >= 60000000) {
        return std::nullopt;
    }
    std::int64_t minutes = 0;
    if (parts.size() == 3) {
        const auto hours = digits(parts[0], 6);
        const auto mins = digits(parts[1], 2);
        if (!hours || !mins || *mins >= 60) {
            return std::nullopt;
        }
        minutes = *hours * 60 + *mins;
    } else {
        const auto mins = digits(parts[0], 6);
        if (!mins) {
            return std::nullopt;
        }
        minutes = *mins;
    }
    return minutes * 60000000 + *seconds;
}

} // namespace lumaroll
