#pragma once

#include <cstdint>
#include <optional>

namespace lumaroll {

// The clip the user marked in the player: a start and an end, each set or
// not, in media time (microseconds). Every "is the clip set" question is
// answered here; the window only draws it.
class TClipMarks {
public:
    bool IsSet() const { return start_.has_value() && end_.has_value(); }
    bool HasStart() const { return start_.has_value(); }
    bool HasEnd() const { return end_.has_value(); }
    // Only meaningful when the mark is set; 0 otherwise.
    std::int64_t Start() const { return start_.value_or(0); }
    std::int64_t End() const { return end_.value_or(0); }
    // End minus start when both are set, else 0.
    std::int64_t Length() const { return IsSet() ? *end_ - *start_ : 0; }

    // Marks the start at t. An end that is missing or lies before t moves
    // to t as well, so the clip is never reversed. True when the end moved.
    bool SetStart(std::int64_t t) {
        const bool endMoved = !end_ || *end_ < t;
        if (endMoved) {
            end_ = t;
        }
        start_ = t;
        return endMoved;
    }
    // Marks the end at t; a start that is missing or lies after t moves to
    // t as well. True when the start moved.
    bool SetEnd(std::int64_t t) {
        const bool startMoved = !start_ || *start_ > t;
        if (startMoved) {
            start_ = t;
        }
        end_ = t;
        return startMoved;
    }
    void Clear() {
        start_.reset();
        end_.reset();
    }

private:
    std::optional<std::int64_t> start_;
    std::optional<std::int64_t> end_;
};

} // namespace lumaroll
